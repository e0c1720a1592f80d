// How long a user waits for the console, beside the time the device library itself takes.
// Each run opens the console with OrvConfig::Init against the embedded simulator, as a host
// does, and clicks through it with the mouse: first page, a page not loaded yet, a page
// already loaded, Refresh and Save of TCP/IP, then the exit button while a read is under
// way. The user-interface thread's event dispatcher tells when the thread works and when it
// waits: the longest stretch of work is the stall the host would feel, their sum the
// console's own work in a step. A step ends with the console's first paint after its
// outcome. Every library call is timed through the client's library table.
//
//     bench_console [RUNS]          (default 21, at least 20) runs in one process: the first
//                                   run is cold, the others warm
//     bench_console --cold [RUNS] [--beside OTHER]...
//                                   each run in a fresh process, so every run is cold; each
//                                   run's first page over the device's time, its longest
//                                   stalls, its first paint beside a bare window's and its
//                                   login beside one alone are printed as it ends, their
//                                   median and worst last. Each OTHER bench_console (another
//                                   build's) takes its turn after this one in every run.
//     bench_console --bare WxH      (a child) a bare frameless window's first paint
//     bench_console --login-alone   (a child) the login with no window being built
#include "client/DeviceClient.h"
#include "client/SdkApi.h"
#include "console/ConsoleRules.h"
#include "console/OrvConfig.h"
#include "console/OrvConsole.h"
#include "kvnetsdk/proto/Auth.h"
#include "pages/OrvDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "widgets/PushButton.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int CloseReadDelayMs = 300; // how long the recorder takes to answer the read cut off by the exit button
constexpr int StepLimitMs = 20000;
constexpr int ExpandSettleMs = 400;   // longer than the tree's expand animation
const char* const LongestStallStep = "longest stall: login, loads, Refresh, Save";
const char* const LoginStep = "  of which the login (LoginDevice)";
const char* const PagesBuiltStep = "the other pages built, after the first page";
// How long a step's outcome may stay unpainted before the step ends without its paint.
constexpr int PaintWaitMs = 200;

QElapsedTimer g_clock;
class BusyMeter;
BusyMeter* g_meter = nullptr;

double nowMs()
{
    return double(g_clock.nsecsElapsed()) / 1e6;
}

// ---- the library, timed ---------------------------------------------------------------

std::atomic<int64_t> g_deviceNs{0}; // time spent inside library calls
std::atomic<int64_t> g_loginNs{0};  // of which inside LoginDevice
std::atomic<int> g_inCall{0};

template <typename F, F SdkApi::*Member>
struct Timed;

template <typename R, typename... A, R (*SdkApi::*Member)(A...)>
struct Timed<R (*)(A...), Member>
{
    static R call(A... args)
    {
        ++g_inCall;
        QElapsedTimer t;
        t.start();
        if constexpr (std::is_void_v<R>) {
            (SdkApi::library().*Member)(args...);
            g_deviceNs += t.nsecsElapsed();
            --g_inCall;
        } else {
            const R r = (SdkApi::library().*Member)(args...);
            if constexpr (std::is_same_v<R (*)(A...), decltype(SdkApi::LoginDevice)>) // its signature is its own
                g_loginNs += t.nsecsElapsed();
            g_deviceNs += t.nsecsElapsed();
            --g_inCall;
            return r;
        }
    }
};

#define TIMED(name) api.name = &Timed<decltype(SdkApi::name), &SdkApi::name>::call

SdkApi timedLibrary()
{
    SdkApi api = SdkApi::library();
    TIMED(InitSdk);
    TIMED(SetMessageCallback);
    TIMED(CleanupSdk);
    TIMED(LoginDevice);
    TIMED(LogoutDevice);
    TIMED(GetDeviceConfig);
    TIMED(SetDeviceConfig);
    TIMED(QueryDeviceState);
    TIMED(ControlDevice);
    TIMED(QueryChannelCounts);
    TIMED(QueryDeviceType);
    TIMED(QueryChannelLimits);
    TIMED(QueryAddressSets);
    TIMED(GetNetEncodeAbility);
    TIMED(GetNetEncodeConfig);
    TIMED(QueryNetAbilityWord);
    TIMED(SetNetEncodeConfig);
    return api;
}

