/*
 * Checks the arrow that ItemDelegate adds near the right end of a tree row: its place, the image
 * it shows, the signal a press on it sends and the hand cursor over it. Two arrow images in plain
 * colours are written once, so a single pixel tells which one was painted. The model, view and
 * delegate are built before each test and deleted after it. Some tests call the delegate directly
 * with a fixed item rectangle, which needs no visible window; others show the view and go through
 * its viewport.
 */
#include "tree/ItemDelegate.h"
#include "tree/MenuText.h"
#include "tree/TreeModel.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// Both colours survive the PNG file unchanged, as the format is lossless, so pixels can be
// compared for equality.
const QRgb kExpandedColour = qRgb(255, 0, 0);
const QRgb kCollapsedColour = qRgb(0, 0, 255);
const QRect kItemRect(0, 48, 200, 24);
// The middle of the arrow for kItemRect: the arrow covers x 170..178 and y 55..63.
const QPoint kArrowCentre(174, 59);

// Counts the focus frames the style is asked to draw.
class FocusCountingStyle : public QProxyStyle
{
public:
    // The proxy style takes ownership of the style it wraps. Naming Fusion keeps the result
    // independent of the desktop's own style.
    FocusCountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Counted and then still passed on, so painting goes on as it would without the counter.
        if (element == PE_FrameFocusRect)
            ++focusFrames;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // Mutable because drawPrimitive() is const in QStyle.
    mutable int focusFrames = 0;
};

// Calls editorEvent() without going through the view and returns its answer. The option carries a
// rectangle but no widget, so the delegate can only reach a viewport through the view it was given
// by setView(). Moves are sent without a button, as a plain hover.
bool sendMouse(ItemDelegate& delegate, QAbstractItemModel* model, const QModelIndex& index,
               QEvent::Type type, const QPoint& pos, const QRect& rect = kItemRect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), button, button, Qt::NoModifier);
    return delegate.editorEvent(&event, model, option, index);
}

} // namespace

// Tests share the view, model and delegate set up by init(). A test may delete one of them early
// if it also sets the pointer to null, because cleanup() deletes whatever is left.
class TestItemDelegate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultImagePaths();
    void arrowRect_data();
    void arrowRect();
    void press_data();
    void press();
    void pressThroughView();
    void moveOverLeafArrowLeavesCursor();
    void moveOverGroupArrowShowsHandUntilLeave();
    void handDropsWhenViewportHides();
    void handDropsWithDelegate();
    void viewDestroyedFirst();
    void arrowImagesFollowExpansion();
    void withoutViewEveryItemGetsCollapsedArrow();
    void missingImageDrawsNothing();
    void focusFrameNeverPainted();

private:
    QImage grabViewport();

    // Holds the two images for the whole run and removes them when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_expandedPath;
    QString m_collapsedPath;
    TreeModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    ItemDelegate* m_delegate = nullptr;
};

void TestItemDelegate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_expandedPath = m_dir.filePath(QStringLiteral("expanded.png"));
    m_collapsedPath = m_dir.filePath(QStringLiteral("collapsed.png"));
    // Made at the arrow's exact size, so that no scaling blurs the edges the tests look at.
    QImage image(ItemDelegate::ArrowWidth, ItemDelegate::ArrowHeight, QImage::Format_RGB32);
    image.fill(kExpandedColour);
    QVERIFY(image.save(m_expandedPath));
    // The same image is refilled, which is why the first file has to be saved before this.
    image.fill(kCollapsedColour);
    QVERIFY(image.save(m_collapsedPath));
}

