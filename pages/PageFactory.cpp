/*
 * Turns a page kind into a new page widget. The kind's number indexes a table of constructors for
 * the specially written pages; other registered kinds get a generic form if they have fields, and
 * the rest give null.
 */
#include "pages/PageFactory.h"

#include "pages/FlatDlg.h"
#include "pages/TcpIpDlg.h"
#include "pages/VersionDlg.h"
#include "pages/encode/EncodeDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/storage/HddManageDlg.h"

namespace PageFactory {

namespace {

template <class Page>
OrvDlg* build(QWidget* parent, int buttons)
{
    return new Page(parent, buttons, false);
}

// By page kind, in the registry's order.
struct Maker
{
    PageKind kind;
    OrvDlg* (*make)(QWidget*, int);
};
constexpr Maker kMakers[] = {
    {PageKind::Version, &build<VersionDlg>},
    {PageKind::TcpIp, &build<TcpIpDlg>},
    {PageKind::Encode, &build<EncodeDlg>},
    {PageKind::RecordPlan, &build<RecordPlanDlg>},
    {PageKind::Storage, &build<HddManageDlg>},
};
// The pages before the flat ones, which FlatDlg shows from their field tables.
constexpr int MadePages = int(sizeof(kMakers) / sizeof(kMakers[0]));
// Only the number of rows is checked here; their order is checked at lookup.
static_assert(MadePages <= PageRegistry::Count, "a page's maker in kind order");

} // namespace

OrvDlg* make(PageKind kind, QWidget* parent)
{
    const PageInfo* info = PageRegistry::find(kind);
    const int i = int(kind);
    // A row out of place fails the kind comparison, so it never builds the wrong page.
    if (info && i < MadePages && kMakers[i].kind == kind)
        return kMakers[i].make(parent, info->buttons);
    if (info && !info->fields.isEmpty())
        return new FlatDlg(*info, parent, info->buttons);
    return nullptr;
}

}
