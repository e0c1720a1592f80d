// Time from a change of the encode page's channel box to the page showing that channel: the
// queued channel slot, the save of the channel left, the rebuilt lists and the queued slots
// they trigger, and the layout and paint of the shown page. Measured on a 32-channel record,
// once with 32 local channels and once with 16 local channels and 16 network cameras.
#include "bench/EncodeBenchRecord.h"
#include "pages/encode/EncodeDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class ConsoleStub : public QWidget
{
    Q_OBJECT
public slots:
    void get_config() {}
    void save_config() {}
};

// The page's trace lines would measure the terminal, not the page.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

EncodeRecord hybridRecord()
{
    EncodeRecord rec = realisticRecord();
    rec.setLocalChannelCount(16);
    rec.setNetworkChannelCount(16);
    rec.setNetworkFlag(1);
    const EncodeRecord::NetChoice sizes[] = {{0, 1920, 1080, 25, 8192}, {0, 1280, 720, 25, 4096},
                                             {0, 704, 576, 25, 2048},   {4, 1920, 1080, 25, 6144},
                                             {4, 1280, 720, 25, 3072},  {4, 704, 576, 25, 1536}};
    for (int i = 0; i < 16; ++i) {
        rec.setNetAbilityWord(i, 0x10010);
        for (bool main : {true, false}) {
            rec.setNetChoiceCount(main, i, 6);
            for (int k = 0; k < 6; ++k)
                rec.setNetChoice(main, i, k, sizes[k]);
            rec.setNetCompression(main, i, 0);
            rec.setNetWidth(main, i, main ? 1920 : 704);
            rec.setNetHeight(main, i, main ? 1080 : 576);
            rec.setNetFrameRate(main, i, 25);
            rec.setNetQuality(main, i, 1);
            rec.setNetRateControl(main, i, 1);
            rec.setNetBitRate(main, i, main ? 4096 : 1024);
        }
    }
    return rec;
}

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures measure(const EncodeRecord& rec, int switches)
{
    ConsoleStub console;
    auto* page = new EncodeDlg(&console, 3, false);
    console.resize(585, 520);
    page->resize(585, 520);
    console.show();
    QByteArray bytes(reinterpret_cast<const char*>(rec.data()), rec.size());
    page->SetConfig(bytes.data(), bytes.size());
    QApplication::processEvents();
    auto* channels = page->findChild<QComboBox*>(QStringLiteral("channelBox"));

    std::vector<double> ms;
    ms.reserve(size_t(switches));
    QElapsedTimer clock;
    for (int n = 0; n < switches; ++n) {
        // Every channel in turn, and every step a jump across the record.
        const int target = (n * 7 + 3) % 32;
        if (target == page->currentChannel())
            continue;
        clock.start();
        channels->setCurrentIndex(target);
        // Until the slot has run, then the rounds that deliver what it queued: the bit-rate and
        // rate-control slot calls, then the layout and paint they cause.
        while (page->currentChannel() != target)
            QApplication::processEvents();
        for (int round = 0; round < 3; ++round)
            QApplication::processEvents();
        // And one whole paint of the page, whether or not the platform asked for it yet.
        page->repaint();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.median = ms[ms.size() / 2];
    f.worst = ms.back();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    constexpr int Switches = 400;
    bool ok = true;
    const struct {
        const char* name;
        EncodeRecord rec;
    } cases[] = {{"32 local channels", realisticRecord()}, {"16 local + 16 network", hybridRecord()}};
    for (const auto& c : cases) {
        const Figures f = measure(c.rec, Switches);
        std::printf("encode page channel switch, %s: median %.2f ms, worst %.2f ms (%d switches)\n", c.name, f.median,
                    f.worst, Switches);
        ok = ok && f.median < 5.0 && f.worst < 16.0;
    }
    return ok ? 0 : 1;
}

#include "bench_encodedlg.moc"
