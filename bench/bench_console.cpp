// How long a user waits for the console, beside the time the device library itself takes.
// Each run opens the console with OrvConfig::Init against the embedded simulator, as a host
// does, and clicks through it with the mouse: first page, a page not loaded yet, a page
// already loaded, Refresh and Save of TCP/IP, then the exit button while a read is under
// way. The user-interface thread's event dispatcher tells when the thread works and when it
// waits: the longest stretch of work is the stall the host would feel, their sum the
// console's own work in a step. Every library call is timed through the client's library table.
//
//     bench_console [RUNS]          (default 21, at least 20) runs in one process: the first
//                                   run is cold, the others warm
//     bench_console --cold [RUNS]   each run in a fresh process, so every run is cold; each
//                                   run's first page over the device's time and its longest
//                                   stalls are printed as it ends, their median and worst last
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
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int CloseReadDelayMs = 300; // how long the recorder takes to answer the read cut off by the exit button
constexpr int StepLimitMs = 20000;
constexpr int ExpandSettleMs = 400;   // longer than the tree's expand animation
const char* const LongestStallStep = "longest stall: login, loads, Refresh, Save";
const char* const LoginStep = "  of which the login (LoginDevice)";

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
    }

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
    void begin(const QString& step, std::function<bool()> finished)
    {
        m_step = step;
        m_finished = std::move(finished);
        m_meter.take();
        m_startedAt = nowMs();
        m_deviceAt = g_deviceNs.load();
        m_loginAt = g_loginNs.load();
    }

    static double ms(int64_t ns) { return double(ns) / 1e6; }

    void record(const QString& step, const Sample& s) { m_results[step].push_back(s); }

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
        const BusyMeter::Figures f = m_meter.take();
        const Sample s{nowMs() - m_startedAt, ms(g_deviceNs.load() - m_deviceAt), f.workMs, f.stallMs};
        record(m_step, s);
        if (m_stage == 0) // the login, beside the window being built
            record(QString::fromLatin1(LoginStep), {0, ms(g_loginNs.load() - m_loginAt), 0, 0});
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
            // The user opens the group first; its animation is not part of any wait.
            QTreeView* tree = m_console->tree();
            tree->expand(itemByText(tree, QStringLiteral("TCP/IP")).parent());
            QTimer::singleShot(ExpandSettleMs, this, [this] { next(); });
            break;
        }
        case 2: case 3: case 4: case 5: case 6: {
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
            click.second();
            break;
        }
        case 7: {
            record(QString::fromLatin1(LongestStallStep), {0, 0, 0, m_longestStall});
            // A slow answer, so the exit button comes while the read waits for it.
            sim::SimFaults slow;
            slow.delayMs = CloseReadDelayMs;
            m_sim.setFaults(slow);
            begin(QStringLiteral("read under way"), [] { return g_inCall.load() > 0; });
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
        if (g_meter && QThread::currentThread() == thread())
            g_meter->working();
        return QApplication::notify(receiver, event);
    }
};

// RUNS consoles, one after another in this process; the number completed.
int runHere(int runs, Results& results)
{
    BusyMeter meter;
    g_meter = &meter;
    int completed = 0;
    for (int i = 0; i < runs; ++i) {
        sim::RecorderSim recorder;
        QString error;
        if (!recorder.model().loadProfile(QStringLiteral("local8"), &error)) {
            std::fprintf(stderr, "bench_console: %s\n", qPrintable(error));
            break;
        }
        const QByteArray user = "bench";
        const QByteArray password = KvAuth::randomBytes(12).toHex();
        recorder.model().addAccount(QString::fromLatin1(user), password, sim::AccountRole::Administrator);
        if (!recorder.start(QHostAddress::LocalHost, 0, &error)) {
            std::fprintf(stderr, "bench_console: %s\n", qPrintable(error));
            break;
        }
        Run run(recorder, meter, results);
        completed += run.exec(user, password) ? 1 : 0;
        recorder.stop();
    }
    g_meter = nullptr;
    return completed;
}

