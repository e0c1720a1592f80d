// The product's pages, one descriptor each in one table (PageRegistry.cpp): everything the
// console, its session, orvconfig-cli, the suites and the fuzz targets know of a page beyond
// its own classes. Two things need a layer above this one and are keyed by the kind there:
// the page's widget (PageFactory) and the device client's read and save (DeviceClient::readPage,
// DeviceClient::savePage).
#ifndef PAGEREGISTRY_H
#define PAGEREGISTRY_H

#include "records/RecordField.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// The one page enum of the product; None is no page (an item ID no page has).
enum class PageKind { None = -1, Version, TcpIp, Encode, RecordPlan, Storage };

// What a page's Save sends.
enum class PageSave {
    None,       // nothing: the page is read only, and a save request reads it
    Record,     // its record, written back and read back
    DiskCommand // the disk command its record holds, once the restart question is answered
};

struct PageInfo
{
    PageKind kind;
    const char* name;   // in orvconfig-cli's documents, --page and --only
    int groupId;        // the tree items that show the page: its group and its item
    int itemId;
    int recordSize;
    int buttons;        // its button set (OrvDlg::Button bits)
    PageSave save;
    bool tracksEdits;   // leaving it with unsaved edits asks first
    bool backedUp;      // its settings are in orvconfig-cli's documents, shown, diffed, applied
    int applyOrder;     // orvconfig-cli writes backed-up pages lowest first
    // A flat page: its record is the one block of this GetConfig/SetConfig command, described
    // by its field table; the client, the CLI, the simulator and FieldMerge serve it from
    // these alone. 0 and an empty table for the others.
    int32_t command;
    RecordFieldTable fields;
};

namespace PageRegistry {

constexpr int Count = 5;

// Every page in kind order, which is also the order the console builds them in: the first is
// built before the window shows and is the page of an item no page has; the others follow
// once the first page's outcome is on screen.
const std::array<PageInfo, Count>& all();
// Null for None.
const PageInfo* find(PageKind kind);
QList<PageKind> kinds();
// The backed-up pages in kind order, and in the order orvconfig-cli writes them.
QList<PageKind> backedUp();
QList<PageKind> applyOrder();

// None for an ID no page has, or a name no page has.
PageKind forItem(int itemId);
PageKind fromName(const QString& name);
// Of None and of a page that is not flat: an empty table.
const RecordFieldTable& fields(PageKind kind);
// Of None: "", 0, false and PageSave::None.
const char* name(PageKind kind);
int recordSize(PageKind kind);
bool tracksEdits(PageKind kind);
bool isBackedUp(PageKind kind);
PageSave save(PageKind kind);

}

#endif