#undef TIMED

// ---- stalls of the user-interface thread ----------------------------------------------

// The user-interface thread's work and its stalls. Work: stretches between two waits of the
// event dispatcher; a stretch ends when the dispatcher is about to wait and begins with the
// first event delivered after it (the dispatcher delivers the events that woke it before it
// says anything). Nested event loops (the console's own, its message boxes') use the same
// dispatcher, so they count too. Stall: the longest gap in the ticks of a 1 ms timer, which
// is what a host's own timers and input would feel, events handled inside a nested
// processEvents included.
class BusyMeter : public QObject
{
public:
    BusyMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double t = nowMs();
            m_figures.stallMs = std::max(m_figures.stallMs, t - m_lastTick);
            m_lastTick = t;
        });
        m_lastTick = nowMs();
        m_timer.start();
        QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        connect(d, &QAbstractEventDispatcher::awake, this, [this] { working(); });
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_busy) {
                close(nowMs());
                m_busy = false;
            }
        });
    }
    // An event is being delivered on the user-interface thread.
    void working()
    {
        if (!m_busy) {
            m_busy = true;
            m_since = nowMs();
        }
    }
    struct Figures {
        double workMs = 0;  // all work since the last take
        double stallMs = 0; // the longest gap of the 1 ms timer
    };
    // The figures since the last call, counting the stretch still open up to now.
    Figures take()
    {
        const double t = nowMs();
        if (m_busy) {
            close(t);
            m_since = t;
        }
        m_figures.stallMs = std::max(m_figures.stallMs, t - m_lastTick);
        m_lastTick = t;
        const Figures f = m_figures;
        m_figures = Figures();
        return f;
    }

private:
    void close(double t)
    {
        m_figures.workMs += t - m_since;
    }

    QTimer m_timer;
    double m_lastTick = 0;
    bool m_busy = true; // the meter is made from inside an event
    double m_since = 0;
    Figures m_figures;
};

// ---- the first paint of a window ------------------------------------------------------

// The paints of the window it is told to watch, the first one timed: the whole handling of an
// expose or update request that paints it, from the backing store's first touch through every
// widget's paint event to the flush. The application's notify reports every event to it.
class PaintWatch
{
public:
    void watch(std::function<bool(QWidget*)> isWindow) { m_isWindow = std::move(isWindow); }
    // Called after each paint of the window, the first one included.
    void onPaint(std::function<void()> painted) { m_onPaint = std::move(painted); }
    bool painted() const { return m_ms >= 0; }
    double ms() const { return m_ms; }
    QSize size() const { return m_size; }

    template <typename Deliver>
    bool deliver(QObject* receiver, QEvent* event, Deliver&& send)
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && m_open)
            m_paintSeen = true;
        QWidget* window = nullptr;
        if (!m_open && m_isWindow && (m_onPaint || !painted())
            && (type == QEvent::Expose || type == QEvent::UpdateRequest))
            window = windowOf(receiver);
        if (!window)
            return send();
        m_open = true;
        m_paintSeen = false;
        const double t = nowMs();
        const bool r = send();
        m_open = false;
        if (m_paintSeen && !painted()) {
            m_ms = nowMs() - t;
            m_size = window->size();
        }
        if (m_paintSeen && m_onPaint)
            m_onPaint();
        return r;
    }

