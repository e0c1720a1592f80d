// The week plan view: its minute cells and what a grabbed view shows where.
#include "pages/recordplan/PlanDlg.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QtTest>
#include <climits>

namespace {

// Colours are 0xAARRGGBB. The cells are compared with all 32 bits, the image pixels only with the
// lower 24.
constexpr uint32_t Bg = 0xFFD8E8F9u;
constexpr uint32_t Green = 0xFF00FF00u, Yellow = 0xFFFFFF00u, Red = 0xFFFF0000u, Blue = 0xFF0000FFu;

// Counts the paint events and passes them on, so the view still draws itself as usual.
class CountingPlan : public PlanDlg
{
public:
    using PlanDlg::PlanDlg;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        PlanDlg::paintEvent(e);
    }
};

// Stands behind the view as its parent and counts the mouse events that reach it, both presses and
// releases. A child that ignores an event hands it to its parent, so a leak would show up here.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++presses; }
};

// Every cell is the background, except minutes from..to (both included) of the rows in
// rowMask, which hold color. from > to expects nothing painted.
bool cellsAre(const PlanCells& cells, int from, int to, uint32_t color, int rowMask, QString* why)
{
    for (int r = 0; r < PlanCells::Rows; ++r)
        for (int m = 0; m < PlanCells::Minutes; ++m) {
            // Bit r of the mask selects row r: 1 is row 0, 4 is row 2 and 7 is all three.
            const bool painted = (rowMask & (1 << r)) && m >= from && m <= to;
            const uint32_t want = painted ? color : Bg;
            // Stops at the first wrong cell and describes it in *why, with both colours in hex;
            // *why is left alone if all cells match.
            if (cells.cell(r, m) != want) {
                *why = QStringLiteral("row %1 minute %2 holds %3, expected %4")
                           .arg(r).arg(m).arg(cells.cell(r, m), 8, 16).arg(want, 8, 16);
                return false;
            }
        }
    return true;
}

// Drops the alpha byte, so a pixel can be compared with a plain 24-bit colour.
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }
constexpr QRgb BgRgb = Bg & 0xFFFFFFu;

