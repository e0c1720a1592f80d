// A backup restores exactly: whatever byte a recorder holds in a stream's flags and coded
// fields, its export compares equal to it, and applying the export to a recorder changed
// since puts back the very same bytes. On every profile the simulator has.
#include "cli/ApplyPlan.h"
#include "cli/EncodeSettings.h"
#include "cli/RecordSet.h"
#include "cli/SettingsDocument.h"
#include "client/DeviceClient.h"
#include "pages/encode/EncodeRecord.h"
#include "support/CliHarness.h"
#include "support/SimSession.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using Cli::Page;

namespace {

const QList<Page> Writable = {Page::TcpIp, Page::Encode, Page::RecordPlan};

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

// Every flag and coded field of every stream the document shows, slot by slot: value(slot)
// gives the byte (or the 32-bit value of a network field) for each.
QByteArray filled(const QByteArray& encode, const std::function<int(int)>& value, bool codedToo = true)
{
    EncodeRecord r(encode.constData(), encode.size());
    const Streams s = streamsOf(encode);
    int slot = 0;
    for (const auto& st : s.local) {
        const int stream = EncodeRecord::streamOf(st.second);
        r.setStreamOn(st.first, stream, uint8_t(value(slot++)));
        r.setAudio(st.first, stream, uint8_t(value(slot++)));
        if (!codedToo)
            continue;
        r.setRateControl(st.first, stream, uint8_t(value(slot++)));
        r.setResolution(st.first, stream, uint8_t(value(slot++)));
        r.setQuality(st.first, stream, uint8_t(value(slot++)));
        r.setCompression(st.first, stream, uint8_t(value(slot++)));
    }
    if (codedToo)
        for (const auto& st : s.network) {
            r.setNetRateControl(st.second, st.first, value(slot++));
            r.setNetQuality(st.second, st.first, value(slot++));
            r.setNetCompression(st.second, st.first, value(slot++));
        }
    return QByteArray(reinterpret_cast<const char*>(r.data()), r.size());
}

int flagSlots(const QByteArray& encode)
{
    return 2 * streamsOf(encode).local.size();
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
        for (Page p : Cli::AllPages)
            base[p] = h.read(p);
        for (Page p : Cli::AllPages)
            QVERIFY(base.has(p));
        const Streams streams = streamsOf(base[Page::Encode]);
        QVERIFY(!streams.local.isEmpty());
        if (profile == "hybrid")
            QVERIFY(!streams.network.isEmpty());

        for (int v = 0; v < 256; ++v) {
            RecordSet held = base;
            held[Page::Encode] = filled(base[Page::Encode], [v](int) { return v; });
            SettingsDocument doc;
            QVERIFY2(SettingsDocument::parse(SettingsDocument::fromRecorder(held, "127.0.0.1", 8000).toJson(), &doc, &error),
                     qPrintable(QString("value %1: %2").arg(v).arg(error)));
            QVector<ApplyPlan::PageChange> plan;
            QVERIFY2(ApplyPlan::build(held, doc, Writable, &plan, &error), qPrintable(error));
            for (const ApplyPlan::PageChange& p : plan) {
                QVERIFY2(p.changes.isEmpty(), qPrintable(QString("value %1: %2").arg(v).arg(p.changes.value(0).field)));
                QCOMPARE(p.bytes, 0);
            }
            RecordSet changed = held;
            changed[Page::Encode] = filled(base[Page::Encode], [v](int) { return (v + 1) % 256; });
            QVERIFY2(ApplyPlan::build(changed, doc, Writable, &plan, &error), qPrintable(error));
            for (const ApplyPlan::PageChange& p : plan)
                if (p.page == Page::Encode)
                    QVERIFY2(p.target == held[Page::Encode], qPrintable(QString("value %1: %2 byte(s) differ").arg(v).arg(
                                                                 ApplyPlan::differingBytes(p.target, held[Page::Encode]))));
        }
    }

    // The recorder itself holding flag bytes other than 0 and 1 (it takes any): export and
    // diff agree, and export, change, apply, export gives the same raw records. Every value
    // 0..255 is held by some flag in some round.
    void recorderFlagsRoundTrip_data() { CliHarness::profileRows(); }
    void recorderFlagsRoundTrip()
    {
        QFETCH(QString, profile);
        startSim(profile);
        QString error;
        const CliHarness h(*m_session);
        const QByteArray base = h.read(Page::Encode);
        QVERIFY(!base.isEmpty());
        const int flagCount = flagSlots(base);
        QVERIFY(flagCount > 0);
        const QString file = m_dir.filePath(profile + "-flags.json");
        for (int round = 0; round * flagCount < 256; ++round) {
            const QByteArray held = filled(base, [round, flagCount](int slot) { return (round * flagCount + slot) % 256; }, false);
            QVERIFY(h.write(Page::Encode, held));
            QCOMPARE(h.read(Page::Encode), held);
            CliHarness::Run r = h.cli({"export", "--out", file});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            const QJsonObject first = CliHarness::readJson(file);
            r = h.cli({"diff", file});
            QVERIFY2(r.exit == 0 && r.out == "no differences\n", qPrintable(QString("round %1: %2").arg(round).arg(r.out + r.err)));

            QVERIFY(h.write(Page::Encode, filled(base, [](int) { return 1; }, false)));
            r = h.cli({"apply", file});
            QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
            QVERIFY2(h.read(Page::Encode) == held, qPrintable(QString("round %1").arg(round)));
            const QString again = m_dir.filePath(profile + "-flags-again.json");
            QCOMPARE(h.cli({"export", "--out", again}).exit, 0);
            QCOMPARE(CliHarness::readJson(again).value("raw"), first.value("raw"));
        }
    }
};

QTEST_GUILESS_MAIN(CliRestoreTest)
#include "tst_clirestore.moc"