private:
    QWidget* windowOf(QObject* receiver) const
    {
        if (receiver->isWidgetType()) {
            auto* w = static_cast<QWidget*>(receiver);
            return w->isWindow() && m_isWindow(w) ? w : nullptr;
        }
        if (receiver->isWindowType())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == receiver && m_isWindow(w))
                    return w;
        return nullptr;
    }

    std::function<bool(QWidget*)> m_isWindow;
    std::function<void()> m_onPaint;
    bool m_open = false;
    bool m_paintSeen = false;
    double m_ms = -1;
    QSize m_size;
};

PaintWatch g_paints;

// ---- one run -------------------------------------------------------------------------

struct Sample {
    double waitMs = 0;   // from the user's action until the console shows its outcome
    double deviceMs = 0; // library time within the same span
    double workMs = 0;   // the user-interface thread's work within the same span
    double stallMs = 0;  // the longest the thread could not answer a 1 ms timer
};

using Results = std::map<QString, std::vector<Sample>>;

bool loaded(OrvConsole* console)
{
    return console->tree()->isEnabled() && console->operationState() == ConsoleRules::StateIdle
        && !console->operationRunning() && console->currentPage()->isEnabled();
}

QModelIndex itemByText(QTreeView* tree, const QString& text)
{
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void clickItem(QTreeView* tree, const QString& text)
{
    const QModelIndex index = itemByText(tree, text);
    if (index.parent().isValid())
        tree->expand(index.parent());
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(index).center());
}

QPushButton* pageButton(OrvConsole* console, const char* caption)
{
    for (QPushButton* b : console->currentPage()->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(caption))
            return b;
    return nullptr;
}

// Clicks through one console from inside its modal run; every step starts from a fresh
// event so that the exit button's wait can run with the stall meter ticking.
class Run : public QObject
{
public:
    Run(sim::RecorderSim& recorder, BusyMeter& meter, Results& results)
        : m_sim(recorder), m_meter(meter), m_results(results)
    {
        m_check.setTimerType(Qt::PreciseTimer);
        m_check.setInterval(1);
        connect(&m_check, &QTimer::timeout, this, [this] { check(); });
        g_paints.onPaint([this] { painted(); });
    }
    ~Run() override { g_paints.onPaint(nullptr); }

    // Runs Init as a host does and returns once it has come back.
    bool exec(const QByteArray& user, QByteArray password)
    {
        QByteArray address = "127.0.0.1";
        OrvConfig config;
        begin(QStringLiteral("Init to first page shown"), [this] { return m_console && loaded(m_console); });
        m_check.start();
        config.Init(address.data(), m_sim.port(), const_cast<char*>(user.constData()), password.data(), nullptr);
        m_check.stop();
        password.fill('\0');
        return m_done;
    }

private:
    // The step ends when FINISHED holds and, with BYPAINT, once the console has painted
    // since: its outcome is then on screen, whatever runs on the thread after that paint.
    void begin(const QString& step, std::function<bool()> finished, bool byPaint = true)
    {
        m_step = step;
        m_finished = std::move(finished);
        m_byPaint = byPaint;
        m_armed = true;
        m_shownAt = -1;
        m_finishedSince = -1;
        m_meter.take();
        m_startedAt = nowMs();
        m_deviceAt = g_deviceNs.load();
        m_loginAt = g_loginNs.load();
    }

    static double ms(int64_t ns) { return double(ns) / 1e6; }

    void record(const QString& step, const Sample& s) { m_results[step].push_back(s); }

    void painted()
    {
        if (m_step.isEmpty() || !m_byPaint || !m_armed || m_shownAt >= 0 || !m_console || !m_finished())
            return;
        m_shownAt = nowMs();
        m_shown = m_meter.take();
        m_shownDeviceNs = g_deviceNs.load();
        m_shownLoginNs = g_loginNs.load();
    }

