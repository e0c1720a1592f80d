// Kept as one suite: its local and network cases share one page fixture and the hybrid record.
// The encode page on hand-built records: what it shows for local and network channels, what
// a channel switch and GetConfig write back, and the values it must never write.
#include "pages/PageStyles.h"
#include "pages/encode/EncodeDlg.h"
#include "records/EncodeRecord.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QtTest>

namespace {

// Stands in for the window that the page is given at construction. Its slots are empty, so asking
// it to load or save has no effect, and the tests drive the page through SetConfig and GetConfig
// themselves.
class ConsoleStub : public QWidget
{
    Q_OBJECT
public slots:
    void get_config() {}
    void save_config() {}
};

namespace L = EncodeLayout;
constexpr int M = EncodeRecord::MainStream;
constexpr int S = 0;
constexpr int TimeoutMs = 60000;

// Builds a mask in which code n sets bit n, so {3, 4} gives 8 + 16 = 0x18 and {7, 11} gives 0x880.
// Codes must lie in 0 .. 31, because shifting a 32-bit value further is undefined. A code given
// twice changes nothing.
uint32_t bits(std::initializer_list<int> codes)
{
    uint32_t mask = 0;
    for (int c : codes)
        mask |= 1u << c;
    return mask;
}

// One local stream's settings, filled by position in the tests, so the order of the fields
// matters: {1, 25, 7, 0, 4, 1024} is VBR, 25 frames, H264, D1, quality Normal, 1024 Kb/S.
// Reordering them would silently change the records built below.
struct Stream {
    uint8_t rateControl, fps, compression, resolution, quality;
    uint16_t bitRate;
};

// Switches the stream on and overwrites its six settings together, so a test that wants one value
// different can call the single setter afterwards.
void setStream(EncodeRecord& rec, int ch, int stream, const Stream& s)
{
    rec.setStreamOn(ch, stream, 1);
    rec.setRateControl(ch, stream, s.rateControl);
    rec.setFrameRate(ch, stream, s.fps);
    rec.setCompression(ch, stream, s.compression);
    rec.setResolution(ch, stream, s.resolution);
    rec.setQuality(ch, stream, s.quality);
    rec.setBitRate(ch, stream, s.bitRate);
}

// Local channels at D1/CIF, 25 frames, H.264, one sub stream; every stored value is one the
// page's lists offer, so showing and saving changes nothing.
// Main list: D1, CIF, QCIF, 720p; sub list: CIF, QCIF; compressions: H264 (7), H265 (11).
EncodeRecord localRecord(int channels = 4)
{
    // Tests change single fields of this record after building it. Those changes must come before
    // Page::set, which hands the page the bytes as they are at that moment.
    EncodeRecord rec;
    // Standard 0 gives frame-rate lists that end at 25. With a standard other than 0 or 1 the
    // lists are empty, which customRateWithoutARange makes use of.
    rec.setVideoStandard(0);
    rec.setChannelCount(channels);
    rec.setAudioCount(2);
    rec.setLocalChannelCount(channels);
    rec.setMainResolutionMask(bits({0, 3, 4, 17}));
    rec.setCompressionMask(bits({7, 11}));
    rec.setStreamFlags(2);
    // The sub sizes are stored per main resolution code. Filling the 32 codes alike means that
    // changing the main resolution leaves the sub list as it was, unless a test gives one code a
    // mask of its own.
    for (int r = 0; r < 32; ++r)
        rec.setSubResolutionMask(r, bits({3, 4}));
    rec.setGroupCount(1);
    // The capacity is far beyond what these channels need, so no frame rate is lowered, and the
    // final 0 lets the channels of the group have different resolutions.
    // sharedGroupTakesOneResolutionAndLowersFrameRates changes both.
    rec.setGroup(0, 0x7FFFFFFF, uint16_t(channels), 0);
    // Stops at 32 even for a larger count, since channels beyond that have no local settings block
    // to write to.
    for (int ch = 0; ch < channels && ch < 32; ++ch) {
        // Main is VBR and sub is CBR, so the main quality box starts enabled and the sub one
        // disabled. Tests that switch rate control rely on this difference.
        setStream(rec, ch, M, {1, 25, 7, 0, 4, 1024});
        setStream(rec, ch, S, {0, 25, 7, 3, 3, 256});
    }
    return rec;
}

// Writes the stored settings of one camera stream, where i is the network index and not the
// channel number. Cameras use other codes than local channels: H264 is 0 and H265 is 4 instead of
// 7 and 11, and quality runs from 0 for Best to 5 for Worst instead of 6 down to 1. The arguments
// are plain ints, so swapping two of them still compiles.
void setNetStream(EncodeRecord& rec, bool main, int i, int comp, int w, int h, int fps, int q, int rc, int rate)
{
    rec.setNetCompression(main, i, comp);
    rec.setNetWidth(main, i, w);
    rec.setNetHeight(main, i, h);
    rec.setNetFrameRate(main, i, fps);
    rec.setNetQuality(main, i, q);
    rec.setNetRateControl(main, i, rc);
    rec.setNetBitRate(main, i, rate);
}

// Four local channels and four network cameras (channels 4..7, network indexes 0..3).
// Main choices: H264 1080p (8192), H264 720p (4096), H265 1080p (6144); sub: H264 and H265 D1.
EncodeRecord hybridRecord()
{
    // The local channel count and the group stay at four from localRecord. Raising only the total
    // to 8 is what makes channels 4 to 7 cameras, so the network index is the channel number minus
    // 4.
    EncodeRecord rec = localRecord(4);
    rec.setChannelCount(8);
    rec.setNetworkFlag(1);
    rec.setNetworkChannelCount(4);
    // Each choice is compression, width, height, highest frame rate and highest bit rate. The last
    // number becomes the top of the bit-rate list and of the range for a typed rate.
    const EncodeRecord::NetChoice main[] = {{0, 1920, 1080, 25, 8192}, {0, 1280, 720, 25, 4096}, {4, 1920, 1080, 25, 6144}};
    const EncodeRecord::NetChoice sub[] = {{0, 704, 576, 25, 1024}, {4, 704, 576, 25, 768}};
    for (int i = 0; i < 4; ++i) {
        // An ability word the page accepts as usable. usableAbilityWords shows that 0x10 or
        // 0x10000 alone is not enough.
        rec.setNetAbilityWord(i, 0x10010);
        rec.setNetChoiceCount(true, i, 3);
        for (int k = 0; k < 3; ++k)
            rec.setNetChoice(true, i, k, main[k]);
        rec.setNetChoiceCount(false, i, 2);
        for (int k = 0; k < 2; ++k)
            rec.setNetChoice(false, i, k, sub[k]);
        // The stored rate of 4096 is below the 8192 this choice allows, so tests can tell the
        // stored value from the upper bound.
        setNetStream(rec, true, i, 0, 1920, 1080, 25, 1, 1, 4096);
        setNetStream(rec, false, i, 0, 704, 576, 15, 2, 0, 1024);
    }
    return rec;
}

// Copies the whole record, so comparing two results covers also the bytes no accessor reads. The
// copy is independent of the record, which may change or go away afterwards.
QByteArray bytes(const EncodeRecord& rec)
{
    return QByteArray(reinterpret_cast<const char*>(rec.data()), rec.size());
}

// Global because a Qt message handler is a plain function and cannot carry a pointer to the test.
// init() empties it, so lines from one test never reach the next.
QStringList debugLines;
void collectDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // While this handler is installed other message types are dropped, so the tests put the
    // previous handler back as soon as the steps they watch are over.
    if (type == QtDebugMsg)
        debugLines << text;
}

// The fixture: a page on its stub console, with helpers that act on widgets by object name and
// then let the queued slots run. The console is declared first because the page's initialiser
// takes its address, and members are initialised in order of declaration.
struct Page {
    ConsoleStub console;
    EncodeDlg* page = new EncodeDlg(&console, 3, false);

    // Looks a child up by type and object name. The result is null if either does not match, and
    // the helpers below use it unchecked, so renaming a widget in the page means renaming it here
    // too.
    template <typename T = QComboBox>
    T* w(const char* name) const { return page->findChild<T*>(QString::fromLatin1(name)); }
    QComboBox* box(const char* name) const { return w<QComboBox>(name); }
    QLineEdit* edit(const char* name) const { return w<QLineEdit>(name); }