// Renders the view without showing it. The RGB32 format gives pixels without transparency.
QImage grabbed(PlanDlg& view) { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

class TestPlanDlg : public QObject
{
    Q_OBJECT
private slots:
    void sizes();
    void addPeriod_data();
    void addPeriod();
    void clearPeriods_data();
    void clearPeriods();
    void laterCallWinsTheOverlap();
    void repaintOnlyWhenSomethingChanged();
    void runsLandOnTheirPixels_data();
    void runsLandOnTheirPixels();
    void fullDayIsClippedAtTheRightEdge();
    void shortPeriodsStayVisible_data();
    void shortPeriodsStayVisible();
    void scaleTextsAndTicks();
    void gridAndRowKeys_data();
    void gridAndRowKeys();
    void mouseStopsAtTheView();
};

void TestPlanDlg::sizes()
{
    PlanDlg withScale(nullptr, true), plain(nullptr, false);
    // The width is 2 pixels for the row keys plus 24 hours of 18: 2 + 432 = 434. The height is 22
    // for the hour scale plus 32 for the rows; without the scale only the 32 remain.
    QCOMPARE(withScale.size(), QSize(434, 54));
    QCOMPARE(withScale.minimumSize(), withScale.maximumSize());
    QCOMPARE(plain.size(), QSize(434, 32));
    QCOMPARE(plain.minimumSize(), plain.maximumSize());
    QString why;
    // from 1, to 0 and an empty mask mean that no cell is painted: a new view is all background.
    QVERIFY2(cellsAre(plain.cells(), 1, 0, 0, 0, &why), qPrintable(why));
}

void TestPlanDlg::addPeriod_data()
{
    // start, end, color and row are the arguments of the call; from, to and rowMask are the cells
    // that must hold the colour afterwards, with to included.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<uint>("color");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("rowMask");

    // The end minute is not part of the period: 480 to 1020 fills 480 to 1019.
    QTest::newRow("working day") << 480 << 1020 << uint(Green) << 0 << 480 << 1019 << 1;
    QTest::newRow("whole day") << 0 << 1440 << uint(Green) << 0 << 0 << 1439 << 1;
    // With equal ends the exclusive end would leave nothing, so the start minute itself is
    // painted.
    QTest::newRow("equal: one minute") << 600 << 600 << uint(Yellow) << 1 << 600 << 600 << 2;
    // If the start is after the end, the two change places and both are painted: 700 to 600 fills
    // 600 to 700.
    QTest::newRow("reversed: both ends") << 700 << 600 << uint(Red) << 2 << 600 << 700 << 4;
    // Row -1 stands for all three rows.
    QTest::newRow("all rows") << 100 << 200 << uint(Blue) << -1 << 100 << 199 << 7;
    QTest::newRow("last minute") << 1439 << 1440 << uint(Green) << 0 << 1439 << 1439 << 1;
    // Minute 1440 does not exist: a start there stops at 1439.
    QTest::newRow("start 1440, end 1440") << 1440 << 1440 << uint(Green) << 0 << 1439 << 1439 << 1;
    // Both rules together: 1440 becomes 1439, and the reversed range then runs from 1000 to 1439
    // with both ends.
    QTest::newRow("start 1440, end 1000") << 1440 << 1000 << uint(Red) << -1 << 1000 << 1439 << 7;
    // The alpha byte counts in comparisons: only the exact background is refused.
    QTest::newRow("background rgb, other alpha") << 0 << 10 << uint(0x00D8E8F9u) << 0 << 0 << 9 << 1;
    // From here on the calls must be refused as a whole. A bad end is not trimmed: 0 to 1441
    // paints nothing, not the valid part.
    QTest::newRow("start -1") << -1 << 100 << uint(Green) << 0 << 1 << 0 << 0;
    QTest::newRow("end 1441") << 0 << 1441 << uint(Green) << 0 << 1 << 0 << 0;
    QTest::newRow("start 1441") << 1441 << 1000 << uint(Green) << 0 << 1 << 0 << 0;
    QTest::newRow("row 3") << 0 << 100 << uint(Green) << 3 << 1 << 0 << 0;
    QTest::newRow("row -2") << 0 << 100 << uint(Green) << -2 << 1 << 0 << 0;
    // Painting with the exact background colour is refused too; erasing is the task of
    // ClearPeriods().
    QTest::newRow("background colour") << 0 << 100 << uint(Bg) << 0 << 1 << 0 << 0;
    // The widest int values must be turned down by the range checks, before they can become a cell
    // index.
    QTest::newRow("extremes") << INT_MIN << INT_MAX << uint(Green) << -1 << 1 << 0 << 0;
    QTest::newRow("extremes reversed") << INT_MAX << INT_MIN << uint(Green) << 0 << 1 << 0 << 0;
}

void TestPlanDlg::addPeriod()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(uint, color);
    QFETCH(int, row);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, rowMask);
    PlanDlg view(nullptr, false);
    view.AddPeriod(start, end, color, row);
    QString why;
    QVERIFY2(cellsAre(view.cells(), from, to, color, rowMask, &why), qPrintable(why));
}

void TestPlanDlg::clearPeriods_data()
{
    QTest::addColumn<int>("row");
    // A mask of the rows that keep their period: clearing row 1 leaves rows 0 and 2, so 1 + 4 = 5.
    QTest::addColumn<int>("keptRows");
    QTest::newRow("all") << -1 << 0;
    QTest::newRow("regular") << 0 << 6;
    QTest::newRow("motion only") << 1 << 5;
    QTest::newRow("alarm") << 2 << 3;
    QTest::newRow("row 3: nothing") << 3 << 7;
    QTest::newRow("row -2: nothing") << -2 << 7;
}

void TestPlanDlg::clearPeriods()
{
    QFETCH(int, row);
    QFETCH(int, keptRows);
    PlanDlg view(nullptr, true);
    // Fills all three rows, so that a row cleared by mistake is noticed as well as one left
    // standing.
    view.AddPeriod(300, 900, Red, -1);
    view.ClearPeriods(row);
    QString why;
    QVERIFY2(cellsAre(view.cells(), 300, 899, Red, keptRows, &why), qPrintable(why));
}

void TestPlanDlg::laterCallWinsTheOverlap()
{
    PlanDlg view(nullptr, false);
    view.AddPeriod(100, 300, Green, 0);
    view.AddPeriod(200, 400, Blue, 0);
    QCOMPARE(view.cells().cell(0, 199), Green);
    // The second period takes over from its first minute, 200, and the first keeps only 100 to
    // 199.
    QCOMPARE(view.cells().cell(0, 200), Blue);
    QCOMPARE(view.cells().cell(0, 299), Blue);
    QCOMPARE(view.cells().cell(0, 399), Blue);
    // The overlap changes nothing about the exclusive end: 399 is the last blue minute.
    QCOMPARE(view.cells().cell(0, 400), Bg);
}

