// Keyboard use of the controls that need more than Qt gives them: the address editor as one
// Tab stop with arrow keys between its fields, the period editor's time edits (a click
// selects the part under it, Tab leaves), the focus shown on a page's controls, and the close
// button that only a focus the user gave it presses.
#include "console/CloseButtonGuard.h"
#include "pages/CIPLineEdit.h"
#include "pages/COneIPLineEdit.h"
#include "pages/TcpIpDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "support/FocusRingProbe.h"
#include "support/FocusWalk.h"
#include "tree/NavigationTree.h"
#include "widgets/PushButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTimeEdit>
#include <QtTest>

namespace {

constexpr int TimeoutMs = 60000;
using FocusWalk::typeKey;

QWidget* focus()
{
    return QApplication::focusWidget();
}

bool activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// The x inside EDIT's text at which a click puts the cursor at POSITION.
int xForCursor(QLineEdit* edit, int position)
{
    for (int x = 0; x < edit->width(); ++x)
        if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == position)
            return x;
    return -1;
}

} // namespace

class KeyboardWidgetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Before, the address and after in one window: Tab and Shift+Tab stop once on the address.
    void theAddressIsOneTabStop_data()
    {
        QTest::addColumn<QString>("keys");   // T Tab, B Shift+Tab
        QTest::addColumn<QString>("from");   // before, 0..3 (a field), after
        QTest::addColumn<QString>("to");
        QTest::newRow("Tab into the address") << "T" << "before" << "0";
        QTest::newRow("Tab out of the first field") << "T" << "0" << "after";
        QTest::newRow("Tab out of the last field") << "T" << "3" << "after";
        QTest::newRow("Tab out of a middle field") << "T" << "2" << "after";
        QTest::newRow("Shift+Tab into the address") << "B" << "after" << "0";
        QTest::newRow("Shift+Tab out of the first field") << "B" << "0" << "before";
        QTest::newRow("Shift+Tab out of a middle field") << "B" << "2" << "before";
        QTest::newRow("through and back") << "TTBB" << "before" << "before";
    }

    void theAddressIsOneTabStop()
    {
        QFETCH(QString, keys);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* address = new CIPLineEdit(&window);
        auto* after = new QLineEdit(&window);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(address), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        address->setAddress("192.168.1.10");
        QVERIFY(activate(&window));
        const auto named = [&](const QString& name) -> QWidget* {
            if (name == "before")
                return before;
            if (name == "after")
                return after;
            return address->field(name.toInt());
        };
        named(from)->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), named(from), TimeoutMs);
        for (QChar k : keys)
            typeKey(k == 'T' ? Qt::Key_Tab : Qt::Key_Backtab, k == 'T' ? Qt::NoModifier : Qt::ShiftModifier);
        QCOMPARE(focus(), named(to));
        // Arriving in the address, its first field is whole selected, so typing replaces it.
        if (to == "0" && from != "0")
            QCOMPARE(address->field(0)->selectedText(), QString("192"));
    }

    // Left and Right at a field's edge go on into the neighbour; inside a field they move the cursor.
    void arrowKeysMoveBetweenTheFields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("toField");
        QTest::addColumn<int>("toCursor");
        QTest::newRow("Right at the end") << 0 << 3 << int(Qt::Key_Right) << 1 << 0;
        QTest::newRow("Right inside") << 0 << 1 << int(Qt::Key_Right) << 0 << 2;
        QTest::newRow("Right at the end of the last field") << 3 << 2 << int(Qt::Key_Right) << 3 << 2;
        QTest::newRow("Left at the start") << 2 << 0 << int(Qt::Key_Left) << 1 << 3;
        QTest::newRow("Left inside") << 2 << 1 << int(Qt::Key_Left) << 2 << 0;
        QTest::newRow("Left at the start of the first field") << 0 << 0 << int(Qt::Key_Left) << 0 << 0;
    }

    void arrowKeysMoveBetweenTheFields()
    {
        QFETCH(int, field);
        QFETCH(int, cursor);
        QFETCH(int, key);
        QFETCH(int, toField);
        QFETCH(int, toCursor);
        CIPLineEdit address;
        address.setAddress("192.168.1.10");
        QVERIFY(activate(&address));
        address.field(field)->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget*>(address.field(field)), TimeoutMs);
        address.field(field)->setCursorPosition(cursor);
        typeKey(key);
        QCOMPARE(focus(), static_cast<QWidget*>(address.field(toField)));
        QCOMPARE(address.field(toField)->cursorPosition(), toCursor);
        QCOMPARE(address.address(), QString("192.168.1.10"));
    }

    // A click on the hours, minutes or seconds selects that part; typing replaces it.
    void aClickSelectsTheTimePartUnderIt_data()
    {
        QTest::addColumn<int>("position"); // the cursor position clicked, in "hh:mm:ss"
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("result");
        QTest::newRow("hours") << 1 << "08" << "11" << QTime(11, 30, 15);
        QTest::newRow("minutes") << 4 << "30" << "45" << QTime(8, 45, 15);
        QTest::newRow("seconds") << 7 << "15" << "59" << QTime(8, 30, 59);
    }

    void aClickSelectsTheTimePartUnderIt()
    {
        QFETCH(int, position);
        QFETCH(QString, selected);
        QFETCH(QString, typed);
        QFETCH(QTime, result);
        QWidget parent;
        TimerSetDlg editor(&parent);
        QVERIFY(activate(&editor));
        auto* start = editor.findChild<QTimeEdit*>("start2");
        start->setTime(QTime(8, 30, 15));
        auto* text = start->findChild<QLineEdit*>();
        QVERIFY(text);
        const int x = xForCursor(text, position);
        QVERIFY(x >= 0);
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(x, text->height() / 2));
        QCOMPARE(focus(), static_cast<QWidget*>(start));
        QCOMPARE(text->selectedText(), selected);
        QTest::keyClicks(start, typed);
        QCOMPARE(start->time(), result);
        // A second click elsewhere in the same part selects it again.
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(xForCursor(text, position - 1), text->height() / 2));
        QCOMPARE(text->selectedText(), typed);
    }

    // Tab leaves a time edit for the next control, wherever its cursor is; Shift+Tab goes back.
    void tabLeavesTheTimeEdit_data()
    {
        QTest::addColumn<int>("section");
        QTest::newRow("in the hours") << 0;
        QTest::newRow("in the minutes") << 1;
        QTest::newRow("in the seconds") << 2;
    }

    void tabLeavesTheTimeEdit()
    {
        QFETCH(int, section);
        QWidget parent;
        TimerSetDlg editor(&parent);
        QVERIFY(activate(&editor));
        auto* start = editor.findChild<QTimeEdit*>("start3");
        auto* end = editor.findChild<QTimeEdit*>("end3");
        start->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget*>(start), TimeoutMs);
        start->setCurrentSectionIndex(section);
        typeKey(Qt::Key_Tab);
        QCOMPARE(focus(), static_cast<QWidget*>(end));
        end->setCurrentSectionIndex(section);
        typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget*>(start));
        typeKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), editor.findChild<QWidget*>("alarm2"));
    }

    // The control with the focus looks different from the same control without it, and
    // keeps its own style sheet; an image button draws a frame.
    void theFocusIsShown()
    {
        QWidget console;
        console.resize(775, 569);
        auto* page = new TcpIpDlg(&console, 3, false);
        page->resize(console.size());
        QVERIFY(activate(&console));
        auto* card = page->findChild<QComboBox*>("cardBox");
        auto* dhcp = page->findChild<QWidget*>("dhcpBox");
        const QString ownSheet = card->styleSheet();
        const auto picture = [](QWidget* w) { return w->grab().toImage(); };
        dhcp->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), dhcp, TimeoutMs);
        const QImage cardPlain = picture(card);
        card->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget*>(card), TimeoutMs);
        QVERIFY(picture(card) != cardPlain);
        QCOMPARE(card->styleSheet(), ownSheet);
        const QImage dhcpPlain = picture(dhcp);
        dhcp->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), dhcp, TimeoutMs);
        QVERIFY(picture(dhcp) != dhcpPlain);

        PushButton button(&console);
        button.setPicName(":/OrvConfig/setting");
        button.show();
        const QImage buttonPlain = picture(&button);
        button.setFocus(Qt::TabFocusReason);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget*>(&button), TimeoutMs);
        QVERIFY(picture(&button) != buttonPlain);
    }

    // Every kind of control, focused, has a ring all round that stands out 3:1 from both
    // sides (WCAG 2.2's focus appearance): lists, check boxes, the address editor (around
    // the whole editor, not the field typed in), buttons, time edits, the period editor's
    // own buttons.
    // A focus Qt hands the close button (a disabled control's, a window activated) goes on to
    // the tree; while nothing else can take it, Return and Space still do not press it until
    // Tab or a click has reached it.
    void theCloseButtonPressesOnlyWhenReachedOnPurpose()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tree = new NavigationTree;
        auto* control = new PushButton;
        auto* close = new PushButton;
        close->setAutoDefault(false);
        layout->addWidget(tree);
        layout->addWidget(control);
        layout->addWidget(close);
        new CloseButtonGuard(close, tree);
        QSignalSpy pressed(close, &QAbstractButton::clicked);
        QVERIFY(activate(&window));

        close->setFocus(Qt::OtherFocusReason);
        QCOMPARE(focus(), static_cast<QWidget*>(tree));
        close->setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(focus(), static_cast<QWidget*>(tree));
        // A control disabled while it has the focus hands it on as if by Tab.
        control->setFocus(Qt::TabFocusReason);
        control->setEnabled(false);
        QCOMPARE(focus(), static_cast<QWidget*>(tree));

        tree->setEnabled(false); // after a final login failure
        close->setFocus(Qt::OtherFocusReason);
        QCOMPARE(focus(), static_cast<QWidget*>(close));
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(close, key);
        QCOMPARE(pressed.count(), 0);
        QTest::keyClick(close, Qt::Key_Tab); // nothing else to go to: the focus stays, on purpose now
        QCOMPARE(focus(), static_cast<QWidget*>(close));
        QTest::keyClick(close, Qt::Key_Space);
        QCOMPARE(pressed.count(), 1);

        tree->setEnabled(true);
        tree->setFocus(Qt::OtherFocusReason);
        QVERIFY(typeKey(Qt::Key_Tab));
        QCOMPARE(focus(), static_cast<QWidget*>(close));
        QVERIFY(typeKey(Qt::Key_Space));
        QCOMPARE(pressed.count(), 2);
    }

    void theFocusRingReachesThreeToOne()
    {
        QWidget console;
        console.resize(775, 569);
        auto* page = new TcpIpDlg(&console, 3, false);
        page->resize(console.size());
        QVERIFY(activate(&console));
        const char* const onPage[] = {"cardBox", "dhcpBox", "ipEdit", "alternateDnsEdit"};
        for (const char* name : onPage) {
            auto* control = page->findChild<QWidget*>(name);
            QVERIFY2(control, name);
            const QString problem = FocusRingProbe::problem(control);
            QVERIFY2(problem.isEmpty(), qPrintable(QString("%1: %2").arg(name, problem)));
        }
        // Focus inside the address editor: the ring goes round the editor.
        auto* ip = page->findChild<CIPLineEdit*>("ipEdit");
        QVERIFY(FocusRingProbe::problem(ip->field(2)).isEmpty());
        const QString saveProblem = FocusRingProbe::problem(page->saveButton());
        QVERIFY2(saveProblem.isEmpty(), qPrintable(saveProblem));

        TimerSetDlg editor(nullptr);
        QVERIFY(activate(&editor));
        for (const char* name : {"start1", "end6", "regular3", "dayBox2", "allBox", "saveButton", "exitButton"}) {
            auto* control = editor.findChild<QWidget*>(name);
            QVERIFY2(control, name);
            const QString problem = FocusRingProbe::problem(control);
            QVERIFY2(problem.isEmpty(), qPrintable(QString("%1: %2").arg(name, problem)));
        }
    }
};

QTEST_MAIN(KeyboardWidgetsTest)
#include "tst_keyboardwidgets.moc"
