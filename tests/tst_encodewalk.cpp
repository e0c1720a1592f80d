// A seeded random walk over the encode page against the recorder simulator, on every shipped
// profile: channels, every enabled box, typed custom rates, Refresh and Save in any order. A
// typed rate the stream cannot take is refused by the page and then replaced as the box says;
// every Save must be taken by the recorder, which must then hold exactly the blocks the page sent.
// A failure names its seed; ORV_ENCODE_WALK_SEED=N walks that seed again.
#include "console/OrvConsole.h"
#include "pages/OrvDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/EncodeRecord.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;

// Steps within one profile row share one session, so each step acts on whatever page and recorder
// state the earlier ones left.
constexpr int Steps = 500;
constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;

// The boxes a user can pick from, besides the channel box.
const char* const Boxes[] = {"compressionBox", "resolutionBox",     "subResolutionBox", "fpsBox",
                             "subFpsBox",      "rateControlBox",    "subRateControlBox", "qualityBox",
                             "subQualityBox",  "bitRateBox",        "subBitRateBox"};

// The simulator says why it refused a write in its debug output; the walk names it.
QMutex refusalLock;
// Keeps the latest refusal until another replaces it. The lock is needed because a message handler
// runs in whichever thread logs.
QString lastRefusal;
// The handler that was installed before the walk's own. Messages are forwarded to it so that they
// still reach the test output.
QtMessageHandler passOn = nullptr;
void noteRefusals(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("recorder-sim: refused"))) {
        const QMutexLocker locker(&refusalLock);
        lastRefusal = text;
    }
    if (passOn)
        passOn(type, context, text);
}

// An unset, empty or non-numeric variable leaves ok false and a random seed is drawn; 0 is a valid
// fixed seed.
quint32 walkSeed()
{
    bool ok = false;
    const quint32 fixed = qEnvironmentVariable("ORV_ENCODE_WALK_SEED").toUInt(&ok);
    return ok ? fixed : QRandomGenerator::global()->generate();
}

// Where two blocks first differ, as a field of the settings: enough to find the step's fault.
QString firstDifference(const QByteArray& sent, const QByteArray& stored, bool local)
{
    // Must come first: the loop below indexes both blocks by the size of the sent one.
    if (sent.size() != stored.size())
        return QStringLiteral("sizes %1 and %2").arg(sent.size()).arg(stored.size());
    int at = 0;
    while (at < sent.size() && sent.at(at) == stored.at(at))
        ++at;
    // Equal blocks give an empty string, which the callers take as "no difference".
    if (at == sent.size())
        return QString();
    // The casts print each byte as a number from 0 to 255, not as a character or a negative value.
    const QString values = QStringLiteral(" (sent %1, stored %2)").arg(quint8(sent.at(at))).arg(quint8(stored.at(at)));
    // The local block is a row of equal records, so the quotient is the channel and the remainder
    // the byte in it. A difference 5 bytes into the third record reads "local channel 2, byte 5":
    // it counts from 0, while the log's channel steps count from 1.
    if (local)
        return QStringLiteral("local channel %1, byte %2").arg(at / E::LocalChannelSize).arg(at % E::LocalChannelSize) +
               values;
    return QStringLiteral("network byte %1").arg(at) + values;
}

// Drives one page through random steps. step() draws an action and the pick functions change the
// page. save() first gets refused rates replaced, then sends the page's record and compares it
// with the simulator's model. All choices come from m_rng, so the same seed on the same profile
// repeats the walk as long as the page offers the same boxes and items.
class Walk
{
public:
    Walk(SimSession& session, quint32 seed) : m_session(session), m_seed(seed), m_rng(seed) {}

    // Where the walk is, for a failure message: the seed, the step and the last steps taken.
    QString where() const
    {
        // One arg call fills both %1 places. The log goes in last because its item texts are free
        // text, and a later arg would replace any place marker in them.
        return QStringLiteral("seed %1 (ORV_ENCODE_WALK_SEED=%1 walks it again), step %2; last steps: %3")
            .arg(m_seed)
            .arg(m_step)
            .arg(m_log.join(QStringLiteral("; ")));
    }

    OrvDlg* page() const { return m_session.console()->currentPage(); }
    // Looks the box up by object name on each call. The callers use the result unchecked, so the
    // names here and in Boxes must match the page's.
    QComboBox* box(const char* name) const { return page()->findChild<QComboBox*>(QString::fromLatin1(name)); }
    QLineEdit* edit(const char* name) const { return page()->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    // Delivers posted events, such as queued slot calls, without entering an event loop, so that
    // the next step sees the page after it has reacted.
    static void settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::sendPostedEvents();
    }