void TestPlanDlg::repaintOnlyWhenSomethingChanged()
{
    CountingPlan view(nullptr, false);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The first paint must be over before counting begins, or it would be charged to the first
    // call.
    QTRY_VERIFY(view.paints > 0);
    // A repaint is only requested by the call and done later from the event queue. The first
    // sendPostedEvents() clears old requests, the second carries out those of the call, and the
    // count between them belongs to the call alone.
    auto paintsAfter = [&view](const std::function<void()>& call) {
        QCoreApplication::sendPostedEvents();
        view.paints = 0;
        call();
        QCoreApplication::sendPostedEvents();
        return view.paints;
    };
    // Refused calls leave the cells as they are and must not cost a repaint.
    QCOMPARE(paintsAfter([&] { view.AddPeriod(-1, 10, Green, 0); }), 0);
    QCOMPARE(paintsAfter([&] { view.AddPeriod(0, 10, Bg, 0); }), 0);
    QCOMPARE(paintsAfter([&] { view.AddPeriod(0, 10, Green, 3); }), 0);
    QCOMPARE(paintsAfter([&] { view.ClearPeriods(3); }), 0);
    // Exactly 1: a call that changes ten cells asks for one repaint, not one per cell.
    QCOMPARE(paintsAfter([&] { view.AddPeriod(0, 10, Green, 0); }), 1);
    QCOMPARE(paintsAfter([&] { view.ClearPeriods(0); }), 1);
}

void TestPlanDlg::runsLandOnTheirPixels_data()
{
    QTest::addColumn<bool>("scale");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("row");
    // An hour is 18 pixels wide and starts at x 2, so x is 2 + minute * 0.3. Minute 480 gives 146
    // and 1020 gives 308; minute 605 gives 183.5, so its run touches 183 and 184.
    QTest::addColumn<int>("x1"); // first and last pixel of the run's rectangle
    QTest::addColumn<int>("x2");
    // 146 and 308 are also hour lines (8 and 17), drawn white over the run.
    QTest::newRow("08:00-17:00 below the scale") << true << 480 << 1020 << 0 << 146 << 308;
    QTest::newRow("08:00-17:00 plain") << false << 480 << 1020 << 0 << 146 << 308;
    QTest::newRow("between hour lines") << false << 490 << 1000 << 1 << 149 << 302;
    QTest::newRow("one minute") << true << 605 << 605 << 2 << 183 << 184;
}

void TestPlanDlg::runsLandOnTheirPixels()
{
    QFETCH(bool, scale);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, row);
    QFETCH(int, x1);
    QFETCH(int, x2);
    PlanDlg view(nullptr, scale);
    view.AddPeriod(start, end, Blue, row);
    const QImage image = grabbed(view);
    // A row takes 11 pixels, 10 of colour and the line below, and the scale pushes the rows down
    // by 22. Adding 5 hits the middle: row 2 under the scale is read at 22 + 22 + 5 = 49.
    const int y = (scale ? 22 : 0) + row * 11 + 5;
    // Hour lines lie at x 2, 20, 38 and so on: 146 - 2 = 144 is 8 * 18, so 146 is the line of 8
    // o'clock.
    auto isHourLine = [](int x) { return (x - 2) % 18 == 0; };
    // The background run after it starts on x2 and paints over that pixel.
    for (int x = x1; x < x2; ++x)
        QCOMPARE(at(image, x, y), isHourLine(x) ? QRgb(0xFFFFFF) : QRgb(0x0000FF));
    // The pixel before the run must be untouched, so the run does not start too early.
    QCOMPARE(at(image, x1 - 1, y), isHourLine(x1 - 1) ? QRgb(0xFFFFFF) : BgRgb);
    QCOMPARE(at(image, x2, y), isHourLine(x2) ? QRgb(0xFFFFFF) : BgRgb);
    // The run fills its row's whole height, from the top of the row to the line below it.
    const int top = (scale ? 22 : 0) + row * 11;
    // If the run begins on an hour line, that column is white, so the next one is used to check
    // the height.
    const int inside = isHourLine(x1) ? x1 + 1 : x1;
    QCOMPARE(at(image, inside, top), QRgb(0x0000FF));
    // top + 9 is the last coloured pixel of the row; top + 10 is already the white line.
    QCOMPARE(at(image, inside, top + 9), QRgb(0x0000FF));
}

