/*
 * Drives KvMessageBox::ShowMessage as a user would and checks what it returns and how the box
 * looked. The call comes back only when the box has been answered, so a case queues its reactions
 * with ModalAnswer first, then makes the call, and afterwards reads the result and the snapshot
 * ModalAnswer kept. Mouse input goes through pressAt, moveTo and releaseAt, which build the Qt
 * events by hand inside a queued reaction. The ModalAnswer state is static and shared by the
 * cases, so init() resets it and cleanup() demands that no reaction was left over or timed out.
 */
#include <QtTest>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include "support/ModalAnswer.h"
#include "widgets/KvMessageBox.h"

namespace {

// Single bits that are combined with | into the button mask and come back one at a time as the
// result. kYes | kNo is the 0x14000 that some rows write out.
const int kOk = 0x400;
const int kYes = 0x4000;
const int kNo = 0x10000;

// The two samples lie on either side of the box's minimum width: this one fits into 270 pixels,
// the long one has to widen the box. sizeFollowsText() checks that both still do so with the font
// in use.
const char* const kShortText = "Please Select HDD!";
const char* const kLongText =
    "System needs to restart to activate new disk status. Would you like to restart now?";

// Sends a mouse event at the box position LOCAL to whichever widget is there, as the
// window system would; events a child ignores travel on to the box.
void pressAt(QWidget* box, const QPoint& local, Qt::MouseButton button)
{
    // childAt() gives null where no child covers the point, for example at the very top edge; the
    // box itself is the receiver then.
    QWidget* target = box->childAt(local);
    if (!target)
        target = box;
    // A mouse event carries its position in the receiver's own coordinates, so the box position is
    // converted to the child's. The global position is the same for both.
    const QPoint pos = target->mapFrom(box, local);
    QMouseEvent event(QEvent::MouseButtonPress, pos, box->mapToGlobal(local), button, button,
                      Qt::NoModifier);
    // sendEvent() delivers before it returns, which is why the event can live on the stack and the
    // caller can read the box's new position right away.
    QApplication::sendEvent(target, &event);
}

// Moves and releases go to the box, which holds the implicit mouse grab of the press.
void moveTo(QWidget* box, const QPoint& global, Qt::MouseButtons buttons)
{
    // A move has no button of its own: the first button argument is NoButton and the held ones go
    // in the second. The local position is worked out from the global one at this moment, because
    // an earlier move may have shifted the box.
    QMouseEvent event(QEvent::MouseMove, box->mapFromGlobal(global), global, Qt::NoButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

void releaseAt(QWidget* box, const QPoint& global, Qt::MouseButton button)
{
    // The last button argument is the state after the event, so a release of the only held button
    // reports none.
    QMouseEvent event(QEvent::MouseButtonRelease, box->mapFromGlobal(global), global, button,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
}

// The application font measured on a top-level widget of the same screen as the box.
QFontMetrics screenFontMetrics()
{
    // Passed as the paint device, so the metrics use a widget's resolution and not a default one.
    // sizeFollowsText() compares sizes to the pixel and would fail on other metrics.
    QWidget probe;
    return QFontMetrics(QApplication::font(), &probe);
}

// Looks for text ink: a pixel counts only if it is dark and fully opaque, so the translucent
// shadow and the see-through corners are left out.
bool hasDarkPixel(const QImage& img, const QRect& area)
{
    // Keeps pixel() inside the image. If the area lies wholly outside, the intersection is empty,
    // the loops do not run and the result is false.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128 && qAlpha(img.pixel(x, y)) == 255)
                return true;
    return false;
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    // init() and cleanup() are names Qt Test knows: they run around every test function, and for
    // one with a table around each row.
    void init();
    void cleanup();

    void windowSetup();
    void buttonsInFixedOrderRightAligned_data();
    void buttonsInFixedOrderRightAligned();
    void returnClicksTheDefaultButton_data();
    void returnClicksTheDefaultButton();
    void escapeReturnsOk_data();
    void escapeReturnsOk();
    void sizeFollowsText_data();
    void sizeFollowsText();
    void longAndSeveralLineTextsAreBroken_data();
    void longAndSeveralLineTextsAreBroken();
    void painting();
    void dragOnlyByTitleStripWithLeftButton_data();
    void dragOnlyByTitleStripWithLeftButton();
    void nestedBoxesAreAnsweredInOrder();
    void answerGivesUpWhenNoBoxAppears();
};

// Clears what an earlier failed row may have left, so that an old reaction cannot answer the next
// row's box.
void TestMessageBox::init()
{
    ModalAnswer::reset();
}

// A reaction still pending means that fewer boxes came up than the case expected. A failing
// QCOMPARE leaves the function at once and skips the reset at the end; init() makes up for that.
void TestMessageBox::cleanup()
{
    QCOMPARE(ModalAnswer::pendingCount(), 0);
    QCOMPARE(ModalAnswer::timedOutCount(), 0);
    ModalAnswer::reset();
}

void TestMessageBox::windowSetup()
{
    // Filled while the box is open and checked after the call, since the box is gone by then. A
    // failing check inside the lambda would also only leave the lambda, not the test.
    struct Seen {
        bool parentless = false;
        Qt::WindowModality modality = Qt::NonModal;
        Qt::WindowFlags flags;
        bool translucent = false;
        QSize minimum;
        QString title;
        // A QPointer turns null when its widget is destroyed, which the last check of this test
        // relies on.
        QPointer<QWidget> box;
    } seen;
    // This reaction only looks and leaves the box open; the click queued after it closes the box.
    // In the other order there would be no box left to look at.
    ModalAnswer::actLater([&seen](QWidget* box) {
        seen.box = box;
        seen.parentless = box->parentWidget() == nullptr;
        seen.modality = box->windowModality();
        seen.flags = box->windowFlags();
        seen.translucent = box->testAttribute(Qt::WA_TranslucentBackground);
        seen.minimum = box->minimumSize();
        // Takes the first label found, so the title check holds only while the title label is that
        // one.
        if (QLabel* label = box->findChild<QLabel*>())
            seen.title = label->text();
    });
    ModalAnswer::clickButtonLater(QStringLiteral("Ok"));

    // A real, visible caller is passed so that the parentless check means something: the box must
    // not take it as its parent.
    QWidget caller;
    caller.show();
    const int result = KvMessageBox::ShowMessage(&caller, QStringLiteral("Information"),
                                                 QString::fromLatin1(kShortText), kOk);
    QCOMPARE(result, kOk);
    QVERIFY(seen.parentless);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(seen.flags & Qt::FramelessWindowHint);
    QVERIFY(seen.flags & Qt::WindowCloseButtonHint);
    // One of the three hints is enough to make the masked value nonzero and fail the check.
    QVERIFY(!(seen.flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint)));
    QVERIFY(seen.translucent);
    QCOMPARE(seen.minimum, QSize(270, 140));
    QCOMPARE(seen.title, QStringLiteral("Information"));
    QCOMPARE(ModalAnswer::lastShown().className, QStringLiteral("KvMessageBox"));
    QCOMPARE(ModalAnswer::lastShown().text, QString::fromLatin1(kShortText));

    // The box lives only for the call.
    QVERIFY(seen.box.isNull());
}

void TestMessageBox::buttonsInFixedOrderRightAligned_data()
{
    // The values of a row must follow the order and the types of these columns. click is the
    // caption to press, expected the bit that must come back.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("expected");

    QTest::newRow("ok") << kOk << QStringList{"Ok"} << "Ok" << kOk;
    QTest::newRow("yes/no, no") << (kYes | kNo) << QStringList{"Yes", "No"} << "No" << kNo;
    QTest::newRow("yes/no, yes") << 0x14000 << QStringList{"Yes", "No"} << "Yes" << kYes;
    // The mask is a set, so the order in which its bits are written says nothing; the captions
    // must come out as Ok, Yes, No.
    QTest::newRow("all three, yes") << (kNo | kOk | kYes) << QStringList{"Ok", "Yes", "No"} << "Yes" << kYes;
    QTest::newRow("no and ok, ok") << (kNo | kOk) << QStringList{"Ok", "No"} << "Ok" << kOk;
    // 0x1 and 0x2000 have no button here and must neither add one nor disturb No.
    QTest::newRow("other bits ignored") << (kNo | 0x1 | 0x2000) << QStringList{"No"} << "No" << kNo;
    // The order does not follow the bit values: Discard (0x800000) stands before Cancel
    // (0x400000).
    QTest::newRow("save/discard/cancel, discard") << (0x800 | 0x800000 | 0x400000)
                                                  << QStringList{"Save", "Discard", "Cancel"} << "Discard" << 0x800000;
    QTest::newRow("save/discard/cancel, cancel") << (0x800 | 0x800000 | 0x400000)
                                                 << QStringList{"Save", "Discard", "Cancel"} << "Cancel" << 0x400000;
    QTest::newRow("save/discard/cancel, save") << (0x800 | 0x800000 | 0x400000)
                                               << QStringList{"Save", "Discard", "Cancel"} << "Save" << 0x800;
}

void TestMessageBox::buttonsInFixedOrderRightAligned()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QString, click);
    QFETCH(int, expected);

    ModalAnswer::clickButtonLater(click);
    const int result = KvMessageBox::ShowMessage(nullptr, QStringLiteral("Warning"),
                                                 QString::fromLatin1(kShortText), buttons);
    QCOMPARE(result, expected);
    QCOMPARE(ModalAnswer::shownCount(), 1);

    // A snapshot taken while the box was up; the geometries below can be read although the box no
    // longer exists.
    const ModalAnswer::Shown box = ModalAnswer::lastShown();
    QCOMPARE(box.buttonTexts(), captions);
    const int w = box.geometry.width();
    const int h = box.geometry.height();
    // Right-aligned in the bottom row: box margins right 4 and bottom 7, row margins
    // right 12 and bottom 6.
    const ModalAnswer::Button& last = box.buttons.last();
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. In a box 270 wide
    // the last button ends at 270 - 1 - 16 = 253.
    QCOMPARE(last.geometry.right(), w - 1 - (4 + 12));
    for (int i = 0; i < box.buttons.size(); ++i) {
        const QRect g = box.buttons.at(i).geometry;
        QCOMPARE(g.size(), QSize(70, 25));
        // The same for the bottom edge: in a box 140 high the buttons end at 140 - 1 - 13 = 126.
        QCOMPARE(g.bottom(), h - 1 - (7 + 6));
        // Neighbours may not touch or overlap, which also proves that the captions compared above
        // run from left to right.
        if (i > 0)
            QVERIFY(box.buttons.at(i - 1).geometry.right() < g.left());
    }
}

void TestMessageBox::returnClicksTheDefaultButton_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("expected");
    // A question that destroys something must not be answered Yes by a stray Return.
    QTest::newRow("yes/no, default no") << (kYes | kNo) << kNo << kNo;
    // A default of 0 names no button; Return then takes Yes, the first of the row.
    QTest::newRow("yes/no, no default") << (kYes | kNo) << 0 << kYes;
    QTest::newRow("save/discard/cancel, default cancel") << (0x800 | 0x800000 | 0x400000) << 0x400000 << 0x400000;
    // kNo is not in the mask, so it cannot be the default and Return falls back to Ok.
    QTest::newRow("default not among the buttons") << kOk << kNo << kOk;
}

