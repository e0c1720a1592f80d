// The encode page through the console against the recorder simulator: edits on local and
// network channels saved and read back by a new login, the page's widest choices taken by the
// recorder, a value the recorder refuses; and the simulator's own checks of encode writes.
#include "console/OrvConsole.h"
#include "kvnetsdk/kvnetsdk.h"
#include "pages/OrvDlg.h"
#include "recorder-sim/RecorderSim.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "support/ConsoleDriver.h"
#include "support/ModalAnswer.h"
#include "support/SimSession.h"
#include "widgets/PushButton.h"

#include <QComboBox>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;
namespace RB = RecordBytes;

// All waits of this suite share the session helper's limit, so the answer to an error box and the
// wait for a loaded page give up after the same time.
constexpr int LoadTimeoutMs = SimSession::LoadTimeoutMs;
using ConsoleDriver::loaded;

// Byte offset of a channel's main stream record in the local encode block, where channels lie one
// after another. Channel 0 gives ChMainStream alone, channel 1 adds one LocalChannelSize. Callers
// add an St field offset to reach a value.
int mainStream(int ch) { return ch * E::LocalChannelSize + E::ChMainStream; }
int subStream(int ch) { return ch * E::LocalChannelSize + E::ChSubStreams; }
// The index counts network streams within their own block, not channels on the page: in the hybrid
// profile, page channel 4 is netStream(0).
int netStream(int i) { return E::NeBlocks + i * E::NetStreamSize; }

} // namespace

class EncodeEndToEndTest : public QObject
{
    Q_OBJECT

private:
    // Owns the simulator and the console of one test. The helpers below use it unchecked, so
    // startSim must succeed before any of them is called.
    std::unique_ptr<SimSession> m_session;

    bool startSim(const char* profile)
    {
        m_session = std::make_unique<SimSession>();
        QString error;
        if (!m_session->start(QString::fromLatin1(profile), &error)) {
            qWarning() << error;
            return false;
        }
        return true;
    }

    // Also serves for a second login in the same test once closeConsole has been called. The
    // simulator keeps running in between, so the new page shows what was really stored.
    OrvConsole* openEncodePage()
    {
        OrvConsole* console = m_session->openPage("Encode Config");
        if (console)
            QTest::qWait(0); // the queued display of channel 0
        return console;
    }

    // Asked from the session on each call, so no helper keeps a pointer to a console that a new
    // login has replaced.
    OrvConsole* console() const { return m_session->console(); }

