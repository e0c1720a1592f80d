// libFuzzer target, one executable per page: arbitrary records of the page's exact size into
// SetConfig, then GetConfig. Every PAGE line below becomes a target fuzz_page_NAME (the build
// reads them from this file), so a new page is fuzzed by adding its line.
#include "pages/OrvDlg.h"
#include "pages/TcpIpDlg.h"
#include "pages/VersionDlg.h"
#include "pages/encode/EncodeDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/storage/HddManageDlg.h"
#include "records/EncodeLayout.h"
#include "records/RecordPlanRecord.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"

#include <QApplication>
#include <QByteArray>
#include <cstdlib>
#include <cstring>

namespace {

struct PageTarget {
    const char* name;
    int size;
    OrvDlg* (*make)();
};

// NAME, record size, page class, its button set.
#define PAGE(name, size, Class, buttons) {#name, size, [] () -> OrvDlg* { return new Class(nullptr, buttons, false); }},
const PageTarget kPages[] = {
    PAGE(version, VersionRecord::Size, VersionDlg, 1)
    PAGE(tcpip, TcpIpRecord::Size, TcpIpDlg, 3)
    PAGE(encode, EncodeLayout::Size, EncodeDlg, 3)
    PAGE(recordplan, RecordPlanRecord::Size, RecordPlanDlg, 3)
    PAGE(storage, StorageRecord::Size, HddManageDlg, 5)
};
#undef PAGE

const PageTarget& target()
{
    for (const PageTarget& p : kPages)
        if (std::strcmp(p.name, ORV_FUZZ_PAGE) == 0)
            return p;
    abort();
}

OrvDlg* g_page = nullptr;

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pages' trace lines, thousands of times a second, are only noise here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QApplication app(*argc, *argv);
    g_page = target().make();
    // Fonts and styles load on first use and stay: load them now, outside the leak checks
    // of the inputs.
    QByteArray empty(target().size, '\0');
    g_page->SetConfig(empty.data(), empty.size());
    g_page->grab();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int n = target().size;
    QByteArray record(n, '\0');
    std::memcpy(record.data(), data, size < size_t(n) ? size : size_t(n));
    g_page->SetConfig(record.data(), n);
    QByteArray out(n, '\0');
    const int got = g_page->GetConfig(out.data(), n);
    if (got != 0 && got != 1)
        abort();
    // A short record is ignored and a short buffer refused, whatever the record holds.
    g_page->SetConfig(record.data(), n - 1);
    if (g_page->GetConfig(out.data(), n - 1) != 0)
        abort();
    // No event loop runs here: hand over what the page posted (repaints, deferred deletes),
    // as the console's loop would, so memory shows what the page itself keeps.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
