// How long a user waits for the console, beside the time the device library itself takes.
// Each run opens the console with OrvConfig::Init against the embedded simulator, as a host
// does, and clicks through it with the mouse: first page, a page not loaded yet, a page
// already loaded, Refresh and Save of TCP/IP, then the exit button while a read is under
// way. A 1 ms timer on the user-interface thread records every gap in its ticks (a stall
// the host would feel); every library call is timed through the client's library table.
//
//     bench_console [RUNS]      (default 21, at least 20)
#include "client/DeviceClient.h"
#include "client/SdkApi.h"
#include "console/ConsoleRules.h"
#include "console/OrvConfig.h"
#include "console/OrvConsole.h"
#include "kvnetsdk/proto/Auth.h"
#include "pages/OrvDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "widgets/PushButton.h"

#include <QApplication>
#include <QElapsedTimer>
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

QElapsedTimer g_clock;

double nowMs()
{
    return double(g_clock.nsecsElapsed()) / 1e6;
}

// ---- the library, timed ---------------------------------------------------------------

std::atomic<int64_t> g_deviceNs{0}; // time spent inside library calls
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

class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double t = nowMs();
            m_worst = std::max(m_worst, t - m_last);
            m_last = t;
        });
    }
    void start()
    {
        m_last = nowMs();
        m_worst = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // The longest gap since the last call, counting the one still open.
    double take()
    {
        const double worst = std::max(m_worst, nowMs() - m_last);
        m_worst = 0;
        return worst;
    }

private:
    QTimer m_timer;
    double m_last = 0;
    double m_worst = 0;
};

// ---- one run -------------------------------------------------------------------------

struct Sample {
    double waitMs = 0;   // from the user's action until the console shows its outcome
    double deviceMs = 0; // library time within the same span
    double stallMs = 0;  // the longest gap of the 1 ms timer within the same span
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
    Run(sim::RecorderSim& recorder, StallMeter& meter, Results& results)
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
        const Sample s{nowMs() - m_startedAt, ms(g_deviceNs.load() - m_deviceAt), m_meter.take()};
        record(m_step, s);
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
            record(QStringLiteral("longest stall: login, loads, Refresh, Save"), {0, 0, m_longestStall});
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
            record(QStringLiteral("exit button during a read, until Init returns"),
                   {nowMs() - m_closeStartedAt, ms(m_closeDeviceNs), m_meter.take()});
            m_done = true;
            break;
        }
        default:
            break;
        }
    }

    sim::RecorderSim& m_sim;
    StallMeter& m_meter;
    Results& m_results;
    QTimer m_check;
    OrvConsole* m_console = nullptr;
    QString m_step;
    std::function<bool()> m_finished;
    double m_startedAt = 0;
    int64_t m_deviceAt = 0;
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = std::max(20, argc > 1 ? QByteArray(argv[1]).toInt() : 21);
    g_clock.start();
    const SdkApi timed = timedLibrary();
    DeviceClient::setSdkApi(&timed);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}%{if-critical}%{message}%{endif}"));

    Results results;
    StallMeter meter;
    int completed = 0;
    QTimer::singleShot(0, [&] {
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
            meter.start();
            Run run(recorder, meter, results);
            completed += run.exec(user, password) ? 1 : 0;
            meter.stop();
            recorder.stop();
        }
        app.quit();
    });
    app.exec();

    std::printf("bench_console: %d of %d runs completed (median / worst, ms)\n\n", completed, runs);
    std::printf("%-44s %17s %17s %17s\n", "step", "device work", "user waits", "longest stall");
    const char* const order[] = {"Init to first page shown",
                                 "page not yet loaded (TCP/IP)",
                                 "page already loaded (Version)",
                                 "page already loaded (TCP/IP)",
                                 "Refresh (TCP/IP)",
                                 "Save (TCP/IP)",
                                 "longest stall: login, loads, Refresh, Save",
                                 "exit button during a read, until Init returns"};
    for (const char* name : order) {
        const auto it = results.find(QString::fromLatin1(name));
        if (it == results.end())
            continue;
        std::vector<double> wait, device, stall;
        for (const Sample& s : it->second) {
            wait.push_back(s.waitMs);
            device.push_back(s.deviceMs);
            stall.push_back(s.stallMs);
        }
        std::printf("%-44s %8.1f / %6.1f %8.1f / %6.1f %8.1f / %6.1f\n", name, median(device), worst(device),
                    median(wait), worst(wait), median(stall), worst(stall));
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
    std::printf("targets: first page < 100, loaded page < 16, Refresh and Save < 30 + device work,\n"
                "         close stall < 16, longest stall < 16\n");
    return completed == runs ? 0 : 1;
}