void TestMessageBox::returnClicksTheDefaultButton()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, expected);
    // A real key press goes to the widget with the focus, so that one gets it here; the box is the
    // fallback if nothing inside it has the focus.
    ModalAnswer::actLater([](QWidget* box) {
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key_Return);
    }, 0, "KvMessageBox");
    const int result = KvMessageBox::ShowMessage(nullptr, QStringLiteral("Warning"),
                                                 QString::fromLatin1(kShortText), buttons, defaultButton);
    QCOMPARE(result, expected);
}

// Escape gives kOk even if Ok was not offered, so a dismissed Yes/No box returns neither kYes nor
// kNo. A caller has to test for the answer it wants, not for the absence of the other.
void TestMessageBox::escapeReturnsOk_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("buttonCount");

    QTest::newRow("yes/no dismissed") << 0x14000 << 2;
    QTest::newRow("ok dismissed") << kOk << 1;
    // Without buttons Escape must still end the box, or the call would not return.
    QTest::newRow("no buttons at all") << 0 << 0;
    QTest::newRow("only unknown bits") << 0x2000 << 0;
    QTest::newRow("save/discard/cancel") << (0x800 | 0x800000 | 0x400000) << 3;
}

void TestMessageBox::escapeReturnsOk()
{
    QFETCH(int, buttons);
    QFETCH(int, buttonCount);

    ModalAnswer::pressEscapeLater(0, "KvMessageBox");
    const int result = KvMessageBox::ShowMessage(nullptr, QStringLiteral("Warning"),
                                                 QString::fromLatin1(kLongText), buttons);
    QCOMPARE(result, kOk);
    QCOMPARE(ModalAnswer::shownCount(), 1);
    // Makes sure the box really had the buttons of the row, so that kOk came from Escape and not
    // from a box built differently.
    QCOMPARE(ModalAnswer::lastShown().buttons.size(), buttonCount);
    QCOMPARE(ModalAnswer::lastShown().answer, QStringLiteral("Escape"));
}