void TestItemDelegate::init()
{
    m_model = new TreeModel;
    m_model->loadMenu();
    m_view = new QTreeView;
    m_view->setHeaderHidden(true);
    m_view->setAttribute(Qt::WA_MouseTracking);
    m_view->setModel(m_model);
    // Neither the view's setModel() nor its setItemDelegate() takes ownership, so model and
    // delegate remain for cleanup() to delete.
    m_delegate = new ItemDelegate(m_expandedPath, m_collapsedPath);
    m_delegate->setView(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->resize(300, 240);
}

void TestItemDelegate::cleanup()
{
    // The view goes first, as it refers to both the delegate and the model. Deleting a pointer
    // that a test has already set to null does nothing.
    delete m_view;
    m_view = nullptr;
    delete m_delegate;
    m_delegate = nullptr;
    delete m_model;
    m_model = nullptr;
    // Runs after every test: the hand belongs to the viewport and must never become an
    // application-wide override cursor.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Renders the viewport into an image by way of its normal painting. The fixed format makes each
// pixel opaque, so it compares directly with a qRgb() value.
QImage TestItemDelegate::grabViewport()
{
    return m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TestItemDelegate::defaultImagePaths()
{
    ItemDelegate delegate;
    const QString dir = QCoreApplication::applicationDirPath();
    // Only the paths are compared, so the image files need not exist beside the test program.
    QCOMPARE(delegate.expandedImagePath(), dir + QStringLiteral("/Resources/Images/arrowBottom.png"));
    QCOMPARE(delegate.collapsedImagePath(), dir + QStringLiteral("/Resources/Images/arrowTop.png"));
    QCOMPARE(delegate.view(), nullptr);
}

void TestItemDelegate::arrowRect_data()
{
    QTest::addColumn<QRect>("item");
    QTest::addColumn<QRect>("arrow");

    // The left edge is 30 in from the item's right end, 0 + 200 - 30 = 170, and the top is 48 +
    // (24 - 9) / 2 = 55 with the half dropped. The corner points are inclusive, so 170..178 is 9
    // pixels.
    QTest::newRow("console row") << kItemRect << QRect(QPoint(170, 55), QPoint(178, 63));
    // An item away from the origin shows that its own position is added: 20 + 100 - 30 = 90 and 10
    // + (20 - 9) / 2 = 15.
    QTest::newRow("offset row") << QRect(20, 10, 100, 20) << QRect(QPoint(90, 15), QPoint(98, 23));
    QTest::newRow("odd height") << QRect(0, 0, 50, 10) << QRect(QPoint(20, 0), QPoint(28, 8));
    // (8 - 9) / 2 truncates to 0, not -1.
    QTest::newRow("lower than arrow") << QRect(0, 100, 50, 8) << QRect(QPoint(20, 100), QPoint(28, 108));
}

void TestItemDelegate::arrowRect()
{
    QFETCH(QRect, item);
    QFETCH(QRect, arrow);
    QCOMPARE(ItemDelegate::arrowRect(item), arrow);
}

void TestItemDelegate::press_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("emits");

    QTest::newRow("centre") << kArrowCentre << true;
    // The corner rows lie on the last pixels that count; the four rows after them lie one pixel
    // beyond each side.
    QTest::newRow("top-left corner") << QPoint(170, 55) << true;
    QTest::newRow("bottom-right corner") << QPoint(178, 63) << true;
    QTest::newRow("left of arrow") << QPoint(169, 59) << false;
    QTest::newRow("right of arrow") << QPoint(179, 59) << false;
    QTest::newRow("above arrow") << QPoint(174, 54) << false;
    QTest::newRow("below arrow") << QPoint(174, 64) << false;
    QTest::newRow("on the text") << QPoint(20, 60) << false;
}

void TestItemDelegate::press()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, emits);

    const QModelIndex group = m_model->index(2, 0);
    QSignalSpy spy(m_delegate, &ItemDelegate::expanded);
    // Where the view would place this row does not matter here: the delegate judges the position
    // against kItemRect from sendMouse().
    sendMouse(*m_delegate, m_model, group, QEvent::MouseButtonPress, pos);
    QCOMPARE(spy.count(), emits ? 1 : 0);
    // With no signal the spy is empty, and reading its first entry would be out of range.
    if (emits)
        QCOMPARE(spy.at(0).at(0).value<QModelIndex>(), group);

    // Releases and double clicks on the arrow are not presses.
    sendMouse(*m_delegate, m_model, group, QEvent::MouseButtonRelease, pos);
    sendMouse(*m_delegate, m_model, group, QEvent::MouseMove, pos);
    QCOMPARE(spy.count(), emits ? 1 : 0);
}

// Sends real mouse events to the viewport, so this also covers the view handing the press and the
// row's rectangle on to the delegate.
void TestItemDelegate::pressThroughView()
{
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    const QModelIndex group = m_model->index(1, 0);
    const QRect rect = m_view->visualRect(group);
    QSignalSpy spy(m_delegate, &ItemDelegate::expanded);

    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // Each press gets its release, so the view is not left in a pressed state for the next one.
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(spy.count(), 0);

    // Computed from the row's actual rectangle, because the fixed constants do not describe a row
    // laid out by the view.
    const QPoint arrowCentre = ItemDelegate::arrowRect(rect).center();
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, arrowCentre);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, arrowCentre);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QModelIndex>(), group);
}