void TestPlanDlg::fullDayIsClippedAtTheRightEdge()
{
    PlanDlg view(nullptr, false);
    view.AddPeriod(0, 1440, Red, 1);
    const QImage image = grabbed(view);
    QCOMPARE(image.size(), QSize(434, 32));
    QCOMPARE(at(image, 3, 15), QRgb(0xFF0000));
    // The day's end falls on 2 + 1440 * 0.3 = 434, one past the last column, so the colour has to
    // reach 433 and stop there.
    QCOMPARE(at(image, 433, 15), QRgb(0xFF0000));
    QCOMPARE(at(image, 2, 15), QRgb(0xFFFFFF)); // the first hour line
    QCOMPARE(at(image, 433, 5), BgRgb);         // row 0 untouched
    QCOMPARE(at(image, 0, 15), QRgb(0xFFFF00)); // the motion key stays yellow
}

void TestPlanDlg::shortPeriodsStayVisible_data()
{
    QTest::addColumn<bool>("scale");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("x"); // the one pixel column the period gets
    // 08:00:00-08:00:30 is stored with start and end minute 480.
    QTest::newRow("seconds on the hour") << true << 0 << 480 << 480 << 146;
    QTest::newRow("one minute on the hour") << false << 1 << 480 << 481 << 146;
    // Its only pixel of its own is the hour line.
    QTest::newRow("three minutes on the hour") << false << 2 << 480 << 483 << 146;
    QTest::newRow("midnight's first seconds") << true << 2 << 0 << 0 << 2;
    // Narrower than a pixel, between hour lines: the background after it takes the pixel.
    QTest::newRow("one minute at 10:10") << true << 1 << 610 << 611 << 185;
    // The day's last minutes lie past the right edge.
    QTest::newRow("last minute of the day") << false << 0 << 1439 << 1440 << 433;
}

// A short period shows as one pixel column in its row; the picture is otherwise the one an
// ordinary period alone gives, so the rest of the view is painted as before.
void TestPlanDlg::shortPeriodsStayVisible()
{
    QFETCH(bool, scale);
    QFETCH(int, row);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, x);
    PlanDlg ordinary(nullptr, scale), both(nullptr, scale);
    // Both views get the same long period, so the two pictures may differ only by the short one
    // added next.
    for (PlanDlg* view : {&ordinary, &both})
        view->AddPeriod(660, 1020, Green, row); // 11:00-17:00
    both.AddPeriod(start, end, Blue, row);
    const QImage reference = grabbed(ordinary);
    const QImage image = grabbed(both);
    QCOMPARE(image.size(), reference.size());
    const int top = (scale ? 22 : 0) + row * 11;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            const bool period = px == x && py >= top && py <= top + 9;
            // The blue column wins even on an hour line, which is white in the reference picture.
            // Elsewhere the reference pixel must be matched exactly.
            const QRgb want = period ? QRgb(0x0000FF) : at(reference, px, py);
            if (at(image, px, py) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(px).arg(py).arg(at(image, px, py), 6, 16).arg(want, 6, 16)));
        }
    // The ordinary period itself: green from its first pixel after the 11:00 line.
    QCOMPARE(at(image, 201, top + 5), QRgb(0x00FF00));
    // 17:00 lies at x 308, so 307 is the last green column before that hour line.
    QCOMPARE(at(image, 307, top + 5), QRgb(0x00FF00));
}