// One line a sample, for the parent of a cold run to read.
void printSamples(const Results& results)
{
    for (const auto& step : results)
        for (const Sample& s : step.second)
            std::printf("sample\t%s\t%f\t%f\t%f\t%f\n", qPrintable(step.first), s.deviceMs, s.waitMs, s.workMs,
                        s.stallMs);
}

// What a cold run comes to: the first page's wait over the library's own time in that span,
// and the longest the user-interface thread could not answer, up to the first page and in
// the whole run (login, loads, Refresh, Save).
struct ColdRun {
    double firstPageRatio = 0;
    double firstPageStallMs = 0;
    double longestStallMs = 0;
};

bool coldRunOf(const Results& run, ColdRun* out)
{
    const auto first = run.find(QStringLiteral("Init to first page shown"));
    const auto longest = run.find(QString::fromLatin1(LongestStallStep));
    if (first == run.end() || first->second.empty() || longest == run.end() || longest->second.empty()
        || first->second.front().deviceMs <= 0)
        return false;
    const Sample& s = first->second.front();
    *out = {s.waitMs / s.deviceMs, s.stallMs, longest->second.front().stallMs};
    return true;
}

// RUNS fresh processes of this program, one console each; the number completed.
int runCold(int runs, Results& results, std::vector<ColdRun>* cold)
{
    int completed = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one")});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_console: cold run %d failed\n", i + 1);
            continue;
        }
        ++completed;
        Results run;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 6 && f[0] == "sample")
                run[QString::fromUtf8(f[1])].push_back({f[3].toDouble(), f[2].toDouble(), f[4].toDouble(),
                                                         f[5].toDouble()});
        }
        ColdRun c;
        if (coldRunOf(run, &c)) {
            cold->push_back(c);
            std::printf("run %2d: first page %.2f x the device's time, longest stall %.1f ms to the first page, "
                        "%.1f ms in the run\n", i + 1, c.firstPageRatio, c.firstPageStallMs, c.longestStallMs);
            std::fflush(stdout);
        }
        for (auto& step : run)
            for (const Sample& s : step.second)
                results[step.first].push_back(s);
    }
    return completed;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool one = args.contains(QStringLiteral("--one"));
    const bool cold = args.contains(QStringLiteral("--cold"));
    int asked = 21;
    for (const QString& a : args)
        if (!a.startsWith(QLatin1String("--")))
            asked = a.toInt();
    const int runs = one ? 1 : std::max(20, asked);
    g_clock.start();
    const SdkApi timed = timedLibrary();
    DeviceClient::setSdkApi(&timed);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));

    Results results;
    std::vector<ColdRun> coldRuns;
    int completed = 0;
    QTimer::singleShot(0, [&] {
        completed = cold ? runCold(runs, results, &coldRuns) : runHere(runs, results);
        app.quit();
    });
    app.exec();
    if (one) {
        printSamples(results);
        return completed == 1 ? 0 : 1;
    }

    std::printf("bench_console: %d of %d runs completed%s (median / worst, ms)\n\n", completed, runs,
                cold ? ", each in a fresh process" : "");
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
    if (!coldRuns.empty()) {
        std::vector<double> ratio, firstStall, stall;
        for (const ColdRun& c : coldRuns) {
            ratio.push_back(c.firstPageRatio);
            firstStall.push_back(c.firstPageStallMs);
            stall.push_back(c.longestStallMs);
        }
        std::printf("\ncold runs (median / worst): first page %.2f / %.2f x the device's time; longest stall "
                    "%.1f / %.1f ms to the first page, %.1f / %.1f ms in the run\n",
                    median(ratio), worst(ratio), median(firstStall), worst(firstStall), median(stall), worst(stall));
    }
    std::printf("targets: first page < 100 and, cold, at most 1.3 x the device's time (median); console work\n"
                "         for a loaded page < 4, Refresh and Save < 30 + device work; every stall < 12, cold runs\n"
                "         included\n");
    return completed == runs ? 0 : 1;
}
