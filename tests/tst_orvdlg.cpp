/*
 * Checks the page base class OrvDlg: which buttons a mask creates, where they sit, whom they call,
 * and how the page paints, drags and treats Return. Page makes the base usable with empty
 * overrides, while ConsoleStub and DialogStub play the parent and count the calls that arrive. The
 * parent stands on the stack and owns the page, so it deletes the page at the end of a test.
 * Layout and painting are checked without showing a window; clicks and keyboard focus need a shown
 * one.
 */
#include "pages/OrvDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

namespace {

// Stands in for the console: the receiver of the page buttons.
class ConsoleStub : public QWidget
{
    Q_OBJECT
public:
    // Counters rather than flags, so a click delivered twice is noticed too.
    int gets = 0;
    int saves = 0;
public slots:
    // OrvDlg takes its parent as a plain QWidget, so the buttons can find these slots only by name
    // through the meta-object. Renaming a slot or dropping Q_OBJECT cuts the link.
    void get_config() { ++gets; }
    void save_config() { ++saves; }
};

// The overrides do nothing and return 0, so what the tests see comes from the base alone.
class Page : public OrvDlg
{
    Q_OBJECT
public:
    Page(QWidget* parent, int buttons, bool movable) : OrvDlg(parent, buttons, movable) {}
    void SetConfig(void*, int) override {}
    int GetConfig(void*, int) override { return 0; }
    int RecordSize() const override { return 0; }
};

// A dialog around a page, with a default button as a console's exit button would be.
class DialogStub : public QDialog
{
    Q_OBJECT
public:
    QPushButton* exit = new QPushButton(QStringLiteral("Exit"), this);
    int gets = 0;
    int exits = 0;
    DialogStub()
    {
        // Makes this the button a QDialog clicks when Return reaches it unhandled, which is what
        // the keyboard test must show does not happen.
        exit->setDefault(true);
        connect(exit, &QPushButton::clicked, this, [this] { ++exits; });
    }
public slots:
    void get_config() { ++gets; }
    void save_config() {}
};

// Compared as a whole string with the buttons' style sheet, so even a changed space counts as a
// difference.
const char* const ButtonStyle =
    "QPushButton{ border:1px solid lightgray; }QPushButton:hover{ border:1px solid lightgreen; }"
    "QPushButton:pressed{ border:1px solid blue; }";

void sendMouse(QWidget* w, QEvent::Type type, const QPoint& local, const QPoint& global,
               Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent ev(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

} // namespace

class TestOrvDlg : public QObject
{
    Q_OBJECT
private slots:
    void buttonSet_data();
    void buttonSet();
    void clicksReachConsole_data();
    void clicksReachConsole();
    void buttonRowPlacement();
    void subWindow();
    void separatorLine_data();
    void separatorLine();
    void dragging_data();
    void dragging();
    void returnNeverReachesTheDialogsDefaultButton_data();
    void returnNeverReachesTheDialogsDefaultButton();
};

void TestOrvDlg::buttonSet_data()
{
    // The mask uses bit 1 for Refresh, 2 for Save and 4 for Control; 5 is therefore Refresh and
    // Control.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("refresh") << 1 << QStringList{"Refresh"};
    QTest::newRow("refresh+save") << 3 << QStringList{"Refresh", "Save"};
    QTest::newRow("refresh+control") << 5 << QStringList{"Refresh", "Control"};
    QTest::newRow("all") << 7 << QStringList{"Refresh", "Save", "Control"};
    QTest::newRow("unknown bits ignored") << 8 << QStringList();
}

void TestOrvDlg::buttonSet()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, captions);
    ConsoleStub console;
    auto* page = new Page(&console, buttons, false);

