/*
 * Looks up the product's pages in one constant table whose index is the page kind. The getters of
 * a single property go through find, which turns a kind into its row by position, and give a
 * neutral answer when it returns null. The searches by item ID and by name, like the page lists,
 * walk the rows in table order instead.
 */
#include "records/PageRegistry.h"

#include "records/EncodeLayout.h"
#include "records/RecordPlanRecord.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"

#include <algorithm>

namespace PageRegistry {

namespace {

// One line a page (the fuzz build reads the names from these lines).
// kind, name, group ID, item ID, record size, buttons (Refresh 1, Save 2, Control 4), save,
// tracks edits, backed up, apply order, and for a flat page its command and field table
constexpr std::array<PageInfo, Count> kPages = {{
    {PageKind::Version, "version", 800, 805, VersionRecord::Size, 1, PageSave::None, false, false, 0, 0, {}},
    {PageKind::TcpIp, "tcpip", 0, 1, TcpIpRecord::Size, 3, PageSave::Record, true, true, 3, 0, {}},
    {PageKind::Encode, "encode", 100, 101, EncodeLayout::Size, 3, PageSave::Record, true, true, 1, 0, {}},
    {PageKind::RecordPlan, "recordplan", 900, 901, RecordPlanRecord::Size, 3, PageSave::Record, true, true, 2, 0, {}},
    // Its ticks choose a command; they are not settings.
    {PageKind::Storage, "storage", 1000, 1001, StorageRecord::Size, 5, PageSave::DiskCommand, false, false, 0, 0, {}},
}};

// Each row's kind must equal its index, and i == Count ends the recursion before a read past the
// last row. A row out of place stops the build; otherwise find would return another page's row.
constexpr bool inKindOrder(int i = 0)
{
    return i == Count || (int(kPages[i].kind) == i && inKindOrder(i + 1));
}
static_assert(inKindOrder(), "the pages are listed in kind order, one for each kind");

} // namespace

const std::array<PageInfo, Count>& all()
{
    return kPages;
}

const PageInfo* find(PageKind kind)
{
    const int i = int(kind);
    return i >= 0 && i < Count ? &kPages[i] : nullptr;
}

QList<PageKind> kinds()
{
    QList<PageKind> out;
    for (const PageInfo& p : kPages)
        out << p.kind;
    return out;
}

QList<PageKind> backedUp()
{
    QList<PageKind> out;
    for (const PageInfo& p : kPages)
        if (p.backedUp)
            out << p.kind;
    return out;
}

QList<PageKind> applyOrder()
{
    QList<PageKind> out = backedUp();
    // The rows hold 3, 1 and 2, so tcpip, encode, recordplan becomes encode, recordplan, tcpip.
    // find is not null here, since the kinds come from the table.
    std::stable_sort(out.begin(), out.end(), [](PageKind a, PageKind b) { return find(a)->applyOrder < find(b)->applyOrder; });
    return out;
}

PageKind forItem(int itemId)
{
    // Group and item IDs count alike: 800 and 805 both give Version. The tcpip group ID is 0, so
    // item 0 gives TcpIp and not None.
    for (const PageInfo& p : kPages)
        if (itemId == p.groupId || itemId == p.itemId)
            return p.kind;
    return PageKind::None;
}

PageKind fromName(const QString& name)
{
    for (const PageInfo& p : kPages)
        if (name == QLatin1String(p.name))
            return p.kind;
    return PageKind::None;
}

const char* name(PageKind kind)
{
    const PageInfo* p = find(kind);
    return p ? p->name : "";
}

int recordSize(PageKind kind)
{
    const PageInfo* p = find(kind);
    return p ? p->recordSize : 0;
}

bool tracksEdits(PageKind kind)
{
    const PageInfo* p = find(kind);
    return p && p->tracksEdits;
}

bool isBackedUp(PageKind kind)
{
    const PageInfo* p = find(kind);
    return p && p->backedUp;
}

const RecordFieldTable& fields(PageKind kind)
{
    // Static because a reference to it is returned and must outlive the call.
    static const RecordFieldTable none;
    const PageInfo* p = find(kind);
    return p ? p->fields : none;
}

PageSave save(PageKind kind)
{
    const PageInfo* p = find(kind);
    return p ? p->save : PageSave::None;
}

}