    // Runs the page's queued slots without waiting for time to pass. It makes several passes
    // because a slot may change another box, whose own slot is then queued in turn. Without this
    // call a test sees the page as it was before the change.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
    }
    // Hands the page a temporary copy of the record. The buffer is gone once this returns, so the
    // page needs its own copy by then. With run false the display stays queued, which lets a test
    // look at the state between SetConfig and the first channel shown.
    void set(const EncodeRecord& rec, bool run = true)
    {
        QByteArray b = bytes(rec);
        page->SetConfig(b.data(), b.size());
        if (run)
            settle();
    }
    // Asks the page for its record, which also writes back what the boxes of the shown channel
    // hold, so it is a save and not a mere look. If GetConfig refuses, the result is a default
    // record and the comparison that follows fails.
    EncodeRecord get()
    {
        QByteArray out(EncodeRecord::Size, '\0');
        if (page->GetConfig(out.data(), out.size()) != 1)
            return EncodeRecord();
        return EncodeRecord(out.constData(), out.size());
    }
    // Switches by index, counted from 0 over local channels and cameras alike. Passing the index
    // already current emits no signal, so nothing is saved or shown again.
    void channel(int ch)
    {
        box("channelBox")->setCurrentIndex(ch);
        settle();
    }
    // Picks an item by its exact text and lets the slots run. It returns false when the list lacks
    // the text, so callers wrap it in QVERIFY. It works on a disabled box as well, since
    // setCurrentIndex does not ask whether the user could have done it.
    bool choose(const char* name, const QString& text)
    {
        QComboBox* b = box(name);
        const int index = b->findText(text);
        if (index < 0)
            return false;
        b->setCurrentIndex(index);
        settle();
        return true;
    }
    // Returns the texts in list order, so comparing them checks the order too. In the bit-rate
    // boxes "Custom" comes last, which is why tests find the highest rate at size() - 2.
    QStringList items(const char* name) const
    {
        QStringList out;
        for (int i = 0; i < box(name)->count(); ++i)
            out << box(name)->itemText(i);
        return out;
    }
    QString text(const char* name) const { return box(name)->currentText(); }
    // Types through key events, so the edit's validator judges each character and refused ones
    // never arrive. setText would bypass the validator. An empty text leaves the edit cleared.
    void typeCustom(const char* editName, const QString& text)
    {
        QLineEdit* e = edit(editName);
        e->clear();
        QTest::keyClicks(e, text);
    }
};

// GetConfig refuses with one box saying TEXT, hands nothing over, and refuses quietly too.
void refused(Page& p, const char* text)
{
    ModalAnswer::reset();
    ModalAnswer::setTimeout(60000);
    ModalAnswer::clickButtonLater("Ok");
    QByteArray out(EncodeRecord::Size, '\x11');
    QCOMPARE(p.page->GetConfig(out.data(), out.size()), int(OrvDlg::RefusedExplained));
    QCOMPARE(ModalAnswer::shownCount(), 1);
    QCOMPARE(ModalAnswer::lastShown().title, QString("Error"));
    QCOMPARE(ModalAnswer::lastShown().text, QString::fromLatin1(text));
    QCOMPARE(out, QByteArray(EncodeRecord::Size, '\x11'));
    // As for the unsaved-edits question: refused without a word, so it counts as an edit.
    QCOMPARE(p.page->collectQuietly(out.data(), out.size()), int(OrvDlg::RefusedExplained));
    QCOMPARE(ModalAnswer::shownCount(), 1);
    ModalAnswer::reset();
}

// The main-stream boxes that are enabled on a channel whose main stream can be edited. The quality
// box is left out because it also depends on the rate control.
const char* const MainColumn[] = {"resolutionBox", "compressionBox", "fpsBox", "rateControlBox", "bitRateBox"};

// The page shown with a local record, the main Bit Rate list focused; null if not shown.
QComboBox* focusedRates(Page& p)
{
    p.console.show();
    if (!QTest::qWaitForWindowExposed(&p.console))
        return nullptr;
    p.set(localRecord());
    QComboBox* rates = p.box("bitRateBox");
    rates->setFocus();
    return rates;
}

} // namespace

class EncodeDlgTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row.
    void init() { debugLines.clear(); }

    void methodsAndWidgetsAreThePagesOwn()
    {
        Page p;
        const QMetaObject* mo = p.page->metaObject();
        QStringList methods;
        // Starting at methodOffset leaves out what the page inherits, so the list holds just the
        // methods it declares itself. moc puts signals before slots, which is why showInfo has to
        // come first.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
            methods << QString::fromLatin1(mo->method(i).methodSignature());
        QCOMPARE(methods, (QStringList{"showInfo(int)", "ShowEncode(int)", "comboxChannelChanged(int)",
                                       "comboxBitRateControlChanged(int)", "comboxSubBitRateControlChanged(int)",
                                       "comboxResolutionChanged(int)", "comboxSubResolutionChanged(int)",
                                       "comboxFpsChanged(int)", "comboxSubFpsChanged(int)", "comboxBitRateChanged(int)",
                                       "comboxSubBitRateChanged(int)"}));
        QCOMPARE(mo->method(mo->methodOffset()).methodType(), QMetaMethod::Signal);

        auto* grid = p.page->findChild<QGridLayout*>();
        QVERIFY(grid);
        // The right margin is fetched because getContentsMargins fills four values, but it is not
        // compared.
        int l, t, r, b;
        grid->getContentsMargins(&l, &t, &r, &b);
        QCOMPARE(QList<int>({l, t, b}), QList<int>({80, 40, 0}));
        QCOMPARE(grid->spacing(), 20);
        // Gives the text of the label in a cell, or an empty string if the widget there is not a
        // label. The cell must hold a widget, as the pointer is used without a check.
        auto textAt = [grid](int row, int col) {
            auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, col)->widget());
            return label ? label->text() : QString();
        };
        QCOMPARE((QStringList{textAt(0, 0), textAt(1, 0), textAt(2, 0), textAt(3, 0), textAt(4, 0), textAt(5, 0),
                              textAt(6, 0), textAt(7, 0)}),
                 (QStringList{"Channel", "Compression", "Resolution", "Frame Rate(FPS)", "Bit Rate Control", "Quality",
                              "Audio", "Bit Rate(Kb/S)"}));
        // Ties each object name to its grid cell. The other tests find widgets by these names
        // alone, so two swapped names would otherwise have them test the wrong column.
        const struct {
            int row, col;
            const char* name;
        } cells[] = {{0, 1, "channelBox"},   {1, 1, "compressionBox"},    {1, 2, "streamBox"},
                     {2, 1, "resolutionBox"}, {2, 2, "subResolutionBox"}, {3, 1, "fpsBox"},
                     {3, 2, "subFpsBox"},     {4, 1, "rateControlBox"},   {4, 2, "subRateControlBox"},
                     {5, 1, "qualityBox"},    {5, 2, "subQualityBox"},    {6, 1, "audioBox"},
                     {6, 2, "subAudioBox"}};
        for (const auto& c : cells)
            QCOMPARE(grid->itemAtPosition(c.row, c.col)->widget()->objectName(), QString::fromLatin1(c.name));
        // In row 7 the cells hold nested layouts instead of widgets, with the list first and the
        // edit for a custom rate after it.
        auto* mainRate = grid->itemAtPosition(7, 1)->layout();
        auto* subRate = grid->itemAtPosition(7, 2)->layout();
        QCOMPARE(mainRate->itemAt(0)->widget(), p.box("bitRateBox"));
        QCOMPARE(mainRate->itemAt(1)->widget(), p.edit("customEdit"));
        QCOMPARE(subRate->itemAt(0)->widget(), p.box("subBitRateBox"));
        QCOMPARE(subRate->itemAt(1)->widget(), p.edit("subCustomEdit"));

        const QString combo = QStringLiteral(
            "QComboBox{border-style:solid;border-width:1px;border-color:#dce4eb;border-radius:1px;}"
            "QComboBox::down-arrow{background:transparent;border:none;margin-right:5px;image:url(:/OrvConfig/combox_down);}"
            "QComboBox::down-arrow:hover,pressed{background:transparent;border:none;margin-right:5px;image:url(:/OrvConfig/combox_hover);}"
            "QComboBox::drop-down{background:transparent;border:none;margin-right:5px;border:0px;}");
        const QList<QComboBox*> boxes = p.page->findChildren<QComboBox*>();
        // Eleven of the grid cells listed above are combo boxes, and the two bit-rate boxes in row
        // 7 make 13. The count also ensures that the loop below has boxes to check.
        QCOMPARE(boxes.size(), 13);
        for (QComboBox* box : boxes)
            QCOMPARE(box->styleSheet(), combo);
        for (QCheckBox* box : p.page->findChildren<QCheckBox*>())
            QCOMPARE(box->styleSheet(), QString::fromLatin1(PageStyles::CheckBox));
        for (QLineEdit* e : p.page->findChildren<QLineEdit*>())
            QCOMPARE(e->styleSheet(), QStringLiteral("QLineEdit{border:1px solid rgb(180, 180, 180);}"));

        // These lists are filled before a record arrives, unlike the channel list, which is still
        // empty at the end of this test.
        QCOMPARE(p.items("qualityBox"), (QStringList{"Worst", "Worse", "Bad", "Normal", "Better", "Best"}));
        // The item data and not the index is what local channels store: "Best" at index 5 stands
        // for 6, so "Worst" at index 0 stands for 1.
        QCOMPARE(p.box("subQualityBox")->itemData(5).toInt(), 6);
        QCOMPARE(p.items("subRateControlBox"), (QStringList{"CBR", "VBR"}));
        QCOMPARE(p.box("rateControlBox")->itemData(1).toInt(), 1);
        QCOMPARE(p.box("channelBox")->count(), 0);
        QCOMPARE(p.page->currentChannel(), -1);
    }

    // Every slot runs from the event loop, after the change that caused it.
    void boxSlotsRunQueued_data()
    {
        // Each row names a box and an item that differs from what localRecord shows. The main rate
        // control starts as VBR and goes to CBR, the sub one the other way.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("item");
        QTest::newRow("channel") << "channelBox" << "2";
        QTest::newRow("main resolution") << "resolutionBox" << "CIF(352*288)";
        QTest::newRow("sub resolution") << "subResolutionBox" << "QCIF(176*144)";
        QTest::newRow("main rate control") << "rateControlBox" << "CBR";
        QTest::newRow("sub rate control") << "subRateControlBox" << "VBR";
        QTest::newRow("main frame rate") << "fpsBox" << "10";
        QTest::newRow("sub frame rate") << "subFpsBox" << "12";
        QTest::newRow("main bit rate") << "bitRateBox" << "Custom";
        QTest::newRow("sub bit rate") << "subBitRateBox" << "Custom";
    }
    // Takes a snapshot, changes one box, and expects the same snapshot until the event loop has
    // run. A slot connected directly would already show at the first comparison.
    void boxSlotsRunQueued()
    {
        QFETCH(QString, box);
        QFETCH(QString, item);
        Page p;
        p.set(localRecord());
        // What each slot changes: the shown channel, a record byte, a box or edit's state.
        auto observed = [&p]() {
            // Calling get here saves the boxes too. The resolution and frame-rate rows still see
            // the old bytes, so those values reach the record through their slots and not through
            // GetConfig reading the box.
            const EncodeRecord rec = p.get();
            return QStringList{QString::number(p.page->currentChannel()), QString::number(rec.resolution(0, M)),
                               QString::number(rec.resolution(0, S)), QString::number(p.box("qualityBox")->isEnabled()),
                               QString::number(p.box("subQualityBox")->isEnabled()),
                               QString::number(rec.frameRate(0, M)), QString::number(rec.frameRate(0, S)),
                               QString::number(p.edit("customEdit")->isEnabled()),
                               QString::number(p.edit("subCustomEdit")->isEnabled())};
        };
        const QStringList before = observed();
        QComboBox* b = p.box(qPrintable(box));
        const int index = b->findText(item);
        // The item must be new to the box: choosing the current one emits no signal, and the test
        // would then wait for a change that cannot come.
        QVERIFY(index >= 0 && index != b->currentIndex());
        b->setCurrentIndex(index);
        QCOMPARE(observed(), before);
        Page::settle();
        QVERIFY(observed() != before);
    }

    // Visits local channels and cameras in turn. Each switch saves the channel left, so a value
    // that is altered by being shown and read back would appear as a changed byte.
    void showingAndSavingWithoutEditsChangesNothing()
    {
        Page p;
        const EncodeRecord rec = hybridRecord();
        p.set(rec);
        for (int ch = 1; ch < 8; ++ch)
            p.channel(ch);
        // Going back to channel 0 is what saves channel 7, the last one visited.
        p.channel(0);
        QCOMPARE(bytes(p.get()), bytes(rec));
    }

    void channelSwitchSavesTheChannelLeftAndShowsTheOther()
    {
        Page p;
        EncodeRecord rec = localRecord(6);
        // Each of these values differs from what localRecord gives the other channels, so a box
        // that was not refreshed on the switch shows up in the comparison.
        setStream(rec, 5, M, {0, 20, 11, 3, 2, 512});
        p.set(rec);
        p.channel(2);
        QVERIFY(p.choose("rateControlBox", "CBR"));
        QVERIFY(p.choose("compressionBox", "H265"));
        // After the change to CBR this box is disabled, yet its value is still saved: quality 6 is
        // expected below. The choice thus survives until the user returns to VBR.
        QVERIFY(p.choose("qualityBox", "Best"));
        QVERIFY(p.choose("bitRateBox", "2048"));
        QVERIFY(p.choose("subQualityBox", "Worse"));
        p.channel(5);
        QCOMPARE((QStringList{p.text("rateControlBox"), p.text("compressionBox"), p.text("resolutionBox"),
                              p.text("fpsBox"), p.text("qualityBox"), p.text("bitRateBox")}),
                 (QStringList{"CBR", "H265", "CIF(352*288)", "20", "Worse", "512"}));
        QVERIFY(!p.box("qualityBox")->isEnabled()); // quality applies to VBR only

        // channel(5) has already saved channel 2. This call saves channel 5 from its boxes as
        // well, so the checks cover both ways into the record.
        const EncodeRecord saved = p.get();
        QCOMPARE(saved.rateControl(2, M), uint8_t(0));
        QCOMPARE(saved.compression(2, M), uint8_t(11));
        QCOMPARE(saved.quality(2, M), uint8_t(6));
        QCOMPARE(saved.bitRate(2, M), uint16_t(2048));
        QCOMPARE(saved.quality(2, S), uint8_t(2));
        QCOMPARE(saved.compression(5, M), uint8_t(11));
        QCOMPARE(saved.bitRate(1, M), uint16_t(1024)); // channels never shown are untouched

        // Coming back must show the values just saved, not those the record arrived with.
        p.channel(2);
        QCOMPARE((QStringList{p.text("rateControlBox"), p.text("compressionBox"), p.text("qualityBox"),
                              p.text("bitRateBox"), p.text("subQualityBox")}),
                 (QStringList{"CBR", "H265", "Best", "2048", "Worse"}));
    }

    // Uses real key events instead of setCurrentIndex, so focus, the tab order and the queued
    // slots are tested together.
    void keyboardSwitchesChannels()
    {
        Page p;
        p.console.show();
        // Focus and key handling need a window that is really on screen, so the test waits until
        // the console is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&p.console));
        p.set(localRecord(3));
        QComboBox* channels = p.box("channelBox");
        channels->setFocus();
        QTest::keyClick(channels, Qt::Key_Down);
        Page::settle();
        QCOMPARE(p.page->currentChannel(), 1);
        // Tab moves on to the compression box: the boxes are in reading order.
        QTest::keyClick(channels, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p.box("compressionBox"));
        // Moves from H264 to H265. The switch to channel 0 then has to save it as code 11 for
        // channel 1.
        QTest::keyClick(p.box("compressionBox"), Qt::Key_Down);
        p.channel(0);
        QCOMPARE(p.get().compression(1, M), uint8_t(11));
    }

    // A frame rate the list does not offer is shown as the recorder holds it, and kept.
    void storedFrameRateOffTheListIsShownAsStored()
    {
        Page p;
        EncodeRecord rec = localRecord();
        rec.setFrameRate(0, M, 30);
        p.set(rec);
        QCOMPARE(p.text("fpsBox"), QString("30 (as stored)"));
        QCOMPARE(p.items("fpsBox").size(), 26);
        QCOMPARE(bytes(p.get()), bytes(rec));
        // Chosen from the list, it is the list's.
        QVERIFY(p.choose("fpsBox", "20"));
        QCOMPARE(p.get().frameRate(0, M), uint8_t(20));
    }

    void unknownQualityShowsBest_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("0") << 0;
        QTest::newRow("7") << 7;
    }
    void unknownQualityShowsBest()
    {
        QFETCH(int, stored);
        Page p;
        EncodeRecord rec = localRecord();
        rec.setQuality(0, M, uint8_t(stored));
        rec.setQuality(0, S, uint8_t(stored));
        p.set(rec);
        QCOMPARE(p.text("qualityBox"), QString("Best"));
        QCOMPARE(p.text("subQualityBox"), QString("Best"));
        // Looking is not choosing: the code stays as the recorder has it until one is chosen.
        EncodeRecord saved = p.get();
        QCOMPARE(saved.quality(0, M), uint8_t(stored));
        QCOMPARE(saved.quality(0, S), uint8_t(stored));
        QVERIFY(p.choose("qualityBox", "Bad"));
        saved = p.get();
        QCOMPARE(saved.quality(0, M), uint8_t(3));
        QCOMPARE(saved.quality(0, S), uint8_t(stored));
    }

    // Changing one channel must carry the resolution to its whole group, cut the frame rates to
    // what the group can process, and leave the neighbouring group alone.
    void sharedGroupTakesOneResolutionAndLowersFrameRates()
    {
        Page p;
        EncodeRecord rec = localRecord(6);
        rec.setStreamFlags(0); // no sub stream: the frame rates split the capacity
        rec.setGroupCount(2);
        // The capacity is in pixels per second. 1280 * 720 is 921600, so four channels at 720p
        // share 36864000 / (4 * 921600) = 10 frames each. The last argument makes the group use
        // one resolution.
        rec.setGroup(0, 4u * 921600u * 10u, 4, 1);
        // The second group takes the remaining two channels, 4 and 5. Its capacity is ample and
        // its resolutions are independent, so D1 at 25 frames must stay.
        rec.setGroup(1, 0x7FFFFFFF, 2, 0);
        p.set(rec);
        // Channel 1 sits inside the group, so the change has to reach channels both before and
        // after the one edited.
        p.channel(1);
        QVERIFY(p.choose("resolutionBox", "720p(1280*720)"));
        const EncodeRecord saved = p.get();
        for (int ch = 0; ch < 4; ++ch) {
            QCOMPARE(saved.resolution(ch, M), uint8_t(17));
            QCOMPARE(saved.frameRate(ch, M), uint8_t(10));
        }
        for (int ch = 4; ch < 6; ++ch) {
            QCOMPARE(saved.resolution(ch, M), uint8_t(0));
            QCOMPARE(saved.frameRate(ch, M), uint8_t(25));
        }
        // Without a sub stream the stale sub column is not saved.
        const int sub1 = L::LocalChannels + L::LocalChannelSize + L::ChSubStreams;
        QCOMPARE(bytes(saved).mid(sub1, L::StreamSize), bytes(rec).mid(sub1, L::StreamSize));
    }

    // "Custom" on a local channel stores a typed rate within the stream's range (D1 at 25
    // frames: 384 .. 2048); a rate outside it, or none, is refused naming the field and the
    // range (saved -1), and nothing is handed over. The edit takes digits only, and no more of
    // them than the range's top has.
    void customRateOnALocalChannel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        QTest::newRow("untouched") << QString("1024") << 1024;
        QTest::newRow("in range") << QString("1500") << 1500;
        QTest::newRow("top") << QString("2048") << 2048;
        QTest::newRow("above") << QString("3000") << -1;
        QTest::newRow("just above") << QString("2049") << -1;
        QTest::newRow("a fifth digit") << QString("20000") << 2000;
        QTest::newRow("below") << QString("10") << -1;
        QTest::newRow("just below") << QString("383") << -1;
        QTest::newRow("zero") << QString("0") << -1;
        QTest::newRow("negative") << QString("-5") << -1;
        QTest::newRow("not a number") << QString("fast") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void customRateOnALocalChannel()
    {
        QFETCH(QString, typed);
        QFETCH(int, saved);
        Page p;
        p.set(localRecord());
        QVERIFY(!p.edit("customEdit")->isEnabled());
        QVERIFY(p.choose("bitRateBox", "Custom"));
        QVERIFY(p.edit("customEdit")->isEnabled());
        QCOMPARE(p.edit("customEdit")->text(), QString("1024"));
        p.typeCustom("customEdit", typed);
        if (saved < 0)
            refused(p, "Bit Rate(Kb/S), main stream: enter a number from 384 to 2048");
        else
            QCOMPARE(int(p.get().bitRate(0, M)), saved);
        // A ladder item again: the edit is cleared and no longer used.
        QVERIFY(p.choose("bitRateBox", "512"));
        QVERIFY(!p.edit("customEdit")->isEnabled());
        QCOMPARE(p.edit("customEdit")->text(), QString());
        QCOMPARE(p.get().bitRate(0, M), uint16_t(512));
    }

    void subSizesFollowANewMainResolution()
    {
        Page p;
        EncodeRecord rec = localRecord();
        // Only main code 17, 720p, offers D1 to the sub stream. The other codes keep CIF and QCIF,
        // so the sub list has to change with the main resolution.
        rec.setSubResolutionMask(17, bits({0, 3, 4}));
        p.set(rec);
        QCOMPARE(p.items("subResolutionBox"), (QStringList{"CIF(352*288)", "QCIF(176*144)"}));
        // An unsaved edit in the sub column, made before the sub list is rebuilt. It must still be
        // there afterwards and reach the record as 5.
        QVERIFY(p.choose("subQualityBox", "Better"));
        QVERIFY(p.choose("resolutionBox", "720p(1280*720)"));
        QCOMPARE(p.items("subResolutionBox"), (QStringList{"D1(704*576)", "CIF(352*288)", "QCIF(176*144)"}));
        // CIF moves from index 0 to index 1 in the new list, so the selection has to follow the
        // size and not the position.
        QCOMPARE(p.text("subResolutionBox"), QString("CIF(352*288)"));
        QCOMPARE(p.text("subQualityBox"), QString("Better"));
        QVERIFY(p.choose("subResolutionBox", "D1(704*576)"));
        const EncodeRecord saved = p.get();
        QCOMPARE(saved.resolution(0, M), uint8_t(17));
        QCOMPARE(saved.resolution(0, S), uint8_t(0));
        QCOMPARE(saved.quality(0, S), uint8_t(5));
    }

    // A sub size whose frame-rate limit is below the stream's rate: the rate is lowered to the
    // new list's top and the line under the boxes says so; a size that allows the rate again
    // brings it back and takes the line away.
    void aNarrowedSubFrameRateIsSaid()
    {
        Page p;
        EncodeRecord rec = localRecord();
        rec.setLimitSwitch(1);
        rec.setFpsLimit(3, 10); // CIF
        rec.setResolution(0, S, 4); // QCIF at 25
        p.set(rec);
        auto* note = p.page->findChild<QLabel*>("frameRateNote");
        QVERIFY(note && note->isHidden());
        QCOMPARE(p.text("subFpsBox"), QString("25"));
        QVERIFY(p.choose("subResolutionBox", "CIF(352*288)"));
        QCOMPARE(p.text("subFpsBox"), QString("10"));
        QCOMPARE(p.box("subFpsBox")->itemText(p.box("subFpsBox")->count() - 1), QString("10"));
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), QString("Frame Rate(FPS), sub stream: lowered from 25 to 10, the most CIF(352*288) allows"));
        QCOMPARE(int(p.get().frameRate(0, S)), 10);
        QVERIFY(p.choose("subResolutionBox", "QCIF(176*144)"));
        QCOMPARE(p.text("subFpsBox"), QString("25"));
        QVERIFY(note->isHidden());
        QCOMPARE(int(p.get().frameRate(0, S)), 25);
        // A rate chosen by hand is the user's: the line goes, and nothing comes back later.
        QVERIFY(p.choose("subResolutionBox", "CIF(352*288)"));
        QVERIFY(p.choose("subFpsBox", "8"));
        QVERIFY(note->isHidden());
        QVERIFY(p.choose("subResolutionBox", "QCIF(176*144)"));
        QCOMPARE(p.text("subFpsBox"), QString("8"));
    }

    void storedRateOffTheLadderShowsCustom()
    {
        Page p;
        EncodeRecord rec = localRecord();
        // Within the D1 range of 384 to 2048 but not an item of the list, so it must come back
        // exactly and not as the nearest item.
        rec.setBitRate(0, M, 1000);
        p.set(rec);
        QCOMPARE(p.text("bitRateBox"), QString("Custom"));
        QCOMPARE(p.items("bitRateBox").first(), QString("384"));
        QCOMPARE(p.items("bitRateBox").at(p.items("bitRateBox").size() - 2), QString("2048"));
        QCOMPARE(p.edit("customEdit")->text(), QString("1000"));
        QCOMPARE(p.get().bitRate(0, M), uint16_t(1000));
    }

    // A box without a current item keeps its stored byte: the user chose nothing there.
    void boxesWithoutACurrentItemKeepTheStoredByte()
    {
        Page p;
        EncodeRecord rec = localRecord();
        // The rate-control items carry 0 and 1, so neither 2 nor 9 matches one.
        rec.setRateControl(0, M, 2);
        rec.setRateControl(0, S, 9);
        rec.setCompression(0, M, 5); // MJPG: not offered by this recorder
        rec.setResolution(1, M, 1);  // HD1: not in the main mask
        p.set(rec);
        QCOMPARE(p.box("rateControlBox")->currentIndex(), -1);
        QCOMPARE(p.box("subRateControlBox")->currentIndex(), -1);
        QCOMPARE(p.box("compressionBox")->currentIndex(), -1);
        QCOMPARE(p.items("compressionBox"), (QStringList{"H264", "H265"}));
        // Switching away and back saves channel 0 and then channel 1 while they have boxes without
        // a current item, so the comparison below covers that path as well as GetConfig.
        p.channel(1);
        QCOMPARE(p.box("resolutionBox")->currentIndex(), -1);
        p.channel(0);
        QCOMPARE(bytes(p.get()), bytes(rec));

        // Choosing gives the box a current item, which is then saved.
        QVERIFY(p.choose("rateControlBox", "VBR"));
        QVERIFY(p.choose("compressionBox", "H264"));
        const EncodeRecord saved = p.get();
        QCOMPARE(saved.rateControl(0, M), uint8_t(1));
        QCOMPARE(saved.compression(0, M), uint8_t(7));
    }

    // A Refresh or a Save's read-back keeps the channel on screen and shows it from the new
    // record; edits made before are not carried into it.
    void setConfigTwiceKeepsTheChannelAndSavesNothingFromBefore()
    {
        Page p;
        p.set(localRecord());
        p.channel(1);
        QVERIFY(p.choose("qualityBox", "Worst"));
        QVERIFY(p.choose("resolutionBox", "CIF(352*288)"));
        EncodeRecord next = localRecord();
        next.setBitRate(1, M, 2048);
        const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
        debugLines.clear();
        p.set(next, false);
        p.set(next, false);
        QCOMPARE(p.page->currentChannel(), 1);
        // Saving before the queued updates of the lists writes the record as it came.
        QCOMPARE(bytes(p.get()), bytes(next));
        Page::settle();
        qInstallMessageHandler(previous);
        QCOMPARE(p.page->currentChannel(), 1);
        QCOMPARE(p.text("qualityBox"), p.items("qualityBox").value(next.quality(1, M) - 1));
        const QString line = QStringLiteral("----EncodeDlg::ShowBitRate---- 1");
        QCOMPARE(debugLines, (QStringList{line, line, line, line}));
        QCOMPARE(bytes(p.get()), bytes(next));
    }

    void zeroChannelsShowNothingAndSaveTheRecordAsItCame()
    {
        Page p;
        EncodeRecord rec = localRecord();
        // The local channel count and the settings stay in the record, so the total alone decides
        // that nothing is shown.
        rec.setChannelCount(0);
        p.set(rec);
        QCOMPARE(p.box("channelBox")->count(), 0);
        QCOMPARE(p.page->currentChannel(), -1);
        QCOMPARE(bytes(p.get()), bytes(rec));
    }

    void recordsOfAnotherSizeAreIgnored()
    {
        Page p;
        const EncodeRecord rec = localRecord();
        p.set(rec);
        // The record has two channels, so accepting it would change the channel list from 4 to 2.
        // The extra byte makes the buffer large enough for a size of Size + 1 to lie within it.
        QByteArray longer = bytes(localRecord(2)) + '\0';
        p.page->SetConfig(longer.data(), EncodeRecord::Size + 1);
        p.page->SetConfig(longer.data(), EncodeRecord::Size - 1);
        p.page->SetConfig(nullptr, EncodeRecord::Size);
        Page::settle();
        QCOMPARE(p.box("channelBox")->count(), 4);
        // Filled with 'x' so that a refused GetConfig which still wrote something would be
        // noticed, even if it only cleared the buffer.
        QByteArray out(EncodeRecord::Size + 1, 'x');
        QCOMPARE(p.page->GetConfig(out.data(), EncodeRecord::Size + 1), 0);
        QCOMPARE(p.page->GetConfig(out.data(), EncodeRecord::Size - 1), 0);
        QCOMPARE(p.page->GetConfig(nullptr, EncodeRecord::Size), 0);
        QCOMPARE(out, QByteArray(EncodeRecord::Size + 1, 'x'));
    }

    void channelBoxHoldsOnlyChannelsThatCanHaveSettings()
    {
        Page p;
        EncodeRecord rec = localRecord();
        // The largest positive 32-bit count. The channel list must be limited before it is filled,
        // otherwise this would add about two billion items.
        rec.setChannelCount(0x7FFFFFFF);
        p.set(rec);
        QCOMPARE(p.box("channelBox")->count(), 64);
        // Channel 40 has no settings block: nothing there can be edited.
        p.channel(40);
        for (const char* name : MainColumn)
            QVERIFY2(!p.box(name)->isEnabled(), name);
        // The boxes disabled for channel 40 must come back for a channel that does have settings.
        p.channel(0);
        for (const char* name : MainColumn)
            QVERIFY2(p.box(name)->isEnabled(), name);
    }

    void networkChannelFollowsTheLocalChannels()
    {
        Page p;
        EncodeRecord rec = hybridRecord();
        // Channel 5 is network index 5 - 4 = 1. Its values differ from those of the other cameras,
        // so reading the wrong index would show.
        setNetStream(rec, true, 1, 0, 1280, 720, 12, 3, 0, 2048);
        p.set(rec);
        const QtMessageHandler previous = qInstallMessageHandler(collectDebug);
        p.channel(5);
        qInstallMessageHandler(previous);
        QVERIFY(debugLines.contains("EncodeDlg::ShowNetData---- 5"));
        QCOMPARE(p.items("compressionBox"), (QStringList{"H264", "H265"}));
        QCOMPARE(p.items("resolutionBox"), (QStringList{"1080p", "720p"}));
        QCOMPARE((QStringList{p.text("compressionBox"), p.text("resolutionBox"), p.text("fpsBox"),
                              p.text("rateControlBox"), p.text("qualityBox"), p.text("bitRateBox")}),
                 (QStringList{"H264", "720p", "12", "CBR", "Bad", "2048"}));
        QCOMPARE(p.items("fpsBox").size(), 25);
        // The top of the list is the limit of the H264 720p choice, which is the size stored here.
        QCOMPARE(p.items("bitRateBox").at(p.items("bitRateBox").size() - 2), QString("4096"));
        // Both sub choices are D1 and differ in compression, so the size is offered once.
        QCOMPARE(p.items("subResolutionBox"), QStringList{"D1"});
        QCOMPARE(p.items("streamBox"), QStringList{"Minor Stream1"});
        // isHidden and not isVisible: the console is never shown in this test, so isVisible would
        // be false for widgets nobody has hidden too.
        QVERIFY(p.w<QCheckBox>("audioBox")->isHidden());
        QVERIFY(p.w<QCheckBox>("subAudioBox")->isHidden());

        // A larger size offers more bit rate at once; the frame-rate list follows next time.
        QVERIFY(p.choose("resolutionBox", "1080p"));
        // H264 at 1080p allows 8192, so the list has to be rebuilt for the new size. The rate of
        // 2048 selected before is kept, as the saved value below shows.
        QCOMPARE(p.items("bitRateBox").at(p.items("bitRateBox").size() - 2), QString("8192"));
        QVERIFY(p.choose("fpsBox", "20"));
        QVERIFY(p.choose("qualityBox", "Best"));
        p.channel(0);
        const EncodeRecord saved = p.get();
        QCOMPARE(saved.netWidth(true, 1), 1920);
        QCOMPARE(saved.netHeight(true, 1), 1080);
        QCOMPARE(saved.netFrameRate(true, 1), 20);
        // "Best" is stored as 0 for a camera, while a local channel stores it as 6. The conversion
        // must run both when showing and when saving.
        QCOMPARE(saved.netQuality(true, 1), 0);
        QCOMPARE(saved.netBitRate(true, 1), 2048);
        QCOMPARE(saved.netFrameRate(true, 0), 25); // the camera next to it is untouched
    }

    void usableAbilityWords_data()
    {
        QTest::addColumn<qlonglong>("word");
        QTest::addColumn<bool>("usable");
        QTest::newRow("-1") << qlonglong(-1) << true;
        QTest::newRow("0x10010") << qlonglong(0x10010) << true;
        QTest::newRow("0x10") << qlonglong(0x10) << false;
        QTest::newRow("0x10000") << qlonglong(0x10000) << false;
        // In -2 the bits 0x10 and 0x10000 are both set, as they are in the usable 0x10010. Testing
        // those two bits alone would therefore not pass this row.
        QTest::newRow("-2") << qlonglong(-2) << false;
    }
    void usableAbilityWords()
    {
        QFETCH(qlonglong, word);
        QFETCH(bool, usable);
        Page p;
        EncodeRecord rec = hybridRecord();
        rec.setNetAbilityWord(0, word);
        p.set(rec);
        p.channel(4);
        for (const char* name : MainColumn)
            QCOMPARE(p.box(name)->isEnabled(), usable);
        QCOMPARE(p.box("subResolutionBox")->isEnabled(), usable);
        QCOMPARE(p.box("resolutionBox")->count() > 0, usable);
        // Set by index, not with choose: on an unusable channel the box is empty, and choose would
        // fail there. An index outside the list leaves the box without a current item.
        p.box("subQualityBox")->setCurrentIndex(5);
        Page::settle();
        p.channel(0);
        const EncodeRecord saved = p.get();
        // Index 5 is "Best", which a camera stores as 0. On the unusable camera the 2 from
        // hybridRecord has to remain.
        QCOMPARE(saved.netQuality(false, 0), usable ? 0 : 2);
        const int configs = L::NetConfigMain, configsSize = 2 * L::NetConfigSize;
        // The camera settings must stay the same exactly when the word is not usable, so the
        // usable rows also check that the edit did arrive.
        QCOMPARE(bytes(saved).mid(configs, configsSize) == bytes(rec).mid(configs, configsSize), !usable);
    }

    void duplicateCompressionsAreListedOnce()
    {
        Page p;
        EncodeRecord rec = hybridRecord();
        // H264 appears three times and 1080p twice. Each list has to drop its repeats and keep the
        // order of first appearance.
        const EncodeRecord::NetChoice choices[] = {
            {0, 1920, 1080, 25, 8192}, {0, 1280, 720, 25, 4096}, {0, 704, 576, 25, 2048}, {4, 1920, 1080, 25, 6144}};
        rec.setNetChoiceCount(true, 0, 4);
        for (int k = 0; k < 4; ++k)
            rec.setNetChoice(true, 0, k, choices[k]);
        p.set(rec);
        p.channel(4);
        QCOMPARE(p.items("compressionBox"), (QStringList{"H264", "H265"}));
        // These are the sizes offered with H264, the stored compression. The 1080p of the H265
        // choice adds no second entry.
        QCOMPARE(p.items("resolutionBox"), (QStringList{"1080p", "720p", "D1"}));
    }

    void lockedStreamsAreShownButNeverWritten_data()
    {
        QTest::addColumn<bool>("mainLocked");
        QTest::newRow("main locked") << true;
        QTest::newRow("sub locked") << false;
    }
    void lockedStreamsAreShownButNeverWritten()
    {
        QFETCH(bool, mainLocked);
        Page p;
        EncodeRecord rec = hybridRecord();
        // Network index 2 is channel 6. Just one of its streams is locked, so the page has to
        // decide per stream and not per camera.
        rec.setNetLocked(mainLocked, 2, 1);
        // The locked stream gets settings unlike those of the open one, so that mixing up the two
        // streams shows in the compression check at the end.
        setNetStream(rec, mainLocked, 2, 4, 1920, 1080, 25, 0, 0, 6144);
        p.set(rec);
        p.channel(6);
        const char* lockedBox = mainLocked ? "qualityBox" : "subQualityBox";
        const char* openBox = mainLocked ? "subQualityBox" : "qualityBox";
        QVERIFY(!p.box(lockedBox)->isEnabled());
        QVERIFY(!p.box(mainLocked ? "rateControlBox" : "subRateControlBox")->isEnabled());
        QVERIFY(!p.edit(mainLocked ? "customEdit" : "subCustomEdit")->isEnabled());
        QCOMPARE(p.text(lockedBox), QString("Best")); // the camera's own setting
        if (mainLocked)
            QCOMPARE(p.text("compressionBox"), QString("H265"));
        // The quality box of the open stream is enabled for VBR only, so that has to be chosen
        // before quality can be edited.
        QVERIFY(p.choose(mainLocked ? "subRateControlBox" : "rateControlBox", "VBR"));
        QVERIFY(p.box(openBox)->isEnabled());
        // Setting the index works although the box is disabled. It puts a value in the box that
        // differs from the stored one, which the save then has to ignore.
        p.box(lockedBox)->setCurrentIndex(0);
        QVERIFY(p.choose(openBox, "Worst"));
        p.channel(0);
        const EncodeRecord saved = p.get();
        // The block of camera 2: the start of the main or sub settings, plus the offset of the
        // stream blocks, plus two blocks for cameras 0 and 1.
        const int lockedAt = (mainLocked ? L::NetConfigMain : L::NetConfigSub) + L::NeBlocks + 2 * L::NetStreamSize;
        QCOMPARE(bytes(saved).mid(lockedAt, L::NetStreamSize), bytes(rec).mid(lockedAt, L::NetStreamSize));
        // The other stream of the camera takes its edit, with its own compression.
        QCOMPARE(saved.netQuality(!mainLocked, 2), 5);
        QCOMPARE(saved.netRateControl(!mainLocked, 2), 1);
        QCOMPARE(saved.netCompression(!mainLocked, 2), 0);
    }

    void customNetworkRateIsBoundedByTheChoice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        // -1: refused, naming the field and the camera's range.
        QTest::newRow("above") << QString("9000") << -1;
        QTest::newRow("a fifth digit") << QString("20000") << 2000;
        QTest::newRow("within") << QString("5000") << 5000;
        QTest::newRow("top") << QString("8192") << 8192;
        QTest::newRow("not a number") << QString("lots") << -1;
        QTest::newRow("zero") << QString("0") << -1;
        QTest::newRow("a minus is refused") << QString("-300") << 300;
    }
    void customNetworkRateIsBoundedByTheChoice()
    {
        QFETCH(QString, typed);
        QFETCH(int, saved);
        Page p;
        p.set(hybridRecord());
        p.channel(4);
        QVERIFY(p.choose("bitRateBox", "Custom"));
        QCOMPARE(p.edit("customEdit")->text(), QString("4096"));
        p.typeCustom("customEdit", typed);
        if (saved < 0)
            refused(p, "Bit Rate(Kb/S), main stream: enter a number from 1 to 8192");
        else
            QCOMPARE(p.get().netBitRate(true, 0), saved);
    }

    // The camera counterpart of boxesWithoutACurrentItemKeepTheStoredByte: values that match no
    // item must survive being shown and saved on the way to another channel.
    void storedNetworkValuesOffTheChoicesAreKept()
    {
        Page p;
        EncodeRecord rec = hybridRecord();
        setNetStream(rec, true, 0, 3, 640, 360, 0, 9, 1, 4096); // MJEPG, a size not listed, no frame rate
        rec.setNetBitRate(false, 0, 0);                          // no rate: "Custom" showing 0
        p.set(rec);
        p.channel(4);
        QCOMPARE(p.text("subBitRateBox"), QString("Custom"));
        QCOMPARE(p.edit("subCustomEdit")->text(), QString("0"));
        QCOMPARE(p.box("compressionBox")->currentIndex(), -1);
        QCOMPARE(p.box("resolutionBox")->currentIndex(), -1);
        QCOMPARE(p.box("fpsBox")->currentIndex(), -1);
        // A stored 9 is outside the camera scale of 0 to 5. The box then shows nothing, where a
        // local channel would show "Best" and store it.
        QCOMPARE(p.box("qualityBox")->currentIndex(), -1);
        p.channel(0);
        const EncodeRecord saved = p.get();
        QCOMPARE(bytes(saved), bytes(rec));
    }

    // Issue 17: a network camera's compressions must not leak into a local channel.
    void localChannelAfterANetworkChannelKeepsItsCompression()
    {
        Page p;
        EncodeRecord rec = hybridRecord();
        rec.setCompression(1, M, 11);
        // 0 is also the camera code for H264. If the camera's list were still in the box, this
        // channel would wrongly show H264 instead of nothing.
        rec.setCompression(2, M, 0); // DIVX_MPEG4, not offered: the box shows nothing
        p.set(rec);
        p.channel(5);
        QCOMPARE(p.items("compressionBox"), (QStringList{"H264", "H265"}));
        p.channel(0);
        QCOMPARE(p.items("compressionBox"), (QStringList{"H264", "H265"}));
        // The texts are the same for cameras and local channels, so only the item data shows which
        // list is in the box: 7 for a local channel, 0 for a camera.
        QCOMPARE(p.box("compressionBox")->itemData(0).toInt(), 7);
        QCOMPARE(p.text("compressionBox"), QString("H264"));
        // Goes through a camera before each local channel, so the compression list is replaced
        // anew each time and not just on the first return.
        p.channel(4);
        p.channel(1);
        QCOMPARE(p.text("compressionBox"), QString("H265"));
        p.channel(6);
        p.channel(2);
        QCOMPARE(p.box("compressionBox")->currentIndex(), -1);
        const EncodeRecord saved = p.get();
        for (int ch = 0; ch < 4; ++ch)
            QCOMPARE(saved.compression(ch, M), rec.compression(ch, M));
        QCOMPARE(bytes(saved), bytes(rec));
    }

    void localChannelAfterANetworkChannelCanBeEditedAgain()
    {
        Page p;
        EncodeRecord rec = hybridRecord();
        rec.setNetAbilityWord(2, 0x10); // not usable: every stream widget disabled
        rec.setNetLocked(true, 1, 1);
        rec.setNetLocked(false, 1, 1);
        p.set(rec);
        // Channel 6 is disabled through its ability word and channel 5 through its two locks.
        // Either way the local channel that follows must be usable again.
        for (int net : {6, 5}) {
            p.channel(net);
            for (const char* name : MainColumn)
                QVERIFY2(!p.box(name)->isEnabled(), name);
            p.channel(3);
            for (const char* name : MainColumn)
                QVERIFY2(p.box(name)->isEnabled(), name);
            QVERIFY(p.box("qualityBox")->isEnabled());
            QVERIFY(p.box("subResolutionBox")->isEnabled());
        }
        // Enabled boxes alone prove little, so channel 3 is also edited: a frame rate and a typed
        // bit rate have to reach its own settings.
        QVERIFY(p.choose("fpsBox", "15"));
        QVERIFY(p.choose("bitRateBox", "Custom"));
        QVERIFY(p.edit("customEdit")->isEnabled());
        p.typeCustom("customEdit", "700");
        const EncodeRecord saved = p.get();
        QCOMPARE(saved.frameRate(3, M), uint8_t(15));
        QCOMPARE(saved.bitRate(3, M), uint16_t(700));
        QCOMPARE(p.items("streamBox"), QStringList{"Minor Stream1"});
    }

    // A new main resolution whose sub sizes lack the sub size shown: the sub stream takes the
    // largest size then offered, shown in its box, so the recorder never gets a pair it refuses.
    void subSizeTheNewMainResolutionLacksBecomesItsLargest_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("shared");
        QTest::newRow("D1") << "D1(704*576)" << 0 << false;
        QTest::newRow("HD1") << "HD1(704*288)" << 1 << false;
        // One resolution for the group: every channel's sub stream follows, also those the limit
        // switch lowers to the new main resolution on the way.
        QTest::newRow("D1 in a shared group") << "D1(704*576)" << 0 << true;
    }
    void subSizeTheNewMainResolutionLacksBecomesItsLargest()
    {
        QFETCH(QString, main);
        QFETCH(int, code);
        QFETCH(bool, shared);
        Page p;
        EncodeRecord rec = localRecord();
        rec.setMainResolutionMask(bits({0, 1, 3, 4, 17}));
        // Codes 17 and 18 offer D1 as a sub size, the others still CIF and QCIF. Leaving 17 for D1
        // or HD1 therefore takes away the sub size chosen below.
        rec.setSubResolutionMask(17, bits({0, 3, 4}));
        rec.setSubResolutionMask(18, bits({0, 3, 4}));
        if (shared) {
            // One group over the four channels with a shared resolution, so that editing channel 1
            // changes the others too.
            rec.setGroup(0, 0x7FFFFFFF, 4, 1);
            rec.setLimitSwitch(1);
        }
        for (int ch = 0; ch < 4; ++ch)
            rec.setResolution(ch, M, 17);
        // Channel 3 starts with another main code and already has D1 as its sub size. In the
        // shared case it has to be corrected although it is never shown.
        rec.setResolution(3, M, 18);
        rec.setResolution(3, S, 0);
        p.set(rec);
        p.channel(1);
        // Valid while the main resolution is 720p. The next step makes the pair invalid, and code
        // 3, CIF, is the larger of the two sizes left.
        QVERIFY(p.choose("subResolutionBox", "D1(704*576)"));
        QVERIFY(p.choose("resolutionBox", main));
        QCOMPARE(p.items("subResolutionBox"), (QStringList{"CIF(352*288)", "QCIF(176*144)"}));
        QCOMPARE(p.text("subResolutionBox"), QString("CIF(352*288)"));
        const EncodeRecord saved = p.get();
        QCOMPARE(int(saved.resolution(1, M)), code);
        QCOMPARE(int(saved.resolution(1, S)), 3);
        for (int ch : {0, 2, 3}) {
            // Without a shared group the other channels must keep what the record had, which for
            // channel 3 is main code 18 with sub size D1.
            QCOMPARE(int(saved.resolution(ch, M)), shared ? code : rec.resolution(ch, M));
            QCOMPARE(int(saved.resolution(ch, S)), shared ? 3 : rec.resolution(ch, S));
        }
    }

    // A typed rate where the stream's range holds nothing (a picture of no known size, a frame
    // rate of 0) is kept within 1 .. 65535, never saved as 0.
    void customRateWithoutARange_data()
    {
        QTest::addColumn<int>("standard");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        QTest::newRow("code 23") << 0 << 23 << "700" << 700;
        // -1: refused, naming the whole range.
        QTest::newRow("code 31, above") << 0 << 31 << "70000" << -1;
        QTest::newRow("code 31, top") << 0 << 31 << "65535" << 65535;
        QTest::newRow("code 27, zero") << 0 << 27 << "0" << -1;
        QTest::newRow("frame rate 0") << 2 << 0 << "700" << 700;
        QTest::newRow("frame rate 0, zero") << 2 << 0 << "0" << -1;
    }
    void customRateWithoutARange()
    {
        QFETCH(int, standard);
        QFETCH(int, resolution);
        QFETCH(QString, typed);
        QFETCH(int, saved);
        Page p;
        EncodeRecord rec = localRecord();
        rec.setMainResolutionMask(bits({0, 3, 4, 17, resolution}));
        // Without a video standard of 0 or 1 the frame-rate lists are empty and 0 stays stored.
        rec.setVideoStandard(standard);
        rec.setResolution(0, M, uint8_t(resolution));
        if (standard != 0)
            rec.setFrameRate(0, M, 0);
        p.set(rec);
        QCOMPARE(p.items("bitRateBox"), QStringList{"Custom"});
        QVERIFY(p.edit("customEdit")->isEnabled());
        p.typeCustom("customEdit", typed);
        if (saved < 0)
            refused(p, "Bit Rate(Kb/S), main stream: enter a number from 1 to 65535");
        else
            QCOMPARE(int(p.get().bitRate(0, M)), saved);
        QCOMPARE(p.edit("customEdit")->toolTip(), QString("From 1 to 65535 Kb/S"));
    }

    // "Custom" chosen in the box: the stored rate is in the edit, all selected and with the
    // focus, so the rate typed next replaces it. Arrowing onto it in the closed list is no
    // choice and leaves the focus in the list; Return there chooses it.
    void choosingCustomLetsTheRateTypedReplaceTheStoredOne()
    {
        Page p;
        QComboBox* rates = focusedRates(p);
        QVERIFY(rates);
        QTest::keyClick(rates, Qt::Key_End);
        Page::settle();
        QCOMPARE(p.text("bitRateBox"), QString("Custom"));
        QLineEdit* custom = p.edit("customEdit");
        QVERIFY(custom->isEnabled());
        QCOMPARE(QApplication::focusWidget(), rates);
        QTest::keyClick(rates, Qt::Key_Return);
        Page::settle();
        QCOMPARE(QApplication::focusWidget(), custom);
        QCOMPARE(custom->selectedText(), QString("1024"));
        QTest::keyClicks(QApplication::focusWidget(), "700");
        QCOMPARE(custom->text(), QString("700"));
        QCOMPARE(p.get().bitRate(0, M), uint16_t(700));

        // Shown with a stored rate off the ladder, "Custom" is selected but the focus stays put.
        EncodeRecord rec = localRecord();
        rec.setBitRate(1, M, 1000);
        p.set(rec);
        QComboBox* channels = p.box("channelBox");
        channels->setFocus();
        QTest::keyClick(channels, Qt::Key_Down);
        Page::settle();
        QCOMPARE(p.text("bitRateBox"), QString("Custom"));
        QCOMPARE(QApplication::focusWidget(), channels);
    }

    // Arrowing through the closed list passes "Custom" and goes on; choosing it in the open
    // list goes on into its edit.
    void arrowingPastCustomStaysInTheList()
    {
        Page p;
        QComboBox* rates = focusedRates(p);
        QVERIFY(rates);
        QLineEdit* custom = p.edit("customEdit");
        QTest::keyClick(rates, Qt::Key_End);
        Page::settle();
        QTest::keyClick(rates, Qt::Key_Up);
        Page::settle();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rates));
        QVERIFY(p.text("bitRateBox") != QString("Custom"));
        QVERIFY(!custom->isEnabled());
        // Chosen in the open list, by the keyboard there.
        rates->showPopup();
        QTRY_VERIFY_WITH_TIMEOUT(rates->view()->isVisible(), TimeoutMs);
        rates->view()->setCurrentIndex(rates->model()->index(rates->count() - 1, 0));
        QTest::keyClick(rates->view(), Qt::Key_Return);
        Page::settle();
        QCOMPARE(p.text("bitRateBox"), QString("Custom"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(custom), TimeoutMs);
    }

    // The custom edits take the numbers of their stream's range and say it in the tooltip.
    void customEditsTakeTheStreamsRange_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("main");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        // An empty resolution keeps the stored one. The local range follows the picture size: CIF
        // gets 192 to 1024, half of what D1 gets.
        QTest::newRow("local main D1") << 0 << true << QString() << 384 << 2048;
        QTest::newRow("local main CIF") << 0 << true << "CIF(352*288)" << 192 << 1024;
        QTest::newRow("local sub CIF") << 0 << false << QString() << 192 << 1024;
        QTest::newRow("camera main 1080p") << 4 << true << QString() << 1 << 8192;
        QTest::newRow("camera main 720p") << 4 << true << "720p" << 1 << 4096;
        QTest::newRow("camera sub D1") << 4 << false << QString() << 1 << 1024;
    }
    void customEditsTakeTheStreamsRange()
    {
        QFETCH(int, channel);
        QFETCH(bool, main);
        QFETCH(QString, resolution);
        QFETCH(int, low);
        QFETCH(int, high);
        Page p;
        p.set(hybridRecord());
        p.channel(channel);
        if (!resolution.isEmpty())
            QVERIFY(p.choose(main ? "resolutionBox" : "subResolutionBox", resolution));
        QVERIFY(p.choose(main ? "bitRateBox" : "subBitRateBox", "Custom"));
        QLineEdit* custom = p.edit(main ? "customEdit" : "subCustomEdit");
        QCOMPARE(custom->toolTip(), QString("From %1 to %2 Kb/S").arg(low).arg(high));
        const QValidator* v = custom->validator();
        QVERIFY(v);
        // validate takes its text and position by reference and may change them, so it is given
        // copies.
        auto state = [v](const QString& text) {
            QString t = text;
            int pos = 0;
            return v->validate(t, pos);
        };
        QCOMPARE(state(QString::number(low)), QValidator::Acceptable);
        QCOMPARE(state(QString::number(high)), QValidator::Acceptable);
        // One above the top need not be Invalid, only not Acceptable: 2049 has as many digits as
        // 2048 and can be typed. Ten times the top has a digit more and is refused outright.
        QVERIFY(state(QString::number(high + 1)) != QValidator::Acceptable);
        QCOMPARE(state(QString::number(high * 10)), QValidator::Invalid);
        QCOMPARE(state("-" + QString::number(low)), QValidator::Invalid);
        QCOMPARE(state("1,024"), QValidator::Invalid);
        QCOMPARE(state("12a"), QValidator::Invalid);
        // Left with a number outside the range, the edit shows the rate that will be saved.
        p.typeCustom(main ? "customEdit" : "subCustomEdit", QString::number(high + 1));
        QTest::keyClick(custom, Qt::Key_Return);
        QCOMPARE(custom->text(), QString::number(high));
    }

    // With its own sheet's border the edit loses the style's disabled frame; the page's rule
    // gives a disabled edit a grey face instead.
    void disabledCustomEditLooksDisabled()
    {
        Page p;
        p.console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.console));
        p.set(localRecord());
        QLineEdit* custom = p.edit("customEdit");
        QVERIFY(!custom->isEnabled());
        // The centre of the edit, away from the border, so the pixel shows the face colour.
        const QPoint inside(custom->width() / 2, custom->height() / 2);
        const QColor off = custom->grab().toImage().pixelColor(inside);
        QVERIFY(p.choose("bitRateBox", "Custom"));
        QVERIFY(custom->isEnabled());
        // Removes the rate placed there by choosing "Custom", so that neither its digits nor their
        // selection cover the sampled pixel.
        custom->clear();
        const QColor on = custom->grab().toImage().pixelColor(inside);
        QCOMPARE(off, QColor(240, 240, 240));
        QVERIFY2(off != on, qPrintable(on.name()));
        QCOMPARE(custom->styleSheet(), QStringLiteral("QLineEdit{border:1px solid rgb(180, 180, 180);}"));
    }

    // The boxes' own sheet draws their border, which replaces the style's disabled frame: the
    // page's rule gives a disabled box a grey face, so the empty boxes of a camera without
    // settings do not look like ones waiting for a choice.
    void disabledBoxesLookDisabled()
    {
        Page p;
        p.console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.console));
        EncodeRecord rec = hybridRecord();
        rec.setNetAbilityWord(2, 0x10);
        p.set(rec);
        // Inside the border, left of any text.
        auto face = [](QComboBox* box) { return box->grab().toImage().pixelColor(3, box->height() / 2); };
        QMap<QString, QColor> enabled;
        for (const char* name : {"compressionBox", "resolutionBox", "fpsBox", "subFpsBox", "bitRateBox"}) {
            QVERIFY2(p.box(name)->isEnabled(), name);
            enabled.insert(QString::fromLatin1(name), face(p.box(name)));
        }
        p.channel(6);
        for (QComboBox* box : p.page->findChildren<QComboBox*>()) {
            if (box == p.box("channelBox")) {
                QVERIFY(box->isEnabled());
                QVERIFY2(face(box) != QColor(240, 240, 240), qPrintable(face(box).name()));
                continue;
            }
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
            QCOMPARE(face(box), QColor(240, 240, 240));
            if (enabled.contains(box->objectName()))
                QVERIFY2(enabled.value(box->objectName()) != face(box), qPrintable(box->objectName()));
        }
        QCOMPARE(p.box("fpsBox")->palette().color(QPalette::Disabled, QPalette::Text), QColor(150, 150, 150));
    }

    // A camera whose settings the recorder does not offer: nothing of the channel shown before
    // stays in its boxes, and none can be used.
    void channelWithoutOfferedSettingsShowsEmptyDisabledBoxes_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("after a local channel") << 0;
        QTest::newRow("after a camera") << 4;
    }
    void channelWithoutOfferedSettingsShowsEmptyDisabledBoxes()
    {
        QFETCH(int, before);
        Page p;
        EncodeRecord rec = hybridRecord();
        rec.setNetAbilityWord(2, 0x10);
        p.set(rec);
        p.channel(before);
        // Fills the edit and its tooltip, so there is something left over that the switch to
        // channel 6 has to clear.
        QVERIFY(p.choose("bitRateBox", "Custom"));
        p.channel(6);
        // Goes over all the combo boxes the page has, including the stream box, so one added later
        // is covered too. The channel box is the exception, as the user needs it to get away from
        // this channel.
        for (QComboBox* box : p.page->findChildren<QComboBox*>()) {
            if (box == p.box("channelBox"))
                continue;
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
            QVERIFY2(box->currentText().isEmpty(), qPrintable(box->objectName() + ": " + box->currentText()));
        }
        for (QLineEdit* e : p.page->findChildren<QLineEdit*>()) {
            QVERIFY2(!e->isEnabled(), qPrintable(e->objectName()));
            QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
            QVERIFY2(e->toolTip().isEmpty(), qPrintable(e->objectName() + ": " + e->toolTip()));
        }
        QVERIFY(p.w<QCheckBox>("audioBox")->isHidden());
        QVERIFY(p.w<QCheckBox>("subAudioBox")->isHidden());
        // Its own values again when the channel comes back.
        p.channel(before);
        QVERIFY(p.box("qualityBox")->currentIndex() >= 0);
        // The audio boxes belong to local channels: they must be back after channel 0 and still
        // hidden after channel 4.
        QCOMPARE(p.w<QCheckBox>("audioBox")->isHidden(), before >= 4);
        // "Custom" was chosen but the rate in the edit was left alone, so all the switching must
        // not have changed a byte.
        QCOMPARE(bytes(p.get()), bytes(rec));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the suite. The moc include
// after it is required because classes with Q_OBJECT are defined in a source file and not in a
// header.
QTEST_MAIN(EncodeDlgTest)
#include "tst_encodedlg.moc"