    // One step of the walk; false with *why when the recorder refused or stored otherwise.
    bool step(int n, QString* why)
    {
        m_step = n;
        // The limits are cumulative over 0 to 99: 12 in 100 steps pick a channel, 58 an item, 15
        // type a rate, 12 save and 3 refresh. A roll of 69 still picks an item, 70 types a rate.
        const int roll = m_rng.bounded(100);
        if (roll < 12)
            return pickChannel();
        if (roll < 70)
            return pickItem();
        if (roll < 85)
            return typeCustomRate();
        if (roll < 97)
            return save(why);
        return refresh(why);
    }

    // The copy in sent is the expected result, so nothing may change the page between GetConfig
    // and save_config.
    bool save(QString* why)
    {
        note(QStringLiteral("Save"));
        if (!answerRefusals(why))
            return false;
        QByteArray sent(E::Size, '\0');
        if (page()->GetConfig(sent.data(), sent.size()) != 1) {
            *why = QStringLiteral("the page gave no record");
            return false;
        }
        // The answer is armed before the save starts, because a modal box holds up the code that
        // opens it.
        ModalAnswer::reset();
        ModalAnswer::setTimeout(LoadTimeoutMs);
        ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
        if (!QMetaObject::invokeMethod(m_session.console(), "save_config") || !m_session.waitLoaded()) {
            *why = QStringLiteral("the save did not finish");
            return false;
        }
        // Any box shown during the save counts as a refusal. Its text is fetched before the reset.
        const bool refused = ModalAnswer::shownCount() != 0;
        const QString message = refused ? ModalAnswer::lastShown().text : QString();
        ModalAnswer::reset();
        if (refused) {
            const QMutexLocker locker(&refusalLock);
            *why = QStringLiteral("the recorder refused the save: \"%1\" (%2)").arg(message, lastRefusal);
            return false;
        }
        const EncodeRecord rec(sent.constData(), sent.size());
        // A hybrid recorder, with local channels and the network flag set, goes through both
        // comparisons. The local one is left out only when the flag is set and there are no local
        // channels.
        if (rec.localChannelCount() > 0 || !rec.networkFlag()) {
            QByteArray stored;
            m_session.model().getConfig(B::CmdLocalEncode, -1, &stored);
            const QString d = firstDifference(sent.mid(E::LocalChannels, E::LocalChannelsSize), stored, true);
            if (!d.isEmpty()) {
                *why = QStringLiteral("the recorder holds other local settings than sent: ") + d;
                return false;
            }
        }
        if (rec.networkFlag()) {
            for (int stream : {0, 1}) {
                QByteArray stored;
                m_session.model().netEncodeConfig(stream, &stored);
                // Stream 0 is compared with the main block of the record and stream 1 with the sub
                // block.
                const int at = stream == 0 ? E::NetConfigMain : E::NetConfigSub;
                const QString d = firstDifference(sent.mid(at, E::NetConfigSize), stored, false);
                if (!d.isEmpty()) {
                    *why = QStringLiteral("the recorder holds other camera settings (stream %1) than sent: ").arg(stream) + d;
                    return false;
                }
            }
        }
        return true;
    }

private:
    // A typed rate the stream cannot take is refused at Save with a box naming the field and
    // its range, on the channel concerned: the user then takes a rate from the list, or the
    // lowest the box names where the list offers none.
    bool answerRefusals(QString* why)
    {
        // Each pass answers one refusal. The limit of 128 passes turns a page that never stops
        // refusing into a failure.
        for (int tries = 0; tries < 2 * 64; ++tries) {
            QByteArray probe(E::Size, '\0');
            // Tries the page without expecting a box; only when this fails is GetConfig called,
            // for the sake of its message.
            if (page()->collectQuietly(probe.data(), probe.size()) == 1)
                return true;
            ModalAnswer::reset();
            ModalAnswer::setTimeout(LoadTimeoutMs);
            ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
            page()->GetConfig(probe.data(), probe.size());
            // No box, or more than one, leaves the text empty; the match below then fails and ends
            // the walk.
            const QString text = ModalAnswer::shownCount() == 1 ? ModalAnswer::lastShown().text : QString();
            ModalAnswer::reset();
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^Bit Rate\\(Kb/S\\), (main|sub) stream: enter a number from (\\d+) to (\\d+)$"))
                    .match(text);
            if (!m.hasMatch()) {
                *why = QStringLiteral("the page refused to save: \"%1\"").arg(text);
                return false;
            }
            const bool main = m.captured(1) == QLatin1String("main");
            note(QStringLiteral("refused %1 rate, from %2 to %3").arg(m.captured(1), m.captured(2), m.captured(3)));
            QComboBox* rates = box(main ? "bitRateBox" : "subBitRateBox");
            // The last item is the custom entry, so a count above 1 means that index 0 is a listed
            // rate. With only the custom entry left, the lowest allowed number is typed.
            if (rates->count() > 1) {
                rates->setCurrentIndex(0);
            } else {
                QLineEdit* custom = edit(main ? "customEdit" : "subCustomEdit");
                custom->selectAll();
                QTest::keyClick(custom, Qt::Key_Delete);
                QTest::keyClicks(custom, m.captured(2));
            }
            settle();
        }
        *why = QStringLiteral("the page kept refusing to save");
        return false;
    }