void TestMessageBox::sizeFollowsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QString::fromLatin1(kShortText);
    QTest::newRow("long") << QString::fromLatin1(kLongText);
    // An empty text measures 0 by 0; 60 by 95 is below the minimum, so the box is 270 by 140.
    QTest::newRow("empty") << QString();
}

void TestMessageBox::sizeFollowsText()
{
    QFETCH(QString, text);

    ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
    QCOMPARE(KvMessageBox::ShowMessage(nullptr, QStringLiteral("Error"), text, kOk), kOk);

    const QRect bounds = screenFontMetrics().boundingRect(text);
    // The text's bounds plus fixed space, but not below the minimum: the width grows once the text
    // is wider than 210 pixels, the height once it is higher than 45.
    const QSize expected(qMax(270, bounds.width() + 60), qMax(140, bounds.height() + 95));
    QCOMPARE(ModalAnswer::lastShown().geometry.size(), expected);
    // Checks the samples themselves: if the font made the short text too wide or the long one too
    // narrow, the rows would no longer cover both sides of the maximum.
    if (text == QLatin1String(kShortText))
        QCOMPARE(expected, QSize(270, 140));
    if (text == QLatin1String(kLongText))
        QVERIFY(expected.width() > 270);
}

void TestMessageBox::longAndSeveralLineTextsAreBroken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("two lines") << QStringLiteral("Disk-3 will be formatted.\nWould you like to restart now?") << 2;
    // The newline gives the first break, and the second part is too wide for one line and needs
    // two: 1 + 2 = 3.
    QTest::newRow("a long line after a short one")
        << QStringLiteral("Period2 ends before it starts.\nSplit it at midnight: 12:00:00-23:59:59 on this day, "
                          "00:00:00-08:00:00 on the next day, and tick the next day's period as well.")
        << 3;
}

