// libFuzzer target, one executable per page: arbitrary records of the page's exact size into
// SetConfig, then GetConfig. Every page of the registry becomes a target fuzz_page_NAME (the
// build reads the names from records/PageRegistry.cpp), so a new page is fuzzed as it is added.
#include "pages/OrvDlg.h"
#include "pages/PageFactory.h"
#include "records/PageRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QByteArray>
#include <cstdlib>
#include <cstring>

namespace {

PageKind target()
{
    static const PageKind kind = PageRegistry::fromName(QStringLiteral(ORV_FUZZ_PAGE));
    if (kind == PageKind::None)
        abort();
    return kind;
}

OrvDlg* g_page = nullptr;

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pages' trace lines, thousands of times a second, are only noise here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QApplication app(*argc, *argv);
    g_page = PageFactory::make(target(), nullptr);
    // A page may refuse what it is asked to collect in a message box of its own; answer it
    // as a user would, so that the next input runs.
    static QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QDialog*>(w); box && box != g_page && box->isVisible())
                box->reject();
    });
    answer.start(0);
    // Fonts and styles load on first use and stay: load them now, outside the leak checks
    // of the inputs.
    QByteArray empty(PageRegistry::recordSize(target()), '\0');
    g_page->SetConfig(empty.data(), empty.size());
    g_page->grab();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int n = PageRegistry::recordSize(target());
    QByteArray record(n, '\0');
    std::memcpy(record.data(), data, size < size_t(n) ? size : size_t(n));
    g_page->SetConfig(record.data(), n);
    QByteArray out(n, '\0');
    const int got = g_page->GetConfig(out.data(), n);
    // 1 collected, 0 refused, or refused with the reason said in a box.
    if (got != 0 && got != 1 && got != OrvDlg::RefusedExplained)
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
