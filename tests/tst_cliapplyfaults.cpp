// The connection lost in the middle of an apply, at every point of the exchange: after any
// answer of the recorder (its own fault), and between a write's arrival and its answer (a
// relay that loses the answer). Whatever the point, the tool reports no write that did not
// happen and misses none that did; where it cannot know, it says "unknown".
#include "cli/RecordSet.h"
#include "client/DeviceClient.h"
#include "recorder-sim/RecorderSim.h"
#include "support/CliHarness.h"
#include "support/LossyLink.h"
#include "support/SimSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using Page = PageKind;

namespace {

const QList<Page> Pages = {Page::Encode, Page::RecordPlan, Page::TcpIp};
constexpr int PointStep = 3;

// One field of each page, each unlike what the profiles hold.
QByteArray changeOfEachPage()
{
    const QJsonObject settings{
        {"encode", QJsonObject{{"channels", QJsonObject{{"1", QJsonObject{{"main", QJsonObject{{"bitRate", 1000}}}}}}}}},
        {"recordplan", QJsonObject{{"channels", QJsonObject{{"1", QJsonObject{{"sun", QJsonArray()}}}}}}},
        {"tcpip", QJsonObject{{"dns", QJsonObject{{"alternate", "1.2.3.4"}}}}}};
    return QJsonDocument(QJsonObject{{"format", "orvconfig-settings"}, {"formatVersion", 1}, {"settings", settings}}).toJson();
}

// What one run of apply said and what the recorder holds after it.
struct Seen {
    QString outcomes;   // "encode written, recordplan unknown, ..." for the failure message
    int unknownButWritten = 0;
    int unknown = 0;
};

} // namespace

class CliApplyFaultsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SimSession> m_session;
    QVector<QByteArray> m_before;   // the records of Pages as the profile has them
    QString m_file;   // a change of each page
    QMap<QString, int> m_unknown;   // "unknown" outcomes seen per profile, over the rows

    void startSim(const QString& profile)
    {
        m_session = std::make_unique<SimSession>();
        QString error;
        QVERIFY2(m_session->start(profile, &error), qPrintable(error));
        m_before = CliHarness(*m_session).read(Pages);
        for (const QByteArray& record : qAsConst(m_before))
            QVERIFY(!record.isEmpty());
        m_file = m_dir.filePath("change.json");
        QVERIFY(CliHarness::writeFile(m_file, changeOfEachPage()));
    }

    // Checks each page's reported outcome against the recorder's record.
    void checkTruth(const CliHarness::Run& r, Seen* seen)
    {
        m_session->recorder().setFaults(sim::SimFaults());
        const CliHarness h(*m_session);
        const QJsonObject result = r.json();
        QVERIFY2(!result.isEmpty(), qPrintable(r.out + r.err));
        QMap<QString, QString> outcome;
        for (const QJsonValue& v : result.value("pages").toArray())
            outcome.insert(v.toObject().value("page").toString(), v.toObject().value("outcome").toString());
        seen->outcomes = QString("exit %1:").arg(r.exit);
        const QVector<QByteArray> after = h.read(Pages);
        for (int i = 0; i < Pages.size(); ++i) {
            const QString name = PageRegistry::name(Pages.at(i));
            const QByteArray& now = after.at(i);
            QVERIFY(!now.isEmpty());
            const bool changed = now != m_before.at(i);
            const QString said = outcome.value(name, "none");   // none: the run ended before the pages
            seen->outcomes += QString(" %1 %2 (%3)").arg(name, said, changed ? "changed" : "as before");
            static const QStringList happened{"written", "adapted", "written, not read back", "partly written"};
            static const QStringList didNot{"not written", "not attempted", "unchanged", "none"};
            if (happened.contains(said))
                QVERIFY2(changed, qPrintable("reported a write that did not happen: " + seen->outcomes));
            else if (didNot.contains(said))
                QVERIFY2(!changed, qPrintable("missed a write that happened: " + seen->outcomes));
            else
                QVERIFY2(said == "unknown", qPrintable("outcome not known to the test: " + seen->outcomes));
            if (said == "unknown") {
                ++seen->unknown;
                seen->unknownButWritten += changed;
            }
        }
        QVERIFY(h.writeChanged(Pages, m_before, after));
        // A run that did all it set out to has every page written.
        if (r.exit == 0)
            for (Page p : Pages)
                QVERIFY2(outcome.value(PageRegistry::name(p)) == "written", qPrintable(seen->outcomes));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        m_session.reset();
        CliHarness::releaseAll();
    }


    // The recorder closes the connection once it has given n answers, for every n from the
    // first read to past the last read-back; the rows share the points out (every third n),
    // each going on until an apply gets through.
    void connectionClosedAfterEveryAnswer_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("first");
        for (const char* profile : {"local8", "hybrid"})
            for (int first = 0; first < PointStep; ++first)
                QTest::newRow(qPrintable(QString("%1, %2 + %3k").arg(profile).arg(first).arg(PointStep))) << QString(profile) << first;
    }
    void connectionClosedAfterEveryAnswer()
    {
        QFETCH(QString, profile);
        QFETCH(int, first);
#if defined(__SANITIZE_ADDRESS__)
        // Each apply takes many seconds under the sanitizers; their concern, memory, is met by
        // every point alike, so there the first row's points stand for all.
        if (first != 0)
            QSKIP("under the sanitizers the first row's points stand for all");
#endif
        startSim(profile);
        const CliHarness h(*m_session);
        bool completed = false;
        constexpr int MostAnswers = 400;   // far above any apply's exchange
        for (int n = first; n < MostAnswers && !completed; n += PointStep) {
            sim::SimFaults faults;
            faults.dropAfter = n;
            m_session->recorder().setFaults(faults);
            const CliHarness::Run r = h.cli({"apply", m_file, "--json"});
            Seen seen;
            checkTruth(r, &seen);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QString("closed after %1 answer(s)").arg(n)));
            m_unknown[profile] += seen.unknown;
            completed = r.exit == 0;
        }
        QVERIFY2(completed, "no run got through: the exchange is longer than the test thinks");
        // Some points fall between a write and its read-back, where only "unknown" is true.
        if (first == PointStep - 1)
            QVERIFY(m_unknown.value(profile) > 0);

    }

    // The write arrives and is carried out, its answer is lost: the tool cannot know, and
    // says so, for each write of the apply in turn.
    void answerToAWriteLost_data() { CliHarness::profileRows({"local8", "hybrid"}); }
    void answerToAWriteLost()
    {
        QFETCH(QString, profile);
        startSim(profile);
        int cuts = 0;
        int unknownButWritten = 0;
        for (int k = 1;; ++k) {
            LossyLink link(m_session->port(), k);
            QVERIFY(link.start());
            CliHarness h(*m_session);
            h.setToolPort(link.port());
            const CliHarness::Run r = h.cli({"apply", m_file, "--json"});
            Seen seen;
            checkTruth(r, &seen);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QString("answer to write %1 lost").arg(k)));
            if (!link.didCut()) {
                QCOMPARE(r.exit, 0);   // past the last write: nothing lost
                break;
            }
            ++cuts;
            QVERIFY2(seen.unknown == 1, qPrintable(seen.outcomes));
            unknownButWritten += seen.unknownButWritten;
            QVERIFY(k < 50);
        }
        // Encode, record plan and the two blocks of TCP/IP at least.
        QVERIFY2(cuts >= 4, qPrintable(QString::number(cuts)));
        QVERIFY(unknownButWritten > 0);
    }
};

QTEST_GUILESS_MAIN(CliApplyFaultsTest)
#include "tst_cliapplyfaults.moc"