// A text of several lines takes as many, none of them wider than the box allows.
void TestMessageBox::longAndSeveralLineTextsAreBroken()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
    QCOMPARE(KvMessageBox::ShowMessage(nullptr, QStringLiteral("Warning"), text, kOk), kOk);
    const QSize size = ModalAnswer::lastShown().geometry.size();
    const QFontMetrics fm = screenFontMetrics();
    // 560 is the widest a text line may be and 60 the space beside it, so the box stays within
    // 620.
    QVERIFY2(size.width() <= 560 + 60, qPrintable(QString::number(size.width())));
    // Leading lies only between lines, so it is taken off once. With a line spacing of 20 and a
    // leading of 2, three lines need 3 * 20 + 95 - 2 = 153. It is a lower bound, as another font
    // may break the text into more lines.
    QVERIFY2(size.height() >= lines * fm.lineSpacing() + 95 - fm.leading(), qPrintable(QString::number(size.height())));
}

void TestMessageBox::painting()
{
    ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
    KvMessageBox::ShowMessage(nullptr, QStringLiteral("Error"), QString::fromLatin1(kLongText), kOk);
    const ModalAnswer::Shown box = ModalAnswer::lastShown();
    const QImage img = box.image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    // Holds only at one image pixel per widget pixel, which the fixed coordinates below depend on.
    QCOMPARE(img.size(), box.geometry.size());

    // Title strip under the title label (x 5 .. w-5, y 3 .. 32), away from the centred title.
    QCOMPARE(img.pixel(8, 10), qRgb(235, 246, 251));
    // qRgb() sets alpha to 255, so these comparisons also prove that the pixels are opaque.
    QCOMPARE(img.pixel(w - 8, 30), qRgb(235, 246, 251));
    // White body below the strip, grey button strip at the bottom left of the buttons.
    QCOMPARE(img.pixel(8, 40), qRgb(255, 255, 255));
    // White at h - 54 and grey at h - 50 pin the upper edge of the button strip to the few rows
    // between them.
    QCOMPARE(img.pixel(w / 2, h - 54), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(8, h - 50), qRgb(240, 240, 240));
    QCOMPARE(img.pixel(8, h - 9), qRgb(240, 240, 240));
    // The shadow frame is translucent, and the frame's corner pixels are see-through.
    QVERIFY(qAlpha(img.pixel(2, h / 2)) > 0 && qAlpha(img.pixel(2, h / 2)) < 255);
    QVERIFY(qAlpha(img.pixel(w / 2, h - 2)) > 0 && qAlpha(img.pixel(w / 2, h - 2)) < 255);
    // The outermost column may be fully transparent, so only opaque is ruled out.
    QVERIFY(qAlpha(img.pixel(w - 1, h / 2)) < 255);
    // The text is painted from (30, 45), left-aligned on one line.
    const QRect text = screenFontMetrics().boundingRect(QString::fromLatin1(kLongText));
    QVERIFY(hasDarkPixel(img, QRect(30, 45, 12, text.height())));
    // Covers x 6 to 28, from just inside the shadow frame up to the text's left edge; centred or
    // shifted text would leave ink here.
    QVERIFY(!hasDarkPixel(img, QRect(6, 45, 23, text.height())));
    QVERIFY(!hasDarkPixel(img, QRect(6, 36, w - 12, 8)));
}