    void check()
    {
        if (!m_console) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* c = qobject_cast<OrvConsole*>(w))
                    m_console = c;
            if (!m_console)
                return;
        }
        if (m_step.isEmpty())
            return;
        if (nowMs() - m_startedAt > StepLimitMs) {
            std::fprintf(stderr, "bench_console: \"%s\" did not finish\n", qPrintable(m_step));
            m_step.clear();
            QTimer::singleShot(0, m_console, [this] { QTest::mouseClick(m_console->findChild<PushButton*>(), Qt::LeftButton); });
            return;
        }
        if (!m_finished())
            return;
        if (m_byPaint && m_shownAt < 0) {
            // The paint that shows the outcome is still to come.
            if (m_finishedSince < 0)
                m_finishedSince = nowMs();
            if (nowMs() - m_finishedSince < PaintWaitMs)
                return;
        }
        if (m_shownAt < 0) {
            m_shownAt = nowMs();
            m_shown = m_meter.take();
            m_shownDeviceNs = g_deviceNs.load();
            m_shownLoginNs = g_loginNs.load();
        }
        const Sample s{m_shownAt - m_startedAt, ms(m_shownDeviceNs - m_deviceAt), m_shown.workMs, m_shown.stallMs};
        record(m_step, s);
        if (m_stage == 0) // the login, beside the window being built
            record(QString::fromLatin1(LoginStep), {0, ms(m_shownLoginNs - m_loginAt), 0, 0});
        m_longestStall = std::max(m_longestStall, s.stallMs);
        m_step.clear();
        // The next action comes as its own event, as a user's next click would.
        QTimer::singleShot(0, this, [this] { next(); });
    }

    void next()
    {
        ++m_stage;
        switch (m_stage) {
        case 1: {
            // The user opens the group first; its animation is not part of any wait. Meanwhile
            // the console builds the pages not shown yet.
            m_meter.take();
            QTreeView* tree = m_console->tree();
            tree->expand(itemByText(tree, QStringLiteral("TCP/IP")).parent());
            QTimer::singleShot(ExpandSettleMs, this, [this] { next(); });
            break;
        }
        case 2: case 3: case 4: case 5: case 6: {
            if (m_stage == 2) {
                const BusyMeter::Figures f = m_meter.take();
                record(QString::fromLatin1(PagesBuiltStep), {0, 0, f.workMs, f.stallMs});
            }
            QTreeView* tree = m_console->tree();
            const std::pair<const char*, std::function<void()>> clicks[] = {
                {"page not yet loaded (TCP/IP)", [tree] { clickItem(tree, QStringLiteral("TCP/IP")); }},
                {"page already loaded (Version)", [tree] { clickItem(tree, QStringLiteral("Version")); }},
                {"page already loaded (TCP/IP)", [tree] { clickItem(tree, QStringLiteral("TCP/IP")); }},
                {"Refresh (TCP/IP)", [this] { QTest::mouseClick(pageButton(m_console, "Refresh"), Qt::LeftButton); }},
                {"Save (TCP/IP)", [this] { QTest::mouseClick(pageButton(m_console, "Save"), Qt::LeftButton); }},
            };
            const auto& click = clicks[m_stage - 2];
            begin(QString::fromLatin1(click.first), [this] { return loaded(m_console); });
            // A click paints the pressed button before the console acts on it.
            m_armed = false;
            click.second();
            m_armed = true;
            break;
        }
        case 7: {
            record(QString::fromLatin1(LongestStallStep), {0, 0, 0, m_longestStall});
            // A slow answer, so the exit button comes while the read waits for it.
            sim::SimFaults slow;
            slow.delayMs = CloseReadDelayMs;
            m_sim.setFaults(slow);
            begin(QStringLiteral("read under way"), [] { return g_inCall.load() > 0; }, false);
            QTest::mouseClick(pageButton(m_console, "Refresh"), Qt::LeftButton);
            break;
        }
        case 8: {
            m_sim.setFaults(sim::SimFaults());
            m_meter.take();
            m_closeStartedAt = nowMs();
            const int64_t deviceBefore = g_deviceNs.load();
            QTest::mouseClick(m_console->findChild<PushButton*>(), Qt::LeftButton);
            // Back here once the session is released; the close's own stall is what the
            // meter saw meanwhile.
            m_closeDeviceNs = g_deviceNs.load() - deviceBefore;
            const BusyMeter::Figures f = m_meter.take();
            record(QStringLiteral("exit button during a read, until Init returns"),
                   {nowMs() - m_closeStartedAt, ms(m_closeDeviceNs), f.workMs, f.stallMs});
            m_done = true;
            break;
        }
        default:
            break;
        }
    }

    sim::RecorderSim& m_sim;
    BusyMeter& m_meter;
    Results& m_results;
    QTimer m_check;
    OrvConsole* m_console = nullptr;
    QString m_step;
    std::function<bool()> m_finished;
    bool m_byPaint = true;
    bool m_armed = true; // paints count from now on
    double m_finishedSince = -1;
    double m_shownAt = -1;
    BusyMeter::Figures m_shown;
    int64_t m_shownDeviceNs = 0;
    int64_t m_shownLoginNs = 0;
    double m_startedAt = 0;
    int64_t m_deviceAt = 0;
    int64_t m_loginAt = 0;
    int m_stage = 0;
    double m_longestStall = 0;
    double m_closeStartedAt = 0;
    int64_t m_closeDeviceNs = 0;
    bool m_done = false;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