    QStringList shown;
    // findChildren() returns the buttons in child order, so the comparison of captions also fixes
    // the order in which the page creates them.
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        shown << b->text();
        QCOMPARE(b->size(), QSize(80, 23));
        // Equal minimum and maximum sizes keep a layout from stretching the button.
        QCOMPARE(b->minimumSize(), QSize(80, 23));
        QCOMPARE(b->maximumSize(), QSize(80, 23));
        QCOMPARE(b->styleSheet(), QString::fromLatin1(ButtonStyle));
    }
    QCOMPARE(shown, captions);
    // An accessor must give null if its bit is missing, so callers have to check before they use
    // the button.
    QCOMPARE(page->refreshButton() != nullptr, bool(buttons & 1));
    QCOMPARE(page->saveButton() != nullptr, bool(buttons & 2));
    QCOMPARE(page->controlButton() != nullptr, bool(buttons & 4));
}

void TestOrvDlg::clicksReachConsole_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("gets");
    QTest::addColumn<int>("saves");
    QTest::newRow("refresh") << 7 << "Refresh" << 1 << 0;
    QTest::newRow("save") << 7 << "Save" << 0 << 1;
    // Control calls the same slot as Save. The mask 5 leaves Save out, so the counted call can
    // only come from Control.
    QTest::newRow("control") << 5 << "Control" << 0 << 1;
}

void TestOrvDlg::clicksReachConsole()
{
    QFETCH(int, buttons);
    QFETCH(QString, caption);
    QFETCH(int, gets);
    QFETCH(int, saves);
    ConsoleStub console;
    console.resize(500, 400);
    auto* page = new Page(&console, buttons, false);
    page->resize(500, 400);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    QPushButton* target = nullptr;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == caption)
            target = b;
    // Stops here if no button has the caption; the click below needs a real target.
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(console.gets, gets);
    QCOMPARE(console.saves, saves);
}

void TestOrvDlg::buttonRowPlacement()
{
    ConsoleStub console;
    auto* page = new Page(&console, 5, false);
    page->resize(600, 400);
    // The page is not shown, so the layout has not run yet. Without this call the buttons would
    // still have their initial positions.
    page->layout()->activate();

    // Right-aligned, 5 apart, 10 from the right edge, 5 above the bottom edge.
    const QRect control = page->controlButton()->geometry();
    const QRect refresh = page->refreshButton()->geometry();
    // QRect::right() is the last pixel inside, so with a margin of 10 the button ends at 589 of 0
    // to 599.
    QCOMPARE(control.right(), 600 - 10 - 1);
    QCOMPARE(control.bottom(), 400 - 5 - 1);
    // right() + 1 is the first pixel after Refresh; five free pixels later Control begins.
    QCOMPARE(refresh.right() + 1 + 5, control.left());
    QCOMPARE(refresh.top(), control.top());

    // Without buttons the row is still there, below the stretch.
    auto* bare = new Page(&console, 0, false);
    auto* main = bare->layout();
    QCOMPARE(main->count(), 3);
    QCOMPARE(main->contentsMargins(), QMargins(0, 0, 0, 0));
    // Item 1 is the stretch that pushes the button row in item 2 to the bottom.
    QVERIFY(main->itemAt(1)->spacerItem());
    auto* row = qobject_cast<QHBoxLayout*>(main->itemAt(2)->layout());
    QVERIFY(row);
    QCOMPARE(row->contentsMargins(), QMargins(0, 0, 10, 5));
    QCOMPARE(row->spacing(), 5);
    QCOMPARE(row->count(), 1);
}

void TestOrvDlg::subWindow()
{
    ConsoleStub console;
    auto* page = new Page(&console, 1, false);
    // Qt adds its default hints to a bare window type; the frameless dialog flags are gone.
    QCOMPARE(page->windowType(), Qt::SubWindow);
    QVERIFY(!(page->windowFlags() & Qt::FramelessWindowHint));
    // As a sub-window the page stays a child inside the console and does not become a window of
    // its own.
    QVERIFY(!page->isWindow());
    QCOMPARE(page->parentWidget(), &console);
}

void TestOrvDlg::separatorLine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("console page") << QSize(775, 569);
    QTest::newRow("small") << QSize(300, 120);
}

