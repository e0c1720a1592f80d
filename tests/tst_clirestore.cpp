// A backup restores exactly: whatever byte a recorder holds in a stream's flags and coded
// fields, its export compares equal to it, and applying the export to a recorder changed
// since puts back the very same bytes. On every profile the simulator has.
#include "cli/ApplyPlan.h"
#include "cli/EncodeSettings.h"
#include "cli/RecordSet.h"
#include "cli/SettingsDocument.h"
#include "client/DeviceClient.h"
#include "records/EncodeRecord.h"
#include "support/CliHarness.h"
#include "support/SimSession.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using Page = PageKind;

namespace {

const QList<Page> Writable = {Page::TcpIp, Page::Encode, Page::RecordPlan};
// Each login takes seconds under the sanitizers; a row of this many values keeps within a
// test function's time there.
constexpr int ValuesPerRow = 32;

// The streams a document shows: the local ones and the network ones that may be set.
struct Streams {
    QVector<QPair<int, bool>> local;     // channel index, main
    QVector<QPair<int, bool>> network;   // network index, main
};

Streams streamsOf(const QByteArray& encode)
{
    Streams s;
    const EncodeRecord r(encode.constData(), encode.size());
    const QJsonObject channels = EncodeSettings::decode(encode).value("channels").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const int c = it.key().toInt() - 1;
        const QJsonObject ch = it.value().toObject();
        for (const bool main : {true, false}) {
            const QString key = main ? "main" : "sub";
            if (!ch.contains(key))
                continue;
            if (ch.value(key).toObject().contains("on"))
                s.local.append({c, main});
            else
                s.network.append({c - r.localChannelCount(), main});
        }
    }
    return s;
}

// Every flag and coded field of every stream the document shows: value(network, stream,
// field) gives the byte (or the 32-bit value of a network field) of each, streams counted
// from 0 among the local and among the network ones.
using Values = std::function<int(bool network, int stream, int field)>;

QByteArray filled(const QByteArray& encode, const Values& value, bool codedToo = true)
{
    EncodeRecord r(encode.constData(), encode.size());
    const Streams s = streamsOf(encode);
    for (int i = 0; i < s.local.size(); ++i) {
        const int ch = s.local.at(i).first;
        const int stream = EncodeRecord::streamOf(s.local.at(i).second);
        r.setStreamOn(ch, stream, uint8_t(value(false, i, 0)));
        r.setAudio(ch, stream, uint8_t(value(false, i, 1)));
        if (!codedToo)
            continue;
        r.setRateControl(ch, stream, uint8_t(value(false, i, 2)));
        r.setResolution(ch, stream, uint8_t(value(false, i, 3)));
        r.setQuality(ch, stream, uint8_t(value(false, i, 4)));
        r.setCompression(ch, stream, uint8_t(value(false, i, 5)));
    }
    for (int i = 0; codedToo && i < s.network.size(); ++i) {
        const bool main = s.network.at(i).second;
        const int index = s.network.at(i).first;
        r.setNetRateControl(main, index, value(true, i, 0));
        r.setNetQuality(main, index, value(true, i, 1));
        r.setNetCompression(main, index, value(true, i, 2));
    }
    return QByteArray(reinterpret_cast<const char*>(r.data()), r.size());
}

} // namespace

class CliRestoreTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SimSession> m_session;

    void startSim(const QString& profile)
    {
        m_session = std::make_unique<SimSession>();
        QString error;
        QVERIFY2(m_session->start(profile, &error), qPrintable(error));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        m_session.reset();
        CliHarness::releaseAll();
    }


    // The whole way through the document, for every value a flag or coded field can hold:
    // the export of a recorder plans no write to that same recorder, and restores it onto
    // one whose fields have changed since, byte for byte.
    void everyByteValueRestores_data() { CliHarness::profileRows(); }
    void everyByteValueRestores()
    {
        QFETCH(QString, profile);
        startSim(profile);
        QString error;
        const CliHarness h(*m_session);
        RecordSet base;
        for (Page p : PageRegistry::kinds())
            base[p] = h.read(p);
        for (Page p : PageRegistry::kinds())
            QVERIFY(base.has(p));
        const Streams streams = streamsOf(base[Page::Encode]);
        QVERIFY(!streams.local.isEmpty());
        if (profile == "hybrid")
            QVERIFY(!streams.network.isEmpty());

        // Each round gives the streams of a kind consecutive values, so that over the rounds
        // every field of every kind holds each of 0..255 somewhere.
        const int local = streams.local.size();
        const int network = streams.network.isEmpty() ? local : streams.network.size();
        const int rounds = (256 + qMin(local, network) - 1) / qMin(local, network);
        for (int round = 0; round < rounds; ++round) {
            const auto value = [&](int shift) {
                return [=](bool net, int stream, int) { return (round * (net ? network : local) + stream + shift) % 256; };
            };
            RecordSet held = base;
            held[Page::Encode] = filled(base[Page::Encode], value(0));
            SettingsDocument doc;
            QVERIFY2(SettingsDocument::parse(SettingsDocument::fromRecorder(held, "127.0.0.1", 8000).toJson(), &doc, &error),
                     qPrintable(QString("round %1: %2").arg(round).arg(error)));
            QVector<ApplyPlan::PageChange> plan;
            QVERIFY2(ApplyPlan::build(held, doc, Writable, &plan, &error), qPrintable(error));
            for (const ApplyPlan::PageChange& p : plan) {
                QVERIFY2(p.changes.isEmpty(), qPrintable(QString("round %1: %2").arg(round).arg(p.changes.value(0).field)));
                QCOMPARE(p.bytes, 0);
            }
            RecordSet changed = held;
            changed[Page::Encode] = filled(base[Page::Encode], value(1));
            QVERIFY2(ApplyPlan::build(changed, doc, Writable, &plan, &error), qPrintable(error));
            for (const ApplyPlan::PageChange& p : plan)
                if (p.page == Page::Encode)
                    QVERIFY2(p.target == held[Page::Encode], qPrintable(QString("round %1: %2 byte(s) differ").arg(round).arg(
                                                                 ApplyPlan::differingBytes(p.target, held[Page::Encode]))));
        }
    }

    // The recorder itself holding flag bytes other than 0 and 1 (it takes any): export and
    // diff agree, and export, change, apply gives back the very same record. Every value
    // 0..255 is held by some flag in some round; the rows share the values out.
    void recorderFlagsRoundTrip_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("from");   // the values from .. from + ValuesPerRow - 1
        for (const char* profile : {"local8", "hybrid", "channel-mode"})
            for (int from = 0; from < 256; from += ValuesPerRow)
                QTest::newRow(qPrintable(QString("%1, %2..%3").arg(profile).arg(from).arg(from + ValuesPerRow - 1)))
                    << QString(profile) << from;
    }
    void recorderFlagsRoundTrip()
    {
        QFETCH(QString, profile);
        QFETCH(int, from);
#if defined(__SANITIZE_ADDRESS__)
        // Their concern, memory, is met by every value alike; each value by itself is checked
        // through the document above.
        if (from != 0)
            QSKIP("under the sanitizers the first row of each profile stands for all");
#endif
        startSim(profile);
        const CliHarness h(*m_session);
        const QByteArray base = h.read(Page::Encode);
        QVERIFY(!base.isEmpty());
        const int flagCount = 2 * streamsOf(base).local.size();
        QVERIFY(flagCount > 0);
        const QString file = m_dir.filePath(profile + "-flags.json");
        for (int first = from; first < from + ValuesPerRow; first += flagCount) {
            const QByteArray held =
                filled(base, [first](bool, int stream, int field) { return (first + 2 * stream + field) % 256; }, false);
            QVERIFY(h.write(Page::Encode, held));
            CliHarness::Run r = h.cli({"export", "--out", file});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            r = h.cli({"diff", file});
            QVERIFY2(r.exit == 0 && r.out == "no differences\n", qPrintable(QString("from %1: %2").arg(first).arg(r.out + r.err)));

            QVERIFY(h.write(Page::Encode, filled(base, [](bool, int, int) { return 1; }, false)));
            r = h.cli({"apply", file});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            QVERIFY2(h.read(Page::Encode) == held, qPrintable(QString("from %1").arg(first)));
        }
    }
};

QTEST_GUILESS_MAIN(CliRestoreTest)
#include "tst_clirestore.moc"