    // Searches the current page only and gives null for an unknown name. Tests that use the result
    // directly rely on the encode page being in front.
    QComboBox* box(const char* name) const
    {
        return console()->currentPage()->findChild<QComboBox*>(QString::fromLatin1(name));
    }
    QLineEdit* edit(const char* name) const
    {
        return console()->currentPage()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // Delivers queued calls without waiting on timers. The passes are repeated so that work which
    // a handler queues in turn is also done before the next step looks at the page.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // The text must match an item exactly. If the box is missing or does not offer the text,
    // nothing changes and the result is false, so QVERIFY around it also checks that the choice is
    // offered.
    bool choose(const char* name, const QString& text)
    {
        QComboBox* b = box(name);
        const int index = b ? b->findText(text) : -1;
        if (index < 0)
            return false;
        b->setCurrentIndex(index);
        settle();
        return true;
    }
    // The last item: the largest resolution, frame rate or bit rate the page offers.
    bool chooseLast(const char* name, int skipFromEnd = 0)
    {
        QComboBox* b = box(name);
        if (!b || b->count() <= skipFromEnd)
            return false;
        // With five items, skipFromEnd 0 picks index 4 and skipFromEnd 1 picks index 3. The check
        // above keeps the index from falling below zero.
        b->setCurrentIndex(b->count() - 1 - skipFromEnd);
        settle();
        return true;
    }
    // At most one of the two loops runs. Each ends only when the box reaches ch, so ch must be an
    // existing item.
    void channel(int ch)
    {
        // By keyboard, as a user steps through the channels.
        QComboBox* channels = box("channelBox");
        while (channels->currentIndex() < ch)
            QTest::keyClick(channels, Qt::Key_Down);
        while (channels->currentIndex() > ch)
            QTest::keyClick(channels, Qt::Key_Up);
        settle();
    }
    // Calls the slot by name and waits for the page to be loaded again. Callers check the count of
    // shown boxes separately, since a refusal shows up there.
    bool save()
    {
        if (!QMetaObject::invokeMethod(console(), "save_config"))
            return false;
        return m_session->waitLoaded();
    }
    // Reads the simulator's model directly, past the console and its cache, so a comparison sees
    // what the recorder holds and not what the page believes. The one block holds all local
    // channels.
    QByteArray recorderLocal()
    {
        QByteArray block;
        m_session->model().getConfig(B::CmdLocalEncode, -1, &block);
        return block;
    }
    QByteArray recorderNet(int stream)
    {
        QByteArray block;
        m_session->model().netEncodeConfig(stream, &block);
        return block;
    }

    int recorderRate(int ch, bool main)
    {
        const QByteArray block = recorderLocal();
        return RB::u16(block.constData(), block.size(), (main ? mainStream(ch) : subStream(ch)) + E::StBitRate);
    }
    int recorderFps(int ch, bool main)
    {
        const QByteArray block = recorderLocal();
        return RB::u8(block.constData(), block.size(), (main ? mainStream(ch) : subStream(ch)) + E::StFrameRate);
    }
    QString outcome()
    {
        auto* label = console()->findChild<QLabel*>("saveOutcome");
        return label && label->isVisible() ? label->text() : QString();
    }
    // Leaves for the version page; true when that asked nothing.
    bool leaveAsksNothing()
    {
        const int asked = ModalAnswer::shownCount();
        ModalAnswer::clickButtonLater("Cancel");
        const bool left = m_session->showPage("Version") && ModalAnswer::shownCount() == asked;
        ModalAnswer::reset();
        return left;
    }

private Q_SLOTS:
    // Runs before every test and every data row. The tests compare the number of shown boxes with
    // fixed counts, so nothing may be left over from the row before.
    void init()
    {
        ModalAnswer::reset();
        ModalAnswer::setTimeout(LoadTimeoutMs); // an error box comes after a worker tick and a poll
    }

    // Qt Test runs this after a failed check too, so a session does not outlive its test. For
    // tests that never started one, the reset does nothing.
    void cleanup()
    {
        m_session.reset();
    }

    // Rates the list cannot show (local8 channel 8's sub stream holds 256 below its range,
    // channel-mode's sub streams 512): shown as stored under "Custom", looking asks nothing,
    // and a Save of channel 1 alone leaves them as the recorder has them.
    void ratesOffTheListAreShownAsStoredAndNeverRewritten_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("ch");
        QTest::newRow("local8") << "local8" << 7;
        QTest::newRow("channel-mode") << "channel-mode" << 1;
    }
    void ratesOffTheListAreShownAsStoredAndNeverRewritten()
    {
        QFETCH(QString, profile);
        QFETCH(int, ch);
        QVERIFY(startSim(qPrintable(profile)));
        QVERIFY(openEncodePage());
        const QByteArray before = recorderLocal();
        const int stored = recorderRate(ch, false);
        channel(ch);
        if (box("subBitRateBox")->findData(stored) < 0) {
            QCOMPARE(box("subBitRateBox")->currentText(), QString("Custom"));
            QCOMPARE(edit("subCustomEdit")->text(), QString::number(stored));
        } else {
            QCOMPARE(box("subBitRateBox")->currentData().toInt(), stored);
        }
        channel(0);
        QVERIFY(leaveAsksNothing());
        QVERIFY(m_session->showPage("Encode Config"));
        settle();
        channel(ch);
        channel(0);
        const int other = box("bitRateBox")->currentIndex() == 0 ? 1 : 0;
        box("bitRateBox")->setCurrentIndex(other);
        settle();
        const int chosen = box("bitRateBox")->currentData().toInt();
        QVERIFY(save());
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QCOMPARE(recorderRate(0, true), chosen);
        QCOMPARE(recorderRate(ch, false), stored);
        // Nothing else of the recorder's changed.
        QByteArray expected = before;
        const QByteArray after = recorderLocal();
        expected.replace(mainStream(0) + E::StBitRate, 2, after.mid(mainStream(0) + E::StBitRate, 2));
        QCOMPARE(after, expected);
        QCOMPARE(outcome(), QString("Saved"));
    }

