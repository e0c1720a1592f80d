// The encode page's network half on boxes of its own, without the page's queued slots: what a
// camera's choices put in the boxes, the working values it leaves for the save, and the
// channels it must leave alone.
#include "pages/encode/EncodeNetChannel.h"
#include "records/EncodeRecord.h"
#include "records/EncodeTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using Choices = QVector<EncodeRecord::NetChoice>;
Q_DECLARE_METATYPE(Choices)

namespace {

constexpr int Locals = 2;
constexpr int Camera = Locals;   // channel index of network index 0
constexpr int H264 = 0, H265 = 4;

// Two local channels and one usable camera storing H264 1080p at 25 frames, D1 at 15 for its
// sub stream.
EncodeRecord cameraRecord(const Choices& main, const Choices& sub)
{
    EncodeRecord rec;
    rec.setChannelCount(Locals + 1);
    rec.setLocalChannelCount(Locals);
    rec.setNetworkChannelCount(1);
    rec.setNetworkFlag(1);
    rec.setNetAbilityWord(0, 0x10010);
    for (bool isMain : {true, false}) {
        const Choices& list = isMain ? main : sub;
        rec.setNetChoiceCount(isMain, 0, list.size());
        for (int k = 0; k < list.size(); ++k)
            rec.setNetChoice(isMain, 0, k, list.at(k));
        rec.setNetWidth(isMain, 0, isMain ? 1920 : 704);
        rec.setNetHeight(isMain, 0, isMain ? 1080 : 576);
        rec.setNetFrameRate(isMain, 0, isMain ? 25 : 15);
    }
    return rec;
}

const Choices MainChoices = {{H264, 1920, 1080, 25, 8192}, {H264, 1280, 720, 20, 4096}, {H265, 1920, 1080, 25, 6144}};
const Choices SubChoices = {{H264, 704, 576, 20, 1024}};

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QByteArray bytes(const EncodeRecord& rec)
{
    return QByteArray(reinterpret_cast<const char*>(rec.data()), rec.size());
}

// The boxes of both columns, the fixed lists filled as the page fills them.
struct Columns {
    QWidget parent;
    EncodeRecord record;
    EncodeNetChannel::Limits limits;
    EncodeNetChannel::Widgets w;
    std::unique_ptr<EncodeNetChannel> net;

    explicit Columns(const EncodeRecord& rec) : record(rec)
    {
        for (QComboBox** box : {&w.stream, &w.compression, &w.resolution, &w.subResolution, &w.fps, &w.subFps,
                                &w.rateControl, &w.subRateControl, &w.quality, &w.subQuality, &w.bitRate,
                                &w.subBitRate})
            *box = new QComboBox(&parent);
        w.audio = new QCheckBox(&parent);
        w.subAudio = new QCheckBox(&parent);
        w.custom = new QLineEdit(&parent);
        w.subCustom = new QLineEdit(&parent);
        for (QComboBox* box : {w.rateControl, w.subRateControl}) {
            box->addItem("CBR", 0);
            box->addItem("VBR", 1);
        }
        for (QComboBox* box : {w.quality, w.subQuality})
            for (int i = 0; i < EncodeTables::QualityItems; ++i)
                box->addItem(EncodeTables::QualityText(i), EncodeTables::QualityData(i));
        net = std::make_unique<EncodeNetChannel>(record, w, limits);
    }

    QList<QWidget*> streamWidgets() const
    {
        return {w.stream, w.compression, w.resolution, w.subResolution, w.fps, w.subFps, w.rateControl,
                w.subRateControl, w.quality, w.subQuality, w.bitRate, w.subBitRate, w.custom, w.subCustom};
    }
};

} // namespace

class EncodeNetChannelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The camera's pairs are offered; without usable pairs only what it stores is, and the
    // limits fall back to 30 frames and 16384 kbit/s unless a pair has the stored size.
    void choicesOrTheStoredStreamAreOffered_data()
    {
        QTest::addColumn<Choices>("choices");
        QTest::addColumn<bool>("noChoices");
        QTest::addColumn<int>("storedWidth");
        QTest::addColumn<QStringList>("compressions");
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<int>("maxFps");
        QTest::addColumn<int>("maxBitRate");
        QTest::newRow("pairs") << MainChoices << false << 1920 << QStringList{"H264", "H265"}
                               << QStringList{"1080p", "720p"} << 25 << 8192;
        QTest::newRow("size not among the pairs") << MainChoices << false << 1000 << QStringList{"H264", "H265"}
                                                  << QStringList{"1080p", "720p"} << 30 << 16384;
        QTest::newRow("no-choices flag") << MainChoices << true << 1280 << QStringList{"H264"} << QStringList{"720p"}
                                         << 20 << 4096;
        QTest::newRow("no pairs") << Choices() << false << 1920 << QStringList{"H264"} << QStringList{"1080p"} << 30
                                  << 16384;
    }
    void choicesOrTheStoredStreamAreOffered()
    {
        QFETCH(Choices, choices);
        QFETCH(bool, noChoices);
        QFETCH(int, storedWidth);
        QFETCH(QStringList, compressions);
        QFETCH(QStringList, sizes);
        QFETCH(int, maxFps);
        QFETCH(int, maxBitRate);
        EncodeRecord rec = cameraRecord(choices, SubChoices);
        rec.setNetNoChoices(true, 0, noChoices);
        rec.setNetWidth(true, 0, storedWidth);
        rec.setNetHeight(true, 0, storedWidth == 1280 ? 720 : 1080);
        rec.setNetFrameRate(true, 0, 20); // within every row's maximum: saved as stored
        Columns c(rec);
        c.net->Show(Camera);
        QCOMPARE(items(c.w.compression), compressions);
        QCOMPARE(items(c.w.resolution), sizes);
        QCOMPARE(c.limits.maxFps, maxFps);
        QCOMPARE(c.limits.maxBitRate, maxBitRate);
        QCOMPARE(c.w.fps->count(), maxFps);
        QCOMPARE(c.limits.compressionName, QString("H264"));
        // The stored size is written back as it came, listed or not.
        c.net->Save(Camera);
        QCOMPARE(bytes(c.record), bytes(rec));
    }

    // The frame-rate box lists 1..the pair's maximum (at most 255); a stored rate above it is
    // shown and saved as the maximum, a stored 0 selects nothing and stays 0.
    void subFrameRateStaysWithinThePair_data()
    {
        QTest::addColumn<int>("pairMaxFps");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("saved");
        QTest::newRow("above the maximum") << 20 << 25 << 20 << "20" << 20;
        QTest::newRow("within") << 20 << 12 << 20 << "12" << 12;
        QTest::newRow("at the maximum") << 20 << 20 << 20 << "20" << 20;
        QTest::newRow("none stored") << 20 << 0 << 20 << "" << 0;
        QTest::newRow("wild maximum") << 100000 << 300 << 255 << "255" << 255;
    }
    void subFrameRateStaysWithinThePair()
    {
        QFETCH(int, pairMaxFps);
        QFETCH(int, stored);
        QFETCH(int, listed);
        QFETCH(QString, shown);
        QFETCH(int, saved);
        EncodeRecord rec = cameraRecord(MainChoices, {{H264, 704, 576, pairMaxFps, 1024}});
        rec.setNetFrameRate(false, 0, stored);
        Columns c(rec);
        c.net->Show(Camera);
        QCOMPARE(c.w.subFps->count(), listed);
        QCOMPARE(c.w.subFps->currentText(), shown);
        c.net->Save(Camera);
        QCOMPARE(c.record.netFrameRate(false, 0), saved);
        QCOMPARE(c.record.netFrameRate(true, 0), 25);
    }

    // The page has one compression box: an unlocked camera takes its choice for both streams.
    // A new size takes the limits of its pair at once and its width and height on saving.
    void editsAreSavedIntoBothBlocks()
    {
        Columns c(cameraRecord(MainChoices, SubChoices));
        c.net->Show(Camera);
        c.w.compression->setCurrentIndex(c.w.compression->findText("H265"));
        c.w.resolution->setCurrentIndex(c.w.resolution->findText("720p"));
        c.net->ResolutionChanged(Camera, true);
        QCOMPARE(c.limits.sizeText, QString("720p"));
        QCOMPARE(c.limits.maxBitRate, 4096);
        QCOMPARE(c.w.bitRate->itemText(c.w.bitRate->count() - 2), QString("4096"));
        c.net->Save(Camera);
        QCOMPARE(c.record.netCompression(true, 0), H265);
        QCOMPARE(c.record.netCompression(false, 0), H265);
        QCOMPARE(c.record.netWidth(true, 0), 1280);
        QCOMPARE(c.record.netHeight(true, 0), 720);
        QCOMPARE(c.record.netWidth(false, 0), 704);
    }

    // A locked stream's box may still change (the page leaves it disabled): the size text
    // follows it, the limits and the bit-rate list stay the camera's, and nothing is saved.
    void lockedStreamKeepsItsLimits()
    {
        EncodeRecord rec = cameraRecord(MainChoices, SubChoices);
        rec.setNetLocked(true, 0, 1);
        Columns c(rec);
        c.net->Show(Camera);
        const QStringList rates = items(c.w.bitRate);
        c.w.resolution->setCurrentIndex(c.w.resolution->findText("720p"));
        c.net->ResolutionChanged(Camera, true);
        QCOMPARE(c.limits.sizeText, QString("720p"));
        QCOMPARE(c.limits.maxBitRate, 8192);
        QCOMPARE(items(c.w.bitRate), rates);
        c.net->Save(Camera);
        QCOMPARE(bytes(c.record), bytes(rec));
    }

    // A local channel is not the network half's; a camera past the 32 network blocks has
    // nothing to show or save.
    void channelsWithoutANetworkBlock_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("local channel") << 1 << false;
        QTest::newRow("network index 32") << Locals + 32 << true;
    }
    void channelsWithoutANetworkBlock()
    {
        QFETCH(int, channel);
        QFETCH(bool, disabled);
        EncodeRecord rec = cameraRecord(MainChoices, SubChoices);
        rec.setChannelCount(Locals + 40);
        Columns c(rec);
        c.w.resolution->addItem("D1");
        c.w.fps->addItem("25");
        c.w.fps->setCurrentIndex(0);
        c.limits.sizeText = "D1";
        c.net->Show(channel);
        for (QWidget* w : c.streamWidgets())
            QCOMPARE(w->isEnabled(), !disabled);
        QCOMPARE(c.w.resolution->count(), disabled ? 0 : 1);
        QCOMPARE(c.w.fps->count(), disabled ? 0 : 1);
        c.net->ResolutionChanged(channel, true);
        QCOMPARE(c.limits.sizeText, QString("D1"));
        c.net->Save(channel);
        QCOMPARE(bytes(c.record), bytes(rec));
    }
};

QTEST_MAIN(EncodeNetChannelTest)
#include "tst_encodenetchannel.moc"