    // Keeps the last 12 entries for where(). One step can add several: a Save adds one more for
    // each refused rate.
    void note(const QString& what)
    {
        m_log << QStringLiteral("%1 %2").arg(m_step).arg(what);
        while (m_log.size() > 12)
            m_log.removeFirst();
    }

    bool pickChannel()
    {
        QComboBox* channels = box("channelBox");
        if (channels->count() == 0)
            return true;
        const int ch = m_rng.bounded(channels->count());
        note(QStringLiteral("channel %1").arg(ch + 1));
        channels->setCurrentIndex(ch);
        settle();
        return true;
    }

    bool pickItem()
    {
        // Gathered anew at each step, because an earlier pick can enable or disable other boxes.
        // isVisibleTo ignores whether the window itself is on screen.
        QList<QComboBox*> open;
        for (const char* name : Boxes) {
            QComboBox* b = box(name);
            if (b->isEnabled() && b->isVisibleTo(page()) && b->count() > 0)
                open << b;
        }
        if (open.isEmpty())
            return true;
        // The box is drawn first and its item second, so a long list is no likelier to be chosen
        // than a short one.
        QComboBox* b = open.at(m_rng.bounded(open.size()));
        const int index = m_rng.bounded(b->count());
        note(QStringLiteral("%1 \"%2\"").arg(b->objectName(), b->itemText(index)));
        b->setCurrentIndex(index);
        settle();
        return true;
    }

    bool typeCustomRate()
    {
        const bool main = m_rng.bounded(2) == 0;
        QComboBox* rates = box(main ? "bitRateBox" : "subBitRateBox");
        QLineEdit* custom = edit(main ? "customEdit" : "subCustomEdit");
        if (!rates->isEnabled() || rates->count() == 0)
            return true;
        // Selects the custom entry, which is what opens the edit field; if the field stays
        // disabled there is nothing to type into.
        rates->setCurrentIndex(rates->count() - 1);
        settle();
        if (!custom->isEnabled())
            return true;
        // Numbers of every size, and keys that are not digits.
        static const char* const odd[] = {"", "0", "-5", "12a", "99999"};
        // One time in four an entry of the odd list, otherwise a number from 1 to 19999, as the
        // upper bound is excluded.
        const QString text = m_rng.bounded(4) == 0 ? QString::fromLatin1(odd[m_rng.bounded(5)])
                                                   : QString::number(m_rng.bounded(1, 20000));
        note(QStringLiteral("%1 Custom \"%2\"").arg(rates->objectName(), text));
        // Real key events pass through the field's own input handling, which setText would bypass.
        // An empty text leaves the field cleared.
        custom->selectAll();
        QTest::keyClick(custom, Qt::Key_Delete);
        QTest::keyClicks(custom, text);
        settle();
        return true;
    }

    bool refresh(QString* why)
    {
        note(QStringLiteral("Refresh"));
        if (!QMetaObject::invokeMethod(m_session.console(), "get_config") || !m_session.waitLoaded()) {
            *why = QStringLiteral("the refresh did not finish");
            return false;
        }
        settle();
        return true;
    }

    // Not owned; the session must outlive the walk.
    SimSession& m_session;
    const quint32 m_seed;
    // Every random choice has to be drawn from here, or a printed seed would no longer repeat the
    // walk.
    QRandomGenerator m_rng;
    int m_step = 0;
    QStringList m_log;
};

} // namespace

class EncodeWalkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        passOn = qInstallMessageHandler(noteRefusals);
    }
    void cleanupTestCase()
    {
        // A null passOn is fine here: Qt then goes back to its default handler.
        qInstallMessageHandler(passOn);
    }
    void init()
    {
        // Runs before each row, so an answer still armed by a row that failed midway cannot act in
        // the next one.
        ModalAnswer::reset();
    }

    void everySaveIsTakenAndStoredAsSent_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("hybrid") << "hybrid";
        QTest::newRow("channel-mode") << "channel-mode";
        QTest::newRow("local8") << "local8";
    }
    void everySaveIsTakenAndStoredAsSent()
    {
        QFETCH(QString, profile);
        SimSession session;
        QString error;
        QVERIFY2(session.start(profile, &error), qPrintable(error));
        QVERIFY(session.openPage(QStringLiteral("Encode Config")));
        Walk::settle();

        // Without the variable each profile gets a seed of its own.
        Walk walk(session, walkSeed());
        QString why;
        for (int n = 1; n <= Steps; ++n)
            QVERIFY2(walk.step(n, &why), qPrintable(why + QStringLiteral("; ") + walk.where()));
        // Checks the changes made since the last Save of the walk, which no step has compared yet.
        QVERIFY2(walk.save(&why), qPrintable(why + QStringLiteral("; ") + walk.where()));
    }
};

// The pages are widgets, so this test needs a full application object.
QTEST_MAIN(EncodeWalkTest)
#include "tst_encodewalk.moc"