void TestItemDelegate::moveOverLeafArrowLeavesCursor()
{
    const QModelIndex leaf = m_model->index(0, 0, m_model->index(1, 0));
    QVERIFY(!m_model->hasChildren(leaf));
    // A shape other than the default arrow, so that a delegate which wrongly reset the cursor
    // would be noticed.
    m_view->viewport()->setCursor(Qt::CrossCursor);

    // False means the event was not consumed and the view may go on handling it.
    QCOMPARE(sendMouse(*m_delegate, m_model, leaf, QEvent::MouseMove, kArrowCentre), false);
    QCOMPARE(m_view->viewport()->cursor().shape(), Qt::CrossCursor);

    // The same move over a group does change it.
    sendMouse(*m_delegate, m_model, m_model->index(1, 0), QEvent::MouseMove, kArrowCentre);
    QCOMPARE(m_view->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

void TestItemDelegate::moveOverGroupArrowShowsHandUntilLeave()
{
    const QModelIndex group = m_model->index(0, 0);
    QWidget* viewport = m_view->viewport();
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);

    sendMouse(*m_delegate, m_model, group, QEvent::MouseMove, kArrowCentre);
    QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
    // Only the viewport's cursor changes; the view around it keeps its own.
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);

    // Moving off the arrow, still on the item, brings the arrow back.
    sendMouse(*m_delegate, m_model, group, QEvent::MouseMove, QPoint(20, 60));
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);

    // Many hovers leave nothing stacked: one leave restores the arrow.
    for (int i = 0; i < 5; ++i)
        sendMouse(*m_delegate, m_model, group, QEvent::MouseMove, kArrowCentre + QPoint(i % 3, 0));
    QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    QEvent leave(QEvent::Leave);
    // The leave goes to the viewport and not through editorEvent(), so the delegate has to notice
    // it by watching the viewport.
    QCoreApplication::sendEvent(viewport, &leave);
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
}