void TestMessageBox::dragOnlyByTitleStripWithLeftButton_data()
{
    QTest::addColumn<int>("y");
    // Stored as int and cast back to Qt::MouseButton in the test, so the enum need not be known to
    // the meta-type system.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("drags");

    // y 1 is above the title label, so the press lands on the box itself; y 15 lands on the label
    // and must drag as well.
    QTest::newRow("top edge, left") << 1 << int(Qt::LeftButton) << true;
    QTest::newRow("title label, left") << 15 << int(Qt::LeftButton) << true;
    QTest::newRow("y 29, left") << 29 << int(Qt::LeftButton) << true;
    // The label reaches down to y 32, so this press still hits it. The limit is therefore the
    // position in the box, not the widget under the mouse.
    QTest::newRow("y 30, left") << 30 << int(Qt::LeftButton) << false;
    QTest::newRow("body, left") << 70 << int(Qt::LeftButton) << false;
    QTest::newRow("title, right") << 15 << int(Qt::RightButton) << false;
    QTest::newRow("title, middle") << 15 << int(Qt::MiddleButton) << false;
}

void TestMessageBox::dragOnlyByTitleStripWithLeftButton()
{
    QFETCH(int, y);
    QFETCH(int, button);
    QFETCH(bool, drags);

    QPoint start, afterMove, afterRelease;
    ModalAnswer::actLater(
        [&](QWidget* box) {
            start = box->pos();
            const QPoint local(20, y);
            // Taken before the box moves. Later points are offsets from this fixed screen
            // position; mapping them from the box again would add its own movement.
            const QPoint global = box->mapToGlobal(local);
            const Qt::MouseButton b = Qt::MouseButton(button);
            pressAt(box, local, b);
            moveTo(box, global + QPoint(40, 25), b);
            afterMove = box->pos();
            releaseAt(box, global + QPoint(40, 25), b);
            // A further move after the release, with no button held, must not pull the box along.
            moveTo(box, global + QPoint(90, 60), Qt::NoButton);
            afterRelease = box->pos();
        },
        0, "KvMessageBox");
    // The mouse reaction leaves the box open; this one, queued second, ends it.
    ModalAnswer::pressEscapeLater(0, "KvMessageBox");

    QCOMPARE(KvMessageBox::ShowMessage(nullptr, QStringLiteral("Error"),
                                       QString::fromLatin1(kShortText), kOk),
             kOk);
    QCOMPARE(afterMove, drags ? start + QPoint(40, 25) : start);
    QCOMPARE(afterRelease, afterMove);
}