void TestPlanDlg::scaleTextsAndTicks()
{
    PlanDlg view(nullptr, true);
    const QImage image = grabbed(view);
    // The view's own scale font, so the width check below measures the texts as they are drawn.
    const QFont font = view.hourScaleFont();
    const QFontMetricsF metrics(font);
    const int textBottom = 11; // above the first tick row
    // Returns the columns between from and to that hold dark ink in the text area, in rising
    // order; the break enters a column only once.
    auto inkColumns = [&](int from, int to) {
        QVector<int> cols;
        for (int x = from; x <= to; ++x)
            for (int y = 0; y <= textBottom; ++y)
                if (dark(image, x, y)) {
                    cols << x;
                    break;
                }
        return cols;
    };
    // "0" starts at x 2; "24" ends at the right edge.
    const QVector<int> first = inkColumns(0, 12);
    QVERIFY(!first.isEmpty());
    // Allows up to two pixels after x 2, since a glyph may begin with some blank space.
    QVERIFY2(first.first() >= 2 && first.first() <= 4, qPrintable(QString::number(first.first())));
    const QVector<int> last = inkColumns(420, 433);
    QVERIFY(!last.isEmpty());
    QVERIFY2(last.last() >= 430, qPrintable(QString::number(last.last())));
    // "23" centred on its hour and "24" against the edge do not run into each other.
    const qreal end23 = 2 + 23 * 18.0 + metrics.horizontalAdvance("23") / 2;
    QVERIFY2(end23 < 434 - metrics.horizontalAdvance("24"), qPrintable(font.toString()));
    // Hour ticks from y 12, half-hour ticks from y 16, both down to y 21; the last at x 433.
    for (int x : {2, 20, 218, 416, 433}) {
        QVERIFY2(dark(image, x, 12) && dark(image, x, 21), qPrintable(QString::number(x)));
        QVERIFY(!dark(image, x, 22));
    }
    // Half hours lie 9 pixels after the hour: 2 + 9 = 11 and 416 + 9 = 425. Light at y 15 shows
    // that they are shorter than the hour ticks.
    for (int x : {11, 29, 425}) {
        QVERIFY2(dark(image, x, 16) && dark(image, x, 21) && !dark(image, x, 15), qPrintable(QString::number(x)));
    }
    QVERIFY(!dark(image, 12, 18));
}

void TestPlanDlg::gridAndRowKeys_data()
{
    QTest::addColumn<bool>("scale");
    QTest::newRow("with scale") << true;
    QTest::newRow("without scale") << false;
}

void TestPlanDlg::gridAndRowKeys()
{
    QFETCH(bool, scale);
    PlanDlg view(nullptr, scale);
    // Rows painted in other colours: the keys still show green, yellow and red.
    view.AddPeriod(0, 1440, Blue, -1);
    const QImage image = grabbed(view);
    const int top = scale ? 22 : 0;
    // In row order, so keys[r] is the fixed colour of row r whatever periods it holds.
    const QRgb keys[3] = {0x00FF00, 0xFFFF00, 0xFF0000};
    for (int r = 0; r < 3; ++r) {
        const int y0 = top + 11 * r;
        // The key takes x 0 and 1, the first hour line x 2, and the periods can be seen from x 3
        // on.
        for (int x : {0, 1}) {
            QCOMPARE(at(image, x, y0), keys[r]);
            QCOMPARE(at(image, x, y0 + 9), keys[r]);
        }
        QCOMPARE(at(image, 3, y0), QRgb(0x0000FF));
    }
    // White lines lie below row 0 and row 1. Row 2 has none, as it ends with the view at top + 31.
    for (int y : {top + 10, top + 21})
        for (int x : {0, 100, 433})
            QCOMPARE(at(image, x, y), QRgb(0xFFFFFF));
    // Hours 0 to 23 have a line that runs through the full height, from the first pixel row to the
    // last.
    for (int k = 0; k < 24; ++k)
        for (int y : {top, top + 31})
            QCOMPARE(at(image, 2 + 18 * k, y), QRgb(0xFFFFFF));
}

void TestPlanDlg::mouseStopsAtTheView()
{
    PressCounter parent;
    auto* view = new PlanDlg(&parent, false);
    parent.resize(500, 100);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // Both clicks land inside the 434 by 32 view, which has to keep the press and the release from
    // its parent.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(200, 20));
    QCOMPARE(parent.presses, 0);
    // The counter-check: (480, 90) is outside the view, so press and release reach the parent and
    // give 2. Without it a counter that does not work would pass unnoticed.
    QTest::mouseClick(&parent, Qt::LeftButton, Qt::NoModifier, QPoint(480, 90));
    QCOMPARE(parent.presses, 2);
    QString why;
    // The clicks must not edit the plan either: the cells are still all background.
    QVERIFY2(cellsAre(view->cells(), 1, 0, 0, 0, &why), qPrintable(why));
}

QTEST_MAIN(TestPlanDlg)
#include "tst_plandlg.moc"