void TestItemDelegate::handDropsWhenViewportHides()
{
    m_view->show();
    // The view has to be on screen first, or hiding it would change nothing.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    sendMouse(*m_delegate, m_model, m_model->index(0, 0), QEvent::MouseMove, kArrowCentre);
    QCOMPARE(m_view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    m_view->hide();
    // Hiding alone must bring the arrow back, with no leave event sent by the test.
    QCOMPARE(m_view->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TestItemDelegate::handDropsWithDelegate()
{
    sendMouse(*m_delegate, m_model, m_model->index(0, 0), QEvent::MouseMove, kArrowCentre);
    QCOMPARE(m_view->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Deleted while the hand is showing: the viewport outlives the delegate and must not keep its
    // cursor.
    delete m_delegate;
    m_delegate = nullptr;
    QCOMPARE(m_view->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TestItemDelegate::viewDestroyedFirst()
{
    sendMouse(*m_delegate, m_model, m_model->index(0, 0), QEvent::MouseMove, kArrowCentre);
    delete m_view;
    m_view = nullptr;
    // The delegate must notice that the view is gone and return null instead of a dangling
    // pointer.
    QCOMPARE(m_delegate->view(), nullptr);
    // Without a view the delegate still answers events and owns no cursor.
    QSignalSpy spy(m_delegate, &ItemDelegate::expanded);
    sendMouse(*m_delegate, m_model, m_model->index(0, 0), QEvent::MouseMove, kArrowCentre);
    sendMouse(*m_delegate, m_model, m_model->index(0, 0), QEvent::MouseButtonPress, kArrowCentre);
    // The move sends nothing and the press sends one signal, even with no view.
    QCOMPARE(spy.count(), 1);
}

void TestItemDelegate::arrowImagesFollowExpansion()
{
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    const QModelIndex group = m_model->index(1, 0);
    const QModelIndex otherGroup = m_model->index(2, 0);

    QImage image = grabViewport();
    // The centre and two opposite corners together show that the image covers the whole arrow
    // area.
    QCOMPARE(image.pixel(ItemDelegate::arrowRect(m_view->visualRect(group)).center()), kCollapsedColour);
    QCOMPARE(image.pixel(ItemDelegate::arrowRect(m_view->visualRect(group)).topLeft()), kCollapsedColour);
    QCOMPARE(image.pixel(ItemDelegate::arrowRect(m_view->visualRect(group)).bottomRight()), kCollapsedColour);

    m_view->expand(group);
    const QModelIndex child = m_model->index(0, 0, group);
    QVERIFY(m_view->isExpanded(group));
    // Expanding changes both the arrow and the rows below, so a new picture is taken, and row
    // rectangles are asked for again.
    image = grabViewport();
    const QRect expandedArrow = ItemDelegate::arrowRect(m_view->visualRect(group));
    QCOMPARE(image.pixel(expandedArrow.center()), kExpandedColour);
    QCOMPARE(image.pixel(expandedArrow.bottomRight()), kExpandedColour);
    // The image fills exactly the 9 x 9 area.
    QVERIFY(image.pixel(expandedArrow.bottomRight() + QPoint(1, 0)) != kExpandedColour);
    QVERIFY(image.pixel(expandedArrow.topLeft() - QPoint(1, 0)) != kExpandedColour);
    // Expanding one group must leave the arrow of another as it was.
    QCOMPARE(image.pixel(ItemDelegate::arrowRect(m_view->visualRect(otherGroup)).center()), kCollapsedColour);

    const QRect childArrow = ItemDelegate::arrowRect(m_view->visualRect(child));
    // Makes sure the child is really laid out; otherwise the scan below would look at a
    // meaningless area.
    QVERIFY(m_view->visualRect(child).isValid());
    // Every pixel is checked because a leaf must show neither image, not even in part.
    for (int y = childArrow.top(); y <= childArrow.bottom(); ++y) {
        for (int x = childArrow.left(); x <= childArrow.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            QVERIFY(pixel != kExpandedColour && pixel != kCollapsedColour);
        }
    }

    m_view->collapse(group);
    image = grabViewport();
    QCOMPARE(image.pixel(ItemDelegate::arrowRect(m_view->visualRect(group)).center()), kCollapsedColour);
}

void TestItemDelegate::withoutViewEveryItemGetsCollapsedArrow()
{
    ItemDelegate delegate(m_expandedPath, m_collapsedPath);
    // A leaf is chosen on purpose: inside a view it would get no arrow, but without one the
    // delegate paints the collapsed image for it as well.
    const QModelIndex leaf = m_model->index(0, 0, m_model->index(0, 0));
    QStyleOptionViewItem option;
    option.rect = kItemRect;
    option.state = QStyle::State_Enabled;
    QImage image(220, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        delegate.paint(&painter, option, leaf);
    }
    QCOMPARE(image.pixel(kArrowCentre), kCollapsedColour);
    QCOMPARE(image.pixel(170, 55), kCollapsedColour);
    QCOMPARE(image.pixel(178, 63), kCollapsedColour);
    // The pixels just right of and just below the arrow stay white, so the image does not spill
    // over.
    QCOMPARE(image.pixel(179, 63), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(178, 64), qRgb(255, 255, 255));
}

void TestItemDelegate::missingImageDrawsNothing()
{
    // Both paths name a file that was never written to the temporary directory.
    ItemDelegate delegate(m_dir.filePath(QStringLiteral("none.png")), m_dir.filePath(QStringLiteral("none.png")));
    QStyleOptionViewItem option;
    option.rect = kItemRect;
    option.state = QStyle::State_Enabled;
    QImage image(220, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, m_model->index(0, 0));
    }
    // The white fill is the reference: any pixel of the arrow area that is not white means
    // something was drawn there.
    const QRect arrow = ItemDelegate::arrowRect(kItemRect);
    for (int y = arrow.top(); y <= arrow.bottom(); ++y)
        for (int x = arrow.left(); x <= arrow.right(); ++x)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
}

void TestItemDelegate::focusFrameNeverPainted()
{
    // Declared before the widget so that it is destroyed after it; setStyle() does not take
    // ownership.
    FocusCountingStyle style;
    QWidget widget;
    widget.setStyle(&style);

    QStyleOptionViewItem option;
    option.rect = kItemRect;
    // The style is taken from this widget, which is how the counting style gets to see the
    // delegate's drawing.
    option.widget = &widget;
    option.state = QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_Selected;
    QImage image(220, 100, QImage::Format_RGB32);
    QPainter painter(&image);

    // The style does draw a focus frame for such an item when asked to.
    QStyledItemDelegate plain;
    // Serves as the control: without it, a count of zero further down could simply mean that this
    // style never draws the frame for such an option.
    plain.paint(&painter, option, m_model->index(0, 0));
    QVERIFY(style.focusFrames > 0);

    style.focusFrames = 0;
    m_delegate->paint(&painter, option, m_model->index(0, 0));
    // A group and a leaf are both painted, since one has an arrow and the other may not.
    m_delegate->paint(&painter, option, m_model->index(0, 0, m_model->index(0, 0)));
    QCOMPARE(style.focusFrames, 0);
}

QTEST_MAIN(TestItemDelegate)
#include "tst_itemdelegate.moc"
