#include "pages/PageFactory.h"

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
static_assert(sizeof(kMakers) / sizeof(kMakers[0]) == PageRegistry::Count, "a widget for every page");

} // namespace

OrvDlg* make(PageKind kind, QWidget* parent)
{
    const PageInfo* info = PageRegistry::find(kind);
    const int i = int(kind);
    if (!info || kMakers[i].kind != kind)
        return nullptr;
    return kMakers[i].make(parent, info->buttons);
}

}
