// Cost of a channel switch on the record plan page: the seven day views redrawn from the
// record and repainted, over a 32-channel schedule with six periods on every day. Also
// counts the heap allocations of painting one view, to show that the run walk allocates
// nothing whatever the number of runs.
#include "pages/recordplan/PlanDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "records/RecordPlanRecord.h"

#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#if !defined(__SANITIZE_ADDRESS__)
#define COUNT_ALLOCATIONS 1
#include <cstdlib>
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
static std::atomic<long> g_allocations{0};
// Every allocation of the process passes here, Qt's and the standard library's alike.
extern "C" void* malloc(size_t n) { g_allocations.fetch_add(1, std::memory_order_relaxed); return __libc_malloc(n); }
extern "C" void* calloc(size_t c, size_t n) { g_allocations.fetch_add(1, std::memory_order_relaxed); return __libc_calloc(c, n); }
extern "C" void* realloc(void* p, size_t n) { g_allocations.fetch_add(1, std::memory_order_relaxed); return __libc_realloc(p, n); }
extern "C" void* memalign(size_t a, size_t n) { g_allocations.fetch_add(1, std::memory_order_relaxed); return __libc_memalign(a, n); }
extern "C" int posix_memalign(void** out, size_t a, size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(a, n);
    return *out ? 0 : 12;
}
extern "C" void* aligned_alloc(size_t a, size_t n) { g_allocations.fetch_add(1, std::memory_order_relaxed); return __libc_memalign(a, n); }
#endif

namespace {

namespace P = RecordPlanRecord;

QByteArray busyRecord()
{
    QByteArray r(P::Size, '\0');
    P::setChannelCount(r.data(), r.size(), P::MaxChannels);
    const int types[P::Periods] = {P::FlagRegular, P::FlagMotion, P::FlagRegular | P::FlagAlarm,
                                   P::FlagMotion | P::FlagAlarm, P::FlagRegular | P::FlagMotion | P::FlagAlarm,
                                   P::FlagAlarm};
    for (int c = 0; c < P::MaxChannels; ++c)
        for (int d = 0; d < P::Days; ++d)
            for (int p = 0; p < P::Periods; ++p) {
                P::Period v;
                v.flags = types[(p + c + d) % P::Periods];
                v.startHour = p * 4;
                v.startMinute = (c * 7 + d) % 60;
                v.endHour = p * 4 + 3;
                v.endMinute = (c * 3 + d * 11) % 60;
                P::setPeriod(r.data(), r.size(), c, d, p, v);
            }
    return r;
}

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

#ifdef COUNT_ALLOCATIONS
long allocationsOfOnePaint(PlanDlg& view)
{
    view.repaint(); // warm caches: fonts, glyphs, the backing store
    view.repaint();
    const long before = g_allocations.load();
    view.repaint();
    return g_allocations.load() - before;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QWidget host;
    auto* page = new RecordPlanDlg(&host, 0, false);
    host.resize(640, 560);
    page->resize(640, 560);
    host.show();
    QByteArray record = busyRecord();
    page->SetConfig(record.data(), record.size());
    QCoreApplication::processEvents();
    auto* channels = page->findChild<QComboBox*>("channelBox");

    constexpr int Switches = 400;
    std::vector<double> times;
    times.reserve(Switches);
    for (int i = 0; i < Switches + 10; ++i) {
        const auto start = std::chrono::steady_clock::now();
        channels->setCurrentIndex((i + 1) % P::MaxChannels);
        QCoreApplication::sendPostedEvents(page, QEvent::MetaCall); // the queued channel change
        for (int d = 0; d < P::Days; ++d)
            page->dayView(d)->repaint();
        const auto end = std::chrono::steady_clock::now();
        if (i >= 10) // the first switches warm the glyph cache
            times.push_back(ms(end - start));
    }
    std::sort(times.begin(), times.end());
    std::printf("channel switch (7 views redrawn and repainted), %d switches: median %.3f ms, p90 %.3f ms, max %.3f ms\n",
                Switches, times[times.size() / 2], times[times.size() * 9 / 10], times.back());

#ifdef COUNT_ALLOCATIONS
    PlanDlg few(nullptr, true), many(nullptr, true);
    few.AddPeriod(480, 1020, 0xFF00FF00u, 0);
    // Every minute its own run in all three rows: 4320 runs.
    for (int m = 0; m < 1440; m += 2)
        many.AddPeriod(m, m + 1, 0xFFFF0000u, -1);
    few.show();
    many.show();
    QCoreApplication::processEvents();
    const long fewAllocs = allocationsOfOnePaint(few);
    const long manyAllocs = allocationsOfOnePaint(many);
    std::printf("allocations per view repaint: %ld with 5 runs, %ld with 4320 runs\n", fewAllocs, manyAllocs);
    if (manyAllocs != fewAllocs) {
        std::printf("the run walk allocates\n");
        return 1;
    }
#else
    std::printf("allocation count skipped under the sanitizers\n");
#endif
    return 0;
}