void TestMessageBox::nestedBoxesAreAnsweredInOrder()
{
    // A box opened while another one runs is answered first; then the outer one.
    int inner = -1;
    // This reaction does not return until the inner box is closed, so the next queued reaction
    // runs inside it and meets the inner box, not the outer.
    ModalAnswer::actLater([&inner](QWidget*) {
        inner = KvMessageBox::ShowMessage(nullptr, QStringLiteral("Error"),
                                          QStringLiteral("Operate Failed!"), kOk);
    });
    ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
    // Used only after the inner call has returned, so it reaches the outer box. Swapping the two
    // clicks would look for No in a box that has only Ok.
    ModalAnswer::clickButtonLater(QStringLiteral("No"));

    const int outer = KvMessageBox::ShowMessage(nullptr, QStringLiteral("Warning"),
                                                QString::fromLatin1(kLongText), 0x14000);
    QCOMPARE(inner, kOk);
    QCOMPARE(outer, kNo);
    // One entry per reaction, in the order they ran: the outer box when the inner one was opened,
    // then the inner box, then the outer box again.
    const auto shown = ModalAnswer::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(1).text, QStringLiteral("Operate Failed!"));
    QCOMPARE(shown.at(1).title, QStringLiteral("Error"));
    QCOMPARE(shown.at(2).text, QString::fromLatin1(kLongText));
    QCOMPARE(shown.at(2).answer, QStringLiteral("No"));
}

void TestMessageBox::answerGivesUpWhenNoBoxAppears()
{
    // Shortens the wait for a box that does not come. The number is part of the warning text
    // expected below, so the two must change together.
    ModalAnswer::setTimeout(100);
    ModalAnswer::clickButtonLater(QStringLiteral("Ok"));
    // Has to be set up before the wait in which the warning appears; Qt Test also fails the case
    // if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "ModalAnswer: no modal widget to answer within 100 ms");
    // 2000 ms is only an upper limit, far above the 100 ms after which the reaction gives up.
    QVERIFY(!ModalAnswer::waitDone(2000));
    QCOMPARE(ModalAnswer::pendingCount(), 0);
    QCOMPARE(ModalAnswer::timedOutCount(), 1);
    QCOMPARE(ModalAnswer::shownCount(), 0);
    // cleanup() fails on a timeout count other than 0, and this case has just produced one on
    // purpose.
    ModalAnswer::reset();
}

// The class is declared in a .cpp file, so its moc output has to be included here or the slots
// would not link.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