    // 1080p on channel 1 keeps the frame rate the box shows; after the read-back the page shows
    // what the recorder holds, and a later Save of another setting leaves it so.
    void theFrameRateShownIsTheOneStored()
    {
        QVERIFY(startSim("local8"));
        QVERIFY(openEncodePage());
        QVERIFY(choose("resolutionBox", "1080p(1920*1080)"));
        QVERIFY(save());
        QCOMPARE(ModalAnswer::shownCount(), 0);
        const int held = recorderFps(0, true);
        QCOMPARE(box("fpsBox")->currentData().toInt(), held);
        QVERIFY(choose("qualityBox", "Best") || choose("qualityBox", "Better"));
        QVERIFY(save());
        QCOMPARE(recorderFps(0, true), held);
        QCOMPARE(box("fpsBox")->currentData().toInt(), held);
        QVERIFY(leaveAsksNothing());
    }

    // 1080p on channel 1 (D1 at 25 frames) offers fewer frames: the page lowers the frame rate
    // to the list's top and says so under the boxes before anything is saved; D1 again brings
    // the 25 back. The recorder then holds what the page showed, and the read-back shows it.
    void aNarrowedFrameRateIsSaidBeforeSaving()
    {
        QVERIFY(startSim("local8"));
        QVERIFY(openEncodePage());
        QComboBox* fps = box("fpsBox");
        QCOMPARE(fps->currentData().toInt(), 25);
        auto* note = console()->currentPage()->findChild<QLabel*>("frameRateNote");
        QVERIFY(note);
        QVERIFY(!note->isVisible());
        QVERIFY(choose("resolutionBox", "1080p(1920*1080)"));
        const int top = fps->itemData(fps->count() - 1).toInt();
        QVERIFY2(top > 0 && top < 25, qPrintable(QString::number(top)));
        QCOMPARE(fps->currentText(), QString::number(top));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QString("Frame Rate(FPS), main stream: lowered from 25 to %1, the most 1080p(1920*1080) allows")
                                   .arg(top));
        QCOMPARE(recorderFps(0, true), 25); // nothing is sent before Save

        QVERIFY(choose("resolutionBox", "D1(704*576)"));
        QCOMPARE(fps->currentText(), QString("25"));
        QVERIFY(!note->isVisible());