const char* const StepOrder[] = {"Init to first page shown",
                                 LoginStep,
                                 PagesBuiltStep,
                                 "page not yet loaded (TCP/IP)",
                                 "page already loaded (Version)",
                                 "page already loaded (TCP/IP)",
                                 "Refresh (TCP/IP)",
                                 "Save (TCP/IP)",
                                 LongestStallStep,
                                 "exit button during a read, until Init returns"};

// Tells the meter of every event delivered on the user-interface thread.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (g_meter)
            g_meter->working();
        return g_paints.deliver(receiver, event, [&] { return QApplication::notify(receiver, event); });
    }
};

// The simulator every run talks to, with an administrator account of its own.
bool startRecorder(sim::RecorderSim& recorder, const QByteArray& user, const QByteArray& password)
{
    QString error;
    if (!recorder.model().loadProfile(QStringLiteral("local8"), &error)) {
        std::fprintf(stderr, "bench_console: %s\n", qPrintable(error));
        return false;
    }
    recorder.model().addAccount(QString::fromLatin1(user), password, sim::AccountRole::Administrator);
    if (!recorder.start(QHostAddress::LocalHost, 0, &error)) {
        std::fprintf(stderr, "bench_console: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// RUNS consoles, one after another in this process; the number completed.
int runHere(int runs, Results& results)
{
    BusyMeter meter;
    g_meter = &meter;
    g_paints.watch([](QWidget* w) { return qobject_cast<OrvConsole*>(w) != nullptr; });
    int completed = 0;
    for (int i = 0; i < runs; ++i) {
        sim::RecorderSim recorder;
        const QByteArray user = "bench";
        const QByteArray password = KvAuth::randomBytes(12).toHex();
        if (!startRecorder(recorder, user, password))
            break;
        Run run(recorder, meter, results);
        completed += run.exec(user, password) ? 1 : 0;
        recorder.stop();
    }
    g_meter = nullptr;
    return completed;
}

const char* const FirstPaintFigure = "first paint";
const char* const BareFigure = "bare window's first paint";
const char* const LoginAloneFigure = "login alone";

void printFigure(const char* name, double value)
{
    std::printf("figure\t%s\t%f\n", name, value);
}

// One line a sample, for the parent of a cold run to read.
void printSamples(const Results& results)
{
    for (const auto& step : results)
        for (const Sample& s : step.second)
            std::printf("sample\t%s\t%f\t%f\t%f\t%f\n", qPrintable(step.first), s.deviceMs, s.waitMs, s.workMs,
                        s.stallMs);
    if (g_paints.painted()) {
        printFigure(FirstPaintFigure, g_paints.ms());
        std::printf("size\t%d\t%d\n", g_paints.size().width(), g_paints.size().height());
    }
}

// Keeps the events flowing until DONE or the step limit; false at the limit.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > StepLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A frameless dialog of SIZE with nothing in it but the background Qt fills: what any window
// of that size costs a first paint. (A translucent one that paints nothing would touch none of
// its pixels, which no window a user sees does.)
bool runBare(const QSize& size)
{
    QDialog bare;
    bare.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    bare.resize(size);
    g_paints.watch([&bare](QWidget* w) { return w == &bare; });
    bare.show();
    if (!waitFor([] { return g_paints.painted(); }))
        return false;
    printFigure(BareFigure, g_paints.ms());
    return true;
}

// The console's login, on a thread of its own as the console's worker runs it, with the
// user-interface thread idle: no window is built beside it.
bool runLoginAlone()
{
    sim::RecorderSim recorder;
    const QByteArray user = "bench";
    QByteArray password = KvAuth::randomBytes(12).toHex();
    if (!startRecorder(recorder, user, password))
        return false;
    DeviceClient* client = DeviceClient::Instance();
    const bool set = client && client->SetLoginParams("127.0.0.1", recorder.port(), user.constData(),
                                                      password.constData());
    password.fill('\0');
    if (!set)
        return false;
    bool ok = false;
    std::unique_ptr<QThread> worker(QThread::create([&] { ok = client->Login(); }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    DeviceClient::Release();
    recorder.stop();
    if (ok)
        printFigure(LoginAloneFigure, double(g_loginNs.load()) / 1e6);
    return ok;
}

// What a cold run comes to: the first page's wait over the library's own time in that span,
// the longest the user-interface thread could not answer, up to the first page and in the
// whole run (login, loads, Refresh, Save), the console's first paint beside a bare window's
// of the same size, and the login beside the window being built and alone.
struct ColdRun {
    double firstPageRatio = 0;
    double firstPageStallMs = 0;
    double longestStallMs = 0;
    double pagesStallMs = 0; // while the other pages are built
    double firstPaintMs = 0;
    double bareMs = 0;
    double loginMs = 0;
    double loginAloneMs = 0;
};

bool coldRunOf(const Results& run, ColdRun* out)
{
    const auto first = run.find(QStringLiteral("Init to first page shown"));
    const auto longest = run.find(QString::fromLatin1(LongestStallStep));
    const auto login = run.find(QString::fromLatin1(LoginStep));
    const auto pages = run.find(QString::fromLatin1(PagesBuiltStep));
    if (first == run.end() || first->second.empty() || longest == run.end() || longest->second.empty()
        || login == run.end() || login->second.empty() || pages == run.end() || pages->second.empty()
        || first->second.front().deviceMs <= 0)
        return false;
    out->pagesStallMs = pages->second.front().stallMs;
    const Sample& s = first->second.front();
    out->firstPageRatio = s.waitMs / s.deviceMs;
    out->firstPageStallMs = s.stallMs;
    out->longestStallMs = longest->second.front().stallMs;
    out->loginMs = login->second.front().deviceMs;
    return true;
}

// Runs PROGRAM with ARGS and hands each line of its output to READ; false when it failed.
bool runChild(const QString& program, const QStringList& args, const std::function<void(const QList<QByteArray>&)>& read)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, args);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        read(line.split('\t'));
    return true;
}

// One cold run of PROGRAM: a console, then a bare window of the console's size, then a login
// alone, each in a fresh process.
bool coldRun(const QString& program, Results& results, ColdRun* cold)
{
    Results run;
    std::map<QByteArray, double> figures;
    QSize size;
    const auto read = [&](const QList<QByteArray>& f) {
        if (f.size() == 6 && f[0] == "sample")
            run[QString::fromUtf8(f[1])].push_back({f[3].toDouble(), f[2].toDouble(), f[4].toDouble(), f[5].toDouble()});
        else if (f.size() == 3 && f[0] == "figure")
            figures[f[1]] = f[2].toDouble();
        else if (f.size() == 3 && f[0] == "size")
            size = QSize(f[1].toInt(), f[2].toInt());
    };
    if (!runChild(program, {QStringLiteral("--one")}, read) || !size.isValid()
        || !runChild(program, {QStringLiteral("--bare"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height())},
                     read)
        || !runChild(program, {QStringLiteral("--login-alone")}, read))
        return false;
    for (auto& step : run)
        for (const Sample& s : step.second)
            results[step.first].push_back(s);
    if (!coldRunOf(run, cold) || !figures.count(FirstPaintFigure) || !figures.count(BareFigure)
        || !figures.count(LoginAloneFigure))
        return false;
    cold->firstPaintMs = figures[FirstPaintFigure];
    cold->bareMs = figures[BareFigure];
    cold->loginAloneMs = figures[LoginAloneFigure];
    return true;
}

// RUNS cold runs of each program, the programs taking turns within every run; per program
// the number completed.
std::vector<int> runCold(int runs, const QStringList& programs, std::vector<Results>& results,
                         std::vector<std::vector<ColdRun>>& cold)
{
    std::vector<int> completed(size_t(programs.size()), 0);
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < programs.size(); ++p) {
            ColdRun c;
            if (!coldRun(programs[p], results[size_t(p)], &c)) {
                std::fprintf(stderr, "bench_console: cold run %d of %s failed\n", i + 1, qPrintable(programs[p]));
                continue;
            }
            ++completed[size_t(p)];
            cold[size_t(p)].push_back(c);
            std::printf("%srun %2d: first page %.2f x the device's time, longest stall %.1f ms to the first page, "
                        "%.1f ms in the run, %.1f ms building the other pages; first paint %.1f ms (bare window %.1f ms); "
                        "login %.1f ms (alone %.1f ms)\n",
                        programs.size() > 1 ? qPrintable(QStringLiteral("[%1] ").arg(p + 1)) : "", i + 1,
                        c.firstPageRatio, c.firstPageStallMs, c.longestStallMs, c.pagesStallMs, c.firstPaintMs, c.bareMs, c.loginMs,
                        c.loginAloneMs);
            std::fflush(stdout);
        }
    }
    return completed;
}

void printSteps(const Results& results)
{
    std::printf("%-46s %15s %15s %15s %15s\n", "step", "device work", "user waits", "console work",
                "longest stall");
    for (const char* name : StepOrder) {
        const auto it = results.find(QString::fromLatin1(name));
        if (it == results.end())
            continue;
        std::vector<double> wait, device, work, stall;
        for (const Sample& s : it->second) {
            wait.push_back(s.waitMs);
            device.push_back(s.deviceMs);
            work.push_back(s.workMs);
            stall.push_back(s.stallMs);
        }
        std::printf("%-46s %6.1f / %6.1f %6.1f / %6.1f %6.1f / %6.1f %6.1f / %6.1f\n", name, median(device),
                    worst(device), median(wait), worst(wait), median(work), worst(work), median(stall), worst(stall));
    }
}

void printCold(const std::vector<ColdRun>& coldRuns)
{
    std::vector<double> ratio, firstStall, stall, pages, paint, bare, paintRatio, login, alone;
    int over = 0;
    for (const ColdRun& c : coldRuns) {
        ratio.push_back(c.firstPageRatio);
        firstStall.push_back(c.firstPageStallMs);
        stall.push_back(c.longestStallMs);
        pages.push_back(c.pagesStallMs);
        over += c.longestStallMs > 12 ? 1 : 0;
        paint.push_back(c.firstPaintMs);
        bare.push_back(c.bareMs);
        paintRatio.push_back(c.bareMs > 0 ? c.firstPaintMs / c.bareMs : 0);
        login.push_back(c.loginMs);
        alone.push_back(c.loginAloneMs);
    }
    std::printf("cold runs (median / worst): first page %.2f / %.2f x the device's time; longest stall "
                "%.1f / %.1f ms to the first page, %.1f / %.1f ms in the run (%d of %zu runs over 12 ms),\n"
                "  %.1f / %.1f ms while the other pages are built\n"
                "  first paint %.1f / %.1f ms, a bare window's %.1f / %.1f ms, %.2f / %.2f x the bare window's\n"
                "  login (LoginDevice) %.1f / %.1f ms beside the window, %.1f / %.1f ms alone\n",
                median(ratio), worst(ratio), median(firstStall), worst(firstStall), median(stall), worst(stall), over,
                coldRuns.size(), median(pages), worst(pages), median(paint), worst(paint), median(bare), worst(bare), median(paintRatio),
                worst(paintRatio), median(login), worst(login), median(alone), worst(alone));
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool one = args.contains(QStringLiteral("--one"));
    const bool cold = args.contains(QStringLiteral("--cold"));
    QStringList programs{QCoreApplication::applicationFilePath()};
    QSize bareSize;
    bool loginAlone = false;
    int asked = 21;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--beside") && i + 1 < args.size())
            programs.push_back(args[++i]);
        else if (args[i] == QLatin1String("--bare") && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            if (wh.size() == 2)
                bareSize = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (args[i] == QLatin1String("--login-alone"))
            loginAlone = true;
        else if (!args[i].startsWith(QLatin1String("--")))
            asked = args[i].toInt();
    }
    const int runs = one ? 1 : std::max(20, asked);
    g_clock.start();
    const SdkApi timed = timedLibrary();
    DeviceClient::setSdkApi(&timed);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));

    if (bareSize.isValid() || loginAlone) {
        bool ok = false;
        QTimer::singleShot(0, [&] {
            ok = bareSize.isValid() ? runBare(bareSize) : runLoginAlone();
            app.quit();
        });
        app.exec();
        return ok ? 0 : 1;
    }

    std::vector<Results> results(size_t(programs.size()));
    std::vector<std::vector<ColdRun>> coldRuns(size_t(programs.size()));
    std::vector<int> completed(size_t(programs.size()), 0);
    QTimer::singleShot(0, [&] {
        if (cold)
            completed = runCold(runs, programs, results, coldRuns);
        else
            completed[0] = runHere(runs, results[0]);
        app.quit();
    });
    app.exec();
    if (one) {
        printSamples(results[0]);
        return completed[0] == 1 ? 0 : 1;
    }

    bool all = true;
    for (int p = 0; p < programs.size(); ++p) {
        std::printf("\n%sbench_console: %d of %d runs completed%s (median / worst, ms)\n\n",
                    programs.size() > 1 ? qPrintable(QStringLiteral("[%1] %2\n").arg(p + 1).arg(programs[p])) : "",
                    completed[size_t(p)], runs, cold ? ", each in a fresh process" : "");
        printSteps(results[size_t(p)]);
        if (!coldRuns[size_t(p)].empty()) {
            std::printf("\n");
            printCold(coldRuns[size_t(p)]);
        }
        all = all && completed[size_t(p)] == runs;
    }
    // The key derivation a login costs at the simulator's default for new accounts.
    std::vector<double> derive;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        KvAuth::deriveKey("bench-password", QByteArray(KvAuth::SaltSize, 's'), KvAuth::DefaultIterations);
        derive.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("\nkey derivation, %d rounds of PBKDF2-HMAC-SHA256: %.1f ms median\n", KvAuth::DefaultIterations,
                median(derive));
    std::printf("targets: first page < 100 and, cold, at most 1.3 x the device's time (median); console work\n"
                "         for a loaded page < 4, Refresh and Save < 30 + device work; every stall < 12, cold runs\n"
                "         included; the first paint at most 1.5 x a bare window's of the same size\n");
    return all ? 0 : 1;
}