void TestOrvDlg::separatorLine()
{
    QFETCH(QSize, size);
    ConsoleStub console;
    auto* page = new Page(&console, 3, false);
    page->resize(size);
    // grab() renders the page off screen, so it need not be shown.
    const QImage img = page->grab().toImage();
    QCOMPARE(img.size(), size);

    const QRgb line = qRgb(220, 228, 235);
    const QRgb white = qRgb(255, 255, 255);
    // The line lies 36 pixels above the lower end: at a height of 569 that is y 533. The button
    // row below it needs 23 + 5 = 28 of them.
    const int y = size.height() - 36;
    // Both ends and the middle show that the line spans the full width; white above and below
    // shows that it is one pixel high.
    for (int x : {0, size.width() / 2, size.width() - 1}) {
        QCOMPARE(img.pixel(x, y), line);
        QCOMPARE(img.pixel(x, y - 1), white);
        QCOMPARE(img.pixel(x, y + 1), white);
    }
    // The white page covers the base's shadow, corners included.
    QCOMPARE(img.pixel(0, 0), white);
    QCOMPARE(img.pixel(size.width() - 1, 5), white);
}

void TestOrvDlg::dragging_data()
{
    QTest::addColumn<bool>("movable");
    QTest::newRow("pages are not movable") << false;
    QTest::newRow("movable moves") << true;
}

void TestOrvDlg::dragging()
{
    QFETCH(bool, movable);
    ConsoleStub console;
    auto* page = new Page(&console, 1, movable);
    page->setGeometry(20, 30, 300, 200);
    const QPoint start = page->pos();

    const QPoint local(50, 50);
    // Fixed before the page moves, so the later global points do not shift along with it.
    const QPoint global = page->mapToGlobal(local);
    sendMouse(page, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
    sendMouse(page, QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(30, 20),
              Qt::NoButton, Qt::LeftButton);
    sendMouse(page, QEvent::MouseButtonRelease, local, global + QPoint(30, 20), Qt::LeftButton,
              Qt::NoButton);

    // The move was 30 right and 20 down, so a movable page goes from (20, 30) to (50, 50).
    QCOMPARE(page->pos(), movable ? start + QPoint(30, 20) : start);
}

QTEST_MAIN(TestOrvDlg)
#include "tst_orvdlg.moc"

void TestOrvDlg::returnNeverReachesTheDialogsDefaultButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        const QByteArray k = key == Qt::Key_Return ? "Return" : "Enter";
        QTest::newRow(k + ", line edit") << "edit" << key;
        QTest::newRow(k + ", page's own button") << "own" << key;
        QTest::newRow(k + ", Refresh") << "refresh" << key;
    }
}

// Any page gets the rule from the base: Return and Enter click the focused button only,
// never the default button of the dialog the page sits in.
void TestOrvDlg::returnNeverReachesTheDialogsDefaultButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    DialogStub dialog;
    auto* page = new Page(&dialog, OrvDlg::RefreshButton, false);
    // Widgets a later page adds, with Qt's own defaults (the button is auto-default).
    auto* edit = new QLineEdit(page);
    auto* own = new QPushButton(QStringLiteral("Settings"), page);
    int ownClicks = 0;
    connect(own, &QPushButton::clicked, [&ownClicks] { ++ownClicks; });
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(page);
    // This finds the page's main layout, so the widgets are added below the button row as a
    // derived page might do.
    page->findChild<QVBoxLayout*>()->addWidget(edit);
    page->findChild<QVBoxLayout*>()->addWidget(own);
    dialog.show();
    // A widget gets the keyboard focus only in the active window, so the dialog has to be active
    // before setFocus().
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* target = focus == "edit" ? static_cast<QWidget*>(edit)
                      : focus == "own" ? static_cast<QWidget*>(own) : page->refreshButton();
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());

    // Qt::Key_Enter is the key on the number pad, and real events carry the keypad modifier with
    // it.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(dialog.exits, 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(page->isVisible());
    // Only the focused button reacts: "Settings" counts here, Refresh in the dialog's
    // get_config(), and with the focus in the line edit neither does.
    QCOMPARE(ownClicks, focus == "own" ? 1 : 0);
    QCOMPARE(dialog.gets, focus == "refresh" ? 1 : 0);
}