        QVERIFY(choose("resolutionBox", "1080p(1920*1080)"));
        QVERIFY(note->isVisible());
        QVERIFY(save());
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QCOMPARE(recorderFps(0, true), top);
        QCOMPARE(fps->currentText(), QString::number(top));
        QVERIFY(!note->isVisible());
        QCOMPARE(outcome(), QString("Saved"));
        QVERIFY(leaveAsksNothing());
    }

    // A typed rate outside the stream's range (D1 at 25 frames: 384 .. 2048) counts as an edit
    // and is refused at Save, naming the field and the range; the recorder keeps its rate.
    void aTypedRateOutsideTheRangeIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("just above") << "2049";
        QTest::newRow("well above") << "9999";
        QTest::newRow("below") << "383";
        QTest::newRow("none") << "";
    }
    void aTypedRateOutsideTheRangeIsRefused()
    {
        QFETCH(QString, typed);
        QVERIFY(startSim("local8"));
        QVERIFY(openEncodePage());
        const int stored = recorderRate(0, true);
        QVERIFY(choose("bitRateBox", "Custom"));
        QLineEdit* custom = edit("customEdit");
        custom->clear();
        QTest::keyClicks(custom, typed);
        // Leaving asks; Cancel stays.
        ModalAnswer::clickButtonLater("Cancel");
        QVERIFY(ConsoleDriver::click(console(), "Version"));
        QCOMPARE(ModalAnswer::shownCount(), 1);
        QCOMPARE(ModalAnswer::lastShown().text, QString("The changes on this page have not been saved. Save them now?"));
        ModalAnswer::clickButtonLater("Ok");
        QTest::mouseClick(console()->currentPage()->saveButton(), Qt::LeftButton);
        QCOMPARE(ModalAnswer::shownCount(), 2);
        QCOMPARE(ModalAnswer::lastShown().title, QString("Error"));
        QCOMPARE(ModalAnswer::lastShown().text, QString("Bit Rate(Kb/S), main stream: enter a number from 384 to 2048"));
        QVERIFY(!console()->operationRunning());
        QCOMPARE(recorderRate(0, true), stored);
        // In range, it is stored as typed.
        custom->clear();
        QTest::keyClicks(custom, "2000");
        QVERIFY(save());
        QCOMPARE(ModalAnswer::shownCount(), 2);
        QCOMPARE(recorderRate(0, true), 2000);
    }

    // Save and Refresh keep the channel on screen.
    void theChannelOnScreenStays()
    {
        QVERIFY(startSim("local8"));
        QVERIFY(openEncodePage());
        channel(2);
        QVERIFY(choose("qualityBox", "Best"));
        QVERIFY(save());
        QCOMPARE(box("channelBox")->currentIndex(), 2);
        QCOMPARE(box("qualityBox")->currentText(), QString("Best"));
        QVERIFY(QMetaObject::invokeMethod(console(), "get_config"));
        QVERIFY(m_session->waitLoaded());
        settle();
        QCOMPARE(box("channelBox")->currentIndex(), 2);
    }

    // Edits two local channels and one network channel, then saves once. That single save has to
    // reach three places: the local block, the network main block and the network sub block.
    void hybridEditsReachTheRecorder()
    {
        QVERIFY(startSim("hybrid"));
        QVERIFY(openEncodePage());
        QCOMPARE(box("resolutionBox")->currentText(), QString("720p(1280*720)"));

        QVERIFY(choose("resolutionBox", "D1(704*576)"));
        QVERIFY(choose("bitRateBox", "1536"));
        // Leaves channel 0 with unsaved edits. They must survive the moves to channels 4 and 1
        // until the save.
        channel(4);
        QCOMPARE(box("resolutionBox")->currentText(), QString("1080p"));
        QVERIFY(choose("fpsBox", "20"));
        QVERIFY(choose("subBitRateBox", "Custom"));
        edit("subCustomEdit")->clear();
        // Typed key by key, so the text passes through the field's own input handling, which
        // setText would bypass.
        QTest::keyClicks(edit("subCustomEdit"), "700");
        // Return after typing a rate neither saves nor ends the session.
        QTest::keyClick(edit("subCustomEdit"), Qt::Key_Return);
        settle();
        QVERIFY(console()->isVisible());
        QVERIFY(!console()->sessionEnded());
        QVERIFY(!console()->operationRunning());
        channel(1);
        QVERIFY(choose("qualityBox", "Best"));
        QVERIFY(save());
        QCOMPARE(ModalAnswer::shownCount(), 0);

        const QByteArray local = recorderLocal();
        // Local settings are packed: D1 is stored as 0 in one byte and the bit rate takes two.
        // Network fields are read as four-byte integers.
        QCOMPARE(int(RB::u8(local.constData(), local.size(), mainStream(0) + E::StResolution)), 0);
        QCOMPARE(int(RB::u16(local.constData(), local.size(), mainStream(0) + E::StBitRate)), 1536);
        QCOMPARE(int(RB::u8(local.constData(), local.size(), mainStream(1) + E::StQuality)), 6);
        const QByteArray net = recorderNet(0);
        QCOMPARE(RB::i32(net.constData(), net.size(), netStream(0) + E::NsFrameRate), 20);
        const QByteArray sub = recorderNet(1);
        // A custom rate is stored as the plain number, 700. After the new login the page has to
        // turn it back into "Custom" plus the typed text.
        QCOMPARE(RB::i32(sub.constData(), sub.size(), netStream(0) + E::NsBitRate), 700);

        // A new login reads the saved values from the recorder.
        m_session->closeConsole();
        QVERIFY(openEncodePage());
        QCOMPARE(box("resolutionBox")->currentText(), QString("D1(704*576)"));
        QCOMPARE(box("bitRateBox")->currentText(), QString("1536"));
        channel(1);
        QCOMPARE(box("qualityBox")->currentText(), QString("Best"));
        channel(4);
        QCOMPARE(box("fpsBox")->currentText(), QString("20"));
        QCOMPARE(box("subBitRateBox")->currentText(), QString("Custom"));
        QCOMPARE(edit("subCustomEdit")->text(), QString("700"));
    }

    // Whatever the page offers, the recorder takes: the largest choice of every box of every
    // channel, saved at once.
    void widestChoicesAreTakenByTheRecorder_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("hybrid") << "hybrid";
        QTest::newRow("channel-mode") << "channel-mode";
        QTest::newRow("local8") << "local8";
    }
    void widestChoicesAreTakenByTheRecorder()
    {
        QFETCH(QString, profile);
        QVERIFY(startSim(qPrintable(profile)));
        QVERIFY(openEncodePage());
        // Copies from before the edits. Without them the test would also pass if no choice had
        // taken effect and the save had written nothing new.
        const QByteArray localBefore = recorderLocal();
        const QByteArray netBefore = recorderNet(0);
        QMap<int, QStringList> offered;
        for (int ch = 0; ch < box("channelBox")->count(); ++ch) {
            channel(ch);
            // The list is noted before this channel's own boxes are changed, so it shows what the
            // page offered on arrival.
            for (int i = 0; i < box("resolutionBox")->count(); ++i)
                offered[ch] << box("resolutionBox")->itemText(i);
            // Disabled boxes are passed over, so settings the page does not let the user change
            // keep their values.
            for (const char* name : {"resolutionBox", "subResolutionBox", "fpsBox", "subFpsBox"})
                if (box(name)->isEnabled())
                    chooseLast(name);
            // The last item is "Custom", which is no rate by itself. Skipping one selects the item
            // before it; a box holding only "Custom" is left alone.
            for (const char* name : {"bitRateBox", "subBitRateBox"})
                if (box(name)->isEnabled())
                    chooseLast(name, 1); // the highest rate before "Custom"
            if (box("compressionBox")->isEnabled())
                chooseLast("compressionBox");
        }
        // One save carries the choices of all channels, so a single refused value is enough to
        // raise a box and fail the next check.
        QVERIFY(save());
        QCOMPARE(ModalAnswer::shownCount(), 0);
        QVERIFY(recorderLocal() != localBefore || recorderNet(0) != netBefore);
        if (profile == "channel-mode") {
            // Channels 0 and 1 may use 1080p, 2 and 3 up to 720p, 4 to 7 up to WD1.
            QVERIFY(offered[0].contains("1080p(1920*1080)"));
            QVERIFY(offered[2].contains("720p(1280*720)"));
            QVERIFY(!offered[2].contains("1080p(1920*1080)"));
            QVERIFY(offered[5].contains("WD1(960*480)"));
            QVERIFY(!offered[5].contains("720p(1280*720)"));
        }
    }

    void refusedValueLeavesThePageAndTheCacheAsTheyWere()
    {
        QVERIFY(startSim("hybrid"));
        QVERIFY(openEncodePage());
        // The recorder stops offering CIF as a main resolution after the page has read it.
        QJsonObject profile = SimSession::profileJson("hybrid");
        QJsonObject ability = profile.value("encodeAbility").toObject();
        ability.insert("mainResolutions", QJsonArray{"D1", "HD1", "QCIF", "WD1", "720p", "1080p"});
        profile.insert("encodeAbility", ability);
        QString error;
        QVERIFY2(m_session->model().loadProfileData(QJsonDocument(profile).toJson(), &error), qPrintable(error));
        const QByteArray before = recorderLocal();

        QVERIFY(choose("resolutionBox", "CIF(352*288)"));
        ModalAnswer::clickButtonLater("Ok");
        QVERIFY(QMetaObject::invokeMethod(console(), "save_config"));
        QTRY_COMPARE_WITH_TIMEOUT(ModalAnswer::shownCount(), 1, LoadTimeoutMs);
        QCOMPARE(ModalAnswer::lastShown().text, QString("Operate Failed!\n\nThe recorder refused one or more of these settings."));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(console()), LoadTimeoutMs);
        QCOMPARE(recorderLocal(), before);
        QCOMPARE(box("resolutionBox")->currentText(), QString("CIF(352*288)"));

        // Coming back is served from the client's cache, which still holds what was read.
        // The edits were not saved: leaving asks, and Discard leaves them.
        ModalAnswer::clickButtonLater("Discard");
        QVERIFY(m_session->showPage("Version"));
        QCOMPARE(ModalAnswer::lastShown().text, QString("The changes on this page have not been saved. Save them now?"));
        QVERIFY(m_session->showPage("Encode Config"));
        QTest::qWait(0);
        QCOMPARE(box("resolutionBox")->currentText(), QString("720p(1280*720)"));
    }

    // The simulator refuses what the recorder's own abilities do not allow.
    void simulatorRefusesWhatTheRecorderCannotTake_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("block");   // -1 local settings, 0 / 1 network main / sub
        QTest::addColumn<int>("offset");  // inside the block
        QTest::addColumn<int>("size");    // 1 byte or 4 bytes
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("taken");
        const int main0 = mainStream(0), sub0 = subStream(0);
        QTest::newRow("main resolution in the mask") << "hybrid" << -1 << main0 + E::StResolution << 1 << 18 << true;
        QTest::newRow("main resolution outside the mask") << "hybrid" << -1 << main0 + E::StResolution << 1 << 5 << false;
        // This row and the next write the same value, 0, to the sub streams of channels 0 and 3.
        // Only the first is taken, so the allowed set differs by channel.
        QTest::newRow("sub resolution of the main's mask") << "hybrid" << -1 << sub0 + E::StResolution << 1 << 0 << true;
        QTest::newRow("sub resolution outside it") << "hybrid" << -1 << subStream(3) + E::StResolution << 1 << 0 << false;
        QTest::newRow("25 frames") << "hybrid" << -1 << main0 + E::StFrameRate << 1 << 25 << true;
        QTest::newRow("26 frames at the 25-frame standard") << "hybrid" << -1 << main0 + E::StFrameRate << 1 << 26 << false;
        // The three channel-mode rows test both sides of a limit: 17 is taken on channel 2 but
        // refused on channel 4, and 18 is refused on channel 2.
        QTest::newRow("720p within a 720p limit") << "channel-mode" << -1 << mainStream(2) + E::StResolution << 1 << 17 << true;
        QTest::newRow("1080p above a 720p limit") << "channel-mode" << -1 << mainStream(2) + E::StResolution << 1 << 18 << false;
        QTest::newRow("720p above a WD1 limit") << "channel-mode" << -1 << mainStream(4) + E::StResolution << 1 << 17 << false;
        // Only the width changes here, so the stored height no longer forms a listed size with it.
        // listedCameraSizeIsTaken writes the same width with its height and is accepted.
        QTest::newRow("an unlisted camera size") << "hybrid" << 0 << netStream(0) + E::NsWidth << 4 << 1280 << false;
        QTest::newRow("camera frame rate") << "hybrid" << 0 << netStream(0) + E::NsFrameRate << 4 << 10 << true;
        // The same write to the same camera is refused in the main block and taken in the sub
        // block by the next row, so the lock applies to each stream separately.
        QTest::newRow("locked camera stream") << "hybrid" << 0 << netStream(1) + E::NsFrameRate << 4 << 10 << false;
        QTest::newRow("its open sub stream") << "hybrid" << 1 << netStream(1) + E::NsFrameRate << 4 << 10 << true;
        QTest::newRow("any size without choices") << "hybrid" << 1 << netStream(3) + E::NsWidth << 4 << 800 << true;
        QTest::newRow("compression with its size") << "hybrid" << 0 << netStream(0) + E::NsCompression << 4 << 4 << true;
    }
    void simulatorRefusesWhatTheRecorderCannotTake()
    {
        QFETCH(QString, profile);
        QFETCH(int, block);
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(int, value);
        QFETCH(bool, taken);
        sim::DeviceModel model;
        QString error;
        QVERIFY2(model.loadProfile(profile, &error), qPrintable(error));
        // Starts from the block the model itself returns and changes one field, so the result can
        // be put down to that field alone.
        QByteArray data;
        if (block < 0)
            QCOMPARE(model.getConfig(B::CmdLocalEncode, -1, &data), int(KV_ERR_NONE));
        else
            QCOMPARE(model.netEncodeConfig(block, &data), int(KV_ERR_NONE));
        if (size == 1)
            RB::setU8(data.data(), data.size(), offset, uint8_t(value));
        else
            RB::setI32(data.data(), data.size(), offset, value);
        const int rc = block < 0 ? model.setConfig(B::CmdLocalEncode, -1, data) : model.setNetEncodeConfig(block, data);
        QCOMPARE(rc, taken ? int(KV_ERR_NONE) : int(KV_ERR_REFUSED));
    }

    void listedCameraSizeIsTaken()
    {
        sim::DeviceModel model;
        QString error;
        QVERIFY2(model.loadProfile("hybrid", &error), qPrintable(error));
        QByteArray data;
        QCOMPARE(model.netEncodeConfig(0, &data), int(KV_ERR_NONE));
        RB::setI32(data.data(), data.size(), netStream(0) + E::NsWidth, 1280);
        RB::setI32(data.data(), data.size(), netStream(0) + E::NsHeight, 720);
        QCOMPARE(model.setNetEncodeConfig(0, data), int(KV_ERR_NONE));
        // The height is still 720 from the accepted write, so this asks for 1024*720. Width and
        // height are judged as a pair.
        RB::setI32(data.data(), data.size(), netStream(0) + E::NsWidth, 1024);
        QCOMPARE(model.setNetEncodeConfig(0, data), int(KV_ERR_REFUSED));
    }
};

// Supplies main with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(EncodeEndToEndTest)
#include "tst_encodeendtoend.moc"
