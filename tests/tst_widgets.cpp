/*
 * Tests the embedded images and three custom widgets by sending them synthetic events and
 * comparing rendered pixels. Mouse and hover events go straight to the widget through sendEvent,
 * which returns after handling, so the result can be checked on the next line. grabImage turns the
 * widget's current look into an image of one fixed format. The drag tests show a real window first
 * and measure from where it ends up, while the painting tests need no visible window.
 */
#include <QPainter>
#include <QtTest>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>
#include <QSignalSpy>

#include "widgets/ColorLabel.h"
#include "widgets/DropShadowWidget.h"
#include "widgets/PushButton.h"

namespace {

// Sends a mouse event to W at the global position GLOBAL, with the local position
// derived from the widget's current place, as the window system would.
void sendMouse(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // Mapping happens on each call because a drag moves the window: the same global point then has
    // another local position.
    QMouseEvent event(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void sendLocal(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // Takes the local point as given, which suits the buttons here because they stay in place and
    // the tests reason in button coordinates.
    QMouseEvent event(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void sendPlain(QWidget* w, QEvent::Type type)
{
    // Enter and Leave are sent this way, so hover changes do not depend on where the real pointer
    // is.
    QEvent event(type);
    QApplication::sendEvent(w, &event);
}

QImage grabImage(QWidget* w)
{
    // The common format lets two results be compared with ==, and grab() also renders a widget
    // that was never shown.
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Alpha of each shadow outline, innermost first.
const int kOutlineAlpha[10] = {150, 100, 79, 63, 50, 38, 27, 17, 8, 0};

// With antialiasing a one-pixel pen on an integer edge covers half of the two pixels it
// straddles. The pixel D steps outside the panel's edge (D = 1 is the first one outside)
// receives half of outline D-1 and then, on top, half of outline D.
int expectedShadowAlpha(int d)
{
    // For D = 1 the layers are 150/255/2 = 0.294 and 100/255/2 = 0.196. Together they give 0.294 +
    // 0.196 * 0.706 = 0.433, which is alpha 110.
    double a = 0.0;
    for (int i : {d - 1, d}) {
        // For D = 10 the second index would be 10, past the last outline. Only outline 9 remains,
        // with alpha 0, so the result is 0.
        if (i < 0 || i > 9)
            continue;
        const double layer = kOutlineAlpha[i] / 255.0 * 0.5;
        // Source-over blending: the later outline adds only to the share still uncovered.
        a = a + layer * (1.0 - a);
    }
    return int(a * 255.0 + 0.5);
}

}  // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void resourceImages_data();
    void resourceImages();
    void busyAnimationIsAnimatedGif();

    void dropShadowWindowSetup();
    void dropShadowLeftDragMoves();
    void dropShadowNotMovableNeverMoves();
    void dropShadowRightPressOnlyRecordsOffset();
    void dropShadowReleaseEndsDrag_data();
    void dropShadowReleaseEndsDrag();
    void dropShadowPanelAndOutline();
    void dropShadowFollowsItsSize();

    void pushButtonTakesImageSize_data();
    void pushButtonTakesImageSize();
    void pushButtonPaintsImageOfState();
    void pushButtonClickEmitsOnce();
    void pushButtonReleaseOutsideEmitsNothing();
    void pushButtonRightPressChangesNothing();
    void pushButtonMissingHoverPaintsNothing();

    void colorLabelDefaults();
    void colorLabelPaintsOpaque_data();
    void colorLabelPaintsOpaque();
};

void TestWidgets::resourceImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");

    QTest::newRow("exit") << ":/OrvConfig/exit" << QSize(10, 10);
    QTest::newRow("exit_hover") << ":/OrvConfig/exit_hover" << QSize(10, 10);
    QTest::newRow("exit_pressed") << ":/OrvConfig/exit_pressed" << QSize(10, 10);
    QTest::newRow("setting") << ":/OrvConfig/setting" << QSize(16, 16);
    QTest::newRow("setting_hover") << ":/OrvConfig/setting_hover" << QSize(16, 16);
    QTest::newRow("setting_pressed") << ":/OrvConfig/setting_pressed" << QSize(16, 16);
    QTest::newRow("checkbox") << ":/OrvConfig/checkbox" << QSize(14, 14);
    QTest::newRow("checkbox_checked") << ":/OrvConfig/checkbox_checked" << QSize(14, 14);
    QTest::newRow("combox_down") << ":/OrvConfig/combox_down" << QSize(10, 6);
    QTest::newRow("combox_hover") << ":/OrvConfig/combox_hover" << QSize(10, 6);
    QTest::newRow("branch-open") << ":/deviceTree/Resources/deviceTree/branch-open.png" << QSize(9, 9);
    QTest::newRow("branch-closed") << ":/deviceTree/Resources/deviceTree/branch-closed.png" << QSize(9, 9);
    QTest::newRow("shadow") << ":/background/shadow" << QSize(210, 143);
}

void TestWidgets::resourceImages()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    // Most of these names have no file extension, so the image type has to be recognised from the
    // data.
    const QImage image(name);
    // Checked before the size so that a resource that fails to load is reported by name.
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
}

void TestWidgets::busyAnimationIsAnimatedGif()
{
    QMovie movie(QStringLiteral(":/OrvConfig/loop"));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.format(), QByteArray("gif"));
    QVERIFY(movie.frameCount() >= 8);

    // jumpToFrame makes the check independent of the timer and of an event loop.
    QVERIFY(movie.jumpToFrame(0));
    const QImage first = movie.currentImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(first.size(), QSize(200, 200));
    QCOMPARE(qAlpha(first.pixel(0, 0)), 0);      // transparent background
    QCOMPARE(qAlpha(first.pixel(100, 100)), 0);  // hollow ring

    QVERIFY(movie.jumpToFrame(1));
    const QImage second = movie.currentImage().convertToFormat(QImage::Format_ARGB32);
    // Several frames alone would not prove movement; the first two must also differ in their
    // pixels.
    QVERIFY(first != second);
}

void TestWidgets::dropShadowWindowSetup()
{
    // The parent is declared before the child, so the child is destroyed first. In the other order
    // the parent would try to delete an object on the stack.
    QWidget parent;
    DropShadowWidget w(&parent, true);
    QCOMPARE(w.parentWidget(), &parent);
    // An exact comparison: an additional window flag would fail it too.
    QCOMPARE(w.windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
}

void TestWidgets::dropShadowLeftDragMoves()
{
    DropShadowWidget w(nullptr, true);
    w.resize(300, 200);
    w.move(100, 80);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Read after the window is exposed, because the window system may place it elsewhere than at
    // (100, 80). The later expectations are relative to this point.
    const QPoint start = w.pos();

    const QPoint press = start + QPoint(50, 20);
    sendMouse(&w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&w, QEvent::MouseMove, press + QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(30, 15));
    // The second move is again given relative to the press. The window must land at (-20, 40) from
    // its start; adding up the moves would give (10, 55).
    sendMouse(&w, QEvent::MouseMove, press + QPoint(-20, 40), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(-20, 40));
}

void TestWidgets::dropShadowNotMovableNeverMoves()
{
    DropShadowWidget w(nullptr, false);
    w.resize(300, 200);
    w.move(100, 80);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();

    const QPoint press = start + QPoint(50, 20);
    sendMouse(&w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&w, QEvent::MouseMove, press + QPoint(30, 15), Qt::NoButton, Qt::LeftButton);
    sendMouse(&w, QEvent::MouseMove, press + QPoint(90, 60), Qt::NoButton, Qt::LeftButton);
    // The same press and first move shift the window in the movable case, so the constructor
    // argument makes the difference.
    QCOMPARE(w.pos(), start);
}

void TestWidgets::dropShadowRightPressOnlyRecordsOffset()
{
    DropShadowWidget w(nullptr, true);
    w.resize(300, 200);
    w.move(100, 80);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();

    // A right press alone starts no drag.
    sendMouse(&w, QEvent::MouseButtonPress, start + QPoint(40, 40), Qt::RightButton, Qt::RightButton);
    // The right button is reported as held during this move, yet the window must stay where it is.
    sendMouse(&w, QEvent::MouseMove, start + QPoint(90, 70), Qt::NoButton, Qt::RightButton);
    QCOMPARE(w.pos(), start);

    // During a left drag a right press keeps the drag going but re-anchors it at the
    // right press: the window follows the offset recorded there.
    sendMouse(&w, QEvent::MouseButtonPress, start + QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    const QPoint rightPress = start + QPoint(60, 30);
    sendMouse(&w, QEvent::MouseButtonPress, rightPress, Qt::RightButton,
              Qt::LeftButton | Qt::RightButton);
    const QPoint to = rightPress + QPoint(25, 35);
    sendMouse(&w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    // The pointer is now at (85, 65) from the start, and the right press recorded the offset (60,
    // 30), which leaves (25, 35). With the left press's offset of (10, 10) the window would be at
    // (75, 55).
    QCOMPARE(w.pos(), start + QPoint(25, 35));
}

void TestWidgets::dropShadowReleaseEndsDrag_data()
{
    QTest::addColumn<int>("releasedButton");
    // Both rows begin with a left drag; either button's release must end it.
    QTest::newRow("left release") << int(Qt::LeftButton);
    QTest::newRow("right release") << int(Qt::RightButton);
}

void TestWidgets::dropShadowReleaseEndsDrag()
{
    QFETCH(int, releasedButton);

    DropShadowWidget w(nullptr, true);
    w.resize(300, 200);
    w.move(100, 80);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();

    const QPoint press = start + QPoint(50, 20);
    sendMouse(&w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&w, QEvent::MouseMove, press + QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    // Makes sure a drag is really under way before the release is sent.
    QCOMPARE(w.pos(), start + QPoint(10, 10));

    sendMouse(&w, QEvent::MouseButtonRelease, press + QPoint(10, 10),
              Qt::MouseButton(releasedButton), Qt::NoButton);
    // This move still claims that the left button is held, so the window can stay put only if the
    // widget itself remembers that the drag ended.
    sendMouse(&w, QEvent::MouseMove, press + QPoint(70, 50), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.pos(), start + QPoint(10, 10));
}

void TestWidgets::dropShadowPanelAndOutline()
{
    DropShadowWidget w(nullptr, false);
    // With a margin of 10 on each side the panel is 775 - 20 = 755 wide and 569 - 20 = 549 high,
    // the numbers used below.
    w.resize(775, 569);
    const QImage img = grabImage(&w);
    QCOMPARE(img.size(), QSize(775, 569));
    QVERIFY(img.hasAlphaChannel());

    // The white panel covers (10, 10, 755, 549): opaque white inside its edge pixels.
    for (const QPoint& p : {QPoint(11, 11), QPoint(763, 11), QPoint(11, 557), QPoint(763, 557),
                            QPoint(387, 284)})
        QCOMPARE(img.pixel(p), qRgba(255, 255, 255, 255));
    // The panel's edge pixels are opaque, darkened by half of the innermost outline.
    const int edgeGrey = int(255.0 * (1.0 - kOutlineAlpha[0] / 255.0 * 0.5) + 0.5);
    // The panel's outermost pixels are at x = 10 and 764 and at y = 10 and 558. With the innermost
    // alpha of 150 the expected grey is 255 * (1 - 0.294) = 180.
    for (const QPoint& p : {QPoint(10, 284), QPoint(764, 284), QPoint(387, 10), QPoint(387, 558)}) {
        QCOMPARE(qAlpha(img.pixel(p)), 255);
        // Two levels of tolerance allow for rounding in the rasteriser; the alpha above must be
        // exact.
        QVERIFY2(qAbs(qRed(img.pixel(p)) - edgeGrey) <= 2, qPrintable(QString::number(qRed(img.pixel(p)))));
    }

    // Black shadow fading outwards on all four sides; nothing at the window's edge.
    const int w0 = img.width() - 1;
    // Like w0, this is the index of the last pixel, not the size: 774 and 568.
    const int h0 = img.height() - 1;
    for (int d = 1; d <= 10; ++d) {
        const int expected = expectedShadowAlpha(d);
        // For d = 1 the horizontal samples are x = 9 and x = 765, for d = 10 they are x = 0 and x
        // = 774. They sit halfway along the sides, away from the corners, where the straight-edge
        // formula would not apply.
        const QPoint samples[] = {QPoint(10 - d, 284), QPoint(w0 - 10 + d, 284),
                                  QPoint(387, 10 - d), QPoint(387, h0 - 10 + d)};
        for (const QPoint& p : samples) {
            const QRgb px = img.pixel(p);
            QVERIFY2(qAbs(qAlpha(px) - expected) <= 2,
                     qPrintable(QStringLiteral("pixel (%1,%2) alpha %3, expected %4")
                                    .arg(p.x()).arg(p.y()).arg(qAlpha(px)).arg(expected)));
            // A fully transparent pixel also reads as 0 here, so the check holds out to d = 10.
            QCOMPARE(qRed(px), 0);
        }
    }
    // The loop accepts an alpha of up to 2 at the border; here it has to be exactly 0.
    QCOMPARE(qAlpha(img.pixel(0, 284)), 0);
    QCOMPARE(qAlpha(img.pixel(w0, 284)), 0);
    QCOMPARE(qAlpha(img.pixel(387, 0)), 0);
    QCOMPARE(qAlpha(img.pixel(387, h0)), 0);
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
}

// The frame is laid out from pieces drawn once; at every size, and after a resize, it must be
// exactly the frame drawn directly.
void TestWidgets::dropShadowFollowsItsSize()
{
    // One widget goes through the whole list, so anything it kept from an earlier size must not
    // show in a later one. The list includes very small frames, such as 30 x 20, where two margins
    // of 10 use up the whole height, and ends by returning to the first size.
    DropShadowWidget w(nullptr, false);
    for (const QSize& size : {QSize(775, 569), QSize(49, 49), QSize(50, 120), QSize(30, 20), QSize(300, 200),
                              QSize(601, 47), QSize(775, 569)}) {
        w.resize(size);
        QImage direct(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it must be cleared before anything is blended
        // onto it.
        direct.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is read.
            QPainter painter(&direct);
            DropShadowWidget::paintFrame(painter, size.width(), size.height());
        }
        const QImage shown = grabImage(&w);
        QCOMPARE(shown.size(), size);
        // There is no tolerance here: the two ways of drawing must agree in every pixel. The
        // direct image is converted because grabImage returns ARGB32.
        QVERIFY2(shown == direct.convertToFormat(QImage::Format_ARGB32),
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    }
}

void TestWidgets::pushButtonTakesImageSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("exit") << ":/OrvConfig/exit" << QSize(10, 10);
    QTest::newRow("setting") << ":/OrvConfig/setting" << QSize(16, 16);
}

void TestWidgets::pushButtonTakesImageSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    QWidget parent;
    PushButton button(&parent);
    // Setting the name alone must fix the size: equal minimum and maximum keep a layout from
    // stretching the button.
    button.setPicName(name);
    QCOMPARE(button.size(), size);
    QCOMPARE(button.minimumSize(), size);
    QCOMPARE(button.maximumSize(), size);
}

void TestWidgets::pushButtonPaintsImageOfState()
{
    PushButton button;
    button.setPicName(QStringLiteral(":/OrvConfig/exit"));
    // Where the strokes cross all three images are opaque, each in its own colour.
    const QPoint centre(4, 4);
    const QRgb normal = QImage(QStringLiteral(":/OrvConfig/exit")).pixel(centre);
    const QRgb hover = QImage(QStringLiteral(":/OrvConfig/exit_hover")).pixel(centre);
    const QRgb pressed = QImage(QStringLiteral(":/OrvConfig/exit_pressed")).pixel(centre);
    // A translucent pixel would be blended with the widget's background and no longer equal the
    // one in the file.
    QCOMPARE(qAlpha(normal), 255);
    // If two states shared a colour here, the comparisons below could not tell them apart.
    QVERIFY(normal != hover && hover != pressed && normal != pressed);

    QCOMPARE(grabImage(&button).pixel(centre), normal);
    sendPlain(&button, QEvent::Enter);
    QCOMPARE(grabImage(&button).pixel(centre), hover);
    sendLocal(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(grabImage(&button).pixel(centre), pressed);
    sendLocal(&button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    // After a release inside, the pointer is still over the button, so it returns to the hover
    // image and not to the normal one.
    QCOMPARE(grabImage(&button).pixel(centre), hover);
    sendPlain(&button, QEvent::Leave);
    QCOMPARE(grabImage(&button).pixel(centre), normal);
}

void TestWidgets::pushButtonClickEmitsOnce()
{
    PushButton button;
    button.setPicName(QStringLiteral(":/OrvConfig/exit"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);

    sendPlain(&button, QEvent::Enter);
    sendLocal(&button, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    // The release point differs from the press point on purpose: it only has to lie within the 10
    // x 10 button.
    sendLocal(&button, QEvent::MouseButtonRelease, QPoint(8, 8), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(clicked.count(), 1);
    // The signal's argument is the checked state, which stays false for this button.
    QCOMPARE(clicked.at(0).at(0).toBool(), false);

    // The click is complete: another release without a press emits nothing.
    sendLocal(&button, QEvent::MouseButtonRelease, QPoint(8, 8), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(clicked.count(), 1);
}

void TestWidgets::pushButtonReleaseOutsideEmitsNothing()
{
    PushButton button;
    button.setPicName(QStringLiteral(":/OrvConfig/exit"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    const QPoint centre(4, 4);
    const QRgb normal = QImage(QStringLiteral(":/OrvConfig/exit")).pixel(centre);

    sendPlain(&button, QEvent::Enter);
    sendLocal(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    sendPlain(&button, QEvent::Leave);
    // Leaving with the button still held must already bring back the normal image.
    QCOMPARE(grabImage(&button).pixel(centre), normal);
    // The button covers 0 to 9 in both directions, so 10 is the first coordinate outside on the
    // right and at the bottom, and -1 the first on the left.
    for (const QPoint& outside : {QPoint(10, 5), QPoint(5, 10), QPoint(-1, 5), QPoint(40, 40)})
        sendLocal(&button, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(clicked.count(), 0);
}

void TestWidgets::pushButtonRightPressChangesNothing()
{
    PushButton button;
    button.setPicName(QStringLiteral(":/OrvConfig/exit"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    const QPoint centre(4, 4);
    const QRgb normal = QImage(QStringLiteral(":/OrvConfig/exit")).pixel(centre);

    sendLocal(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    // No Enter was sent, so the normal image is the expected one; a pressed image would mean that
    // the right button had been accepted.
    QCOMPARE(grabImage(&button).pixel(centre), normal);
    // Not pressed: neither a right nor a left release inside completes a click.
    sendLocal(&button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
    sendLocal(&button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(grabImage(&button).pixel(centre), normal);
}

void TestWidgets::pushButtonMissingHoverPaintsNothing()
{
    // The check box image has no "_hover" variant.
    PushButton button;
    button.setPicName(QStringLiteral(":/OrvConfig/checkbox"));
    const QRgb border = QImage(QStringLiteral(":/OrvConfig/checkbox")).pixel(0, 0);
    // Shows that the normal image does reach this pixel, which gives the comparison after hovering
    // its meaning.
    QCOMPARE(grabImage(&button).pixel(0, 0), border);

    sendPlain(&button, QEvent::Enter);
    const QImage hovered = grabImage(&button);
    // The button must not fall back to the normal image when the one for the hover state does not
    // exist.
    QVERIFY(hovered.pixel(0, 0) != border);
    // Only the background is left: one colour all over.
    for (int y = 0; y < hovered.height(); ++y)
        for (int x = 0; x < hovered.width(); ++x)
            QCOMPARE(hovered.pixel(x, y), hovered.pixel(0, 0));
}

void TestWidgets::colorLabelDefaults()
{
    QWidget parent;
    ColorLabel label(&parent);
    QCOMPARE(label.parentWidget(), &parent);
    // Having a parent is not enough, since a dialog has one too; the label must be embedded in it.
    QVERIFY(!label.isWindow());
    QCOMPARE(label.minimumSize(), QSize(14, 14));
    QCOMPARE(label.maximumSize(), QSize(14, 14));
}

void TestWidgets::colorLabelPaintsOpaque_data()
{
    // A separate flag is needed because 0 is itself a colour value: the first row must skip
    // SetColor, not pass it 0.
    QTest::addColumn<bool>("setColor");
    QTest::addColumn<uint>("color");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<uint>("expected");

    QTest::newRow("never set: black") << false << 0u << QSize(14, 14) << 0xFF000000u;
    QTest::newRow("alpha 0 green") << true << 0x0000FF00u << QSize(14, 14) << 0xFF00FF00u;
    // Colours are 0xAARRGGBB. The given alpha is to be replaced by FF with the other channels
    // unchanged: 0x80FF0000 becomes 0xFFFF0000, not a darker or blended red.
    QTest::newRow("half alpha red") << true << 0x80FF0000u << QSize(14, 14) << 0xFFFF0000u;
    QTest::newRow("yellow") << true << 0xFFFFFF00u << QSize(14, 14) << 0xFFFFFF00u;
    QTest::newRow("8 x 1 grey dash") << true << 0xFFA0A0A0u << QSize(8, 1) << 0xFFA0A0A0u;
}

void TestWidgets::colorLabelPaintsOpaque()
{
    QFETCH(bool, setColor);
    QFETCH(uint, color);
    QFETCH(QSize, size);
    QFETCH(uint, expected);

    QWidget parent;
    ColorLabel label(&parent);
    if (setColor)
        label.SetColor(color);
    // Replaces the default fixed size of 14 x 14, which would otherwise rule out the 8 x 1 row.
    label.setFixedSize(size);
    QCOMPARE(label.size(), size);

    const QImage img = grabImage(&label);
    QCOMPARE(img.size(), size);
    // Comparing each pixel also rules out a border or an unpainted edge.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QCOMPARE(img.pixel(x, y), QRgb(expected));
}

// Creates the QApplication before the tests run, which widgets and pixmaps require.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
