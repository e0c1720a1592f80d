/*
 * Checks an editor that holds an IPv4 address in four separate fields, by setting whole addresses,
 * by simulated keys and by grabbing what it paints. Slots ending in _data fill a table, and QtTest
 * runs the slot of the same name once for each row. Each run builds its own editor, so no state
 * passes between rows. The layout test needs the paint before it reads positions, and the test of
 * typing across fields needs an active window before it sends keys.
 */
#include "pages/CIPLineEdit.h"
#include "pages/COneIPLineEdit.h"

#include <QApplication>
#include <QImage>
#include <QRegExpValidator>
#include <QtTest>

namespace {
// Reads the fields themselves, so a wrong split shows even where the joined address() would look
// right. The bound stays at 4 because field(4) is null.
QStringList fieldTexts(const CIPLineEdit& edit)
{
    QStringList out;
    for (int k = 0; k < 4; ++k)
        out << edit.field(k)->text();
    return out;
}

// Types keys into target, or, with a null target, into whatever has the focus at each key
// as a user would: '\b' is Backspace, '#' the keypad's "." and '~' the keypad's "," of
// comma-decimal layouts.
void typeKeys(QWidget* target, const QString& keys)
{
    for (const QChar ch : keys) {
        // Looked up again for each key, since the key before may have moved the focus to another
        // field.
        QWidget* w = target ? target : QApplication::focusWidget();
        // A failure here returns only from typeKeys; the calling test is marked failed but runs on
        // to its own comparisons.
        QVERIFY(w);
        if (ch == QLatin1Char('\b'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (ch == QLatin1Char('#'))
            QTest::keyClick(w, Qt::Key_Period, Qt::KeypadModifier);
        else if (ch == QLatin1Char('~'))
            QTest::keyClick(w, Qt::Key_Comma, Qt::KeypadModifier);
        else if (ch == QLatin1Char(','))
            QTest::keyClick(w, Qt::Key_Comma);
        else
            QTest::keyClick(w, ch.toLatin1());
    }
}
}

class TestIpEdit : public QObject
{
    Q_OBJECT
private slots:
    void fieldSetup();
    void canonicalAddress_data();
    void canonicalAddress();
    void setAddress_data();
    void setAddress();
    void withoutDotKeepsFields_data();
    void withoutDotKeepsFields();
    void emptyFields();
    void layout_data();
    void layout();
    void typing_data();
    void typing();
    void typingRunsAcrossFields_data();
    void typingRunsAcrossFields();
    void validatorAcceptsExactlyOctets();
};

void TestIpEdit::fieldSetup()
{
    CIPLineEdit edit;
    QCOMPARE(edit.findChildren<COneIPLineEdit*>().size(), 4);
    QVERIFY(!edit.field(-1));
    QVERIFY(!edit.field(4));
    QVERIFY(edit.hasFrame());
    for (int k = 0; k < 4; ++k) {
        COneIPLineEdit* f = edit.field(k);
        // The positions compared in layout() are relative to this parent.
        QCOMPARE(f->parentWidget(), &edit);
        QCOMPARE(f->maxLength(), 3);
        QCOMPARE(f->alignment(), Qt::AlignHCenter);
        QVERIFY(!f->hasFrame());
        QCOMPARE(f->styleSheet(), QStringLiteral("QLineEdit{border-width:0;border-style:outset}"));
        auto* v = qobject_cast<const QRegExpValidator*>(f->validator());
        QVERIFY(v);
        // Owned by its field, so the validator is destroyed with it.
        QCOMPARE(v->parent(), f);
        // Leading zeros may be typed (an address typed without dots fills each field), and
        // are dropped from what the field then holds.
        QCOMPARE(v->regExp().pattern(), QStringLiteral("(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])"));
        QCOMPARE(v->regExp().caseSensitivity(), Qt::CaseSensitive);
        QCOMPARE(v->regExp().patternSyntax(), QRegExp::RegExp);
    }
}

void TestIpEdit::setAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("address");
    QTest::newRow("typical") << "192.168.1.10" << QStringList{"192", "168", "1", "10"} << "192.168.1.10";
    QTest::newRow("zeros") << "0.0.0.0" << QStringList{"0", "0", "0", "0"} << "0.0.0.0";
    QTest::newRow("broadcast") << "255.255.255.255" << QStringList{"255", "255", "255", "255"}
                               << "255.255.255.255";
    // The fifth part is dropped, and the call still has to return true.
    QTest::newRow("five parts") << "1.2.3.4.5" << QStringList{"1", "2", "3", "4"} << "1.2.3.4";
    // With fewer than three dots a search that finds nothing restarts from the beginning.
    QTest::newRow("one dot") << "1.2" << QStringList{"1", "2", "1", "2"} << "1.2.1.2";
    // The three parts are used up by the third field, so the fourth gets the first part, 1, again.
    QTest::newRow("two dots") << "1.2.3" << QStringList{"1", "2", "3", "1"} << "1.2.3.1";
    // Three dots with nothing between them are a valid way to clear all the fields, unlike the
    // empty text, which is refused.
    QTest::newRow("only dots") << "..." << QStringList{"", "", "", ""} << "...";
    // Not validated, only cut to three characters.
    QTest::newRow("unvalidated parts") << "300.1234.a.07" << QStringList{"300", "123", "a", "07"}
                                       << "300.123.a.07";
}

void TestIpEdit::setAddress()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(QString, address);
    CIPLineEdit edit;
    // Filled beforehand so that a field setAddress() failed to touch would show a leftover 9.
    edit.setAddress("9.9.9.9");
    QVERIFY(edit.setAddress(text));
    QCOMPARE(fieldTexts(edit), fields);
    QCOMPARE(edit.address(), address);
    // The editor has a text of its own besides its fields; it must stay empty, as the address
    // lives in the fields alone.
    QVERIFY(edit.text().isEmpty());
}

void TestIpEdit::withoutDotKeepsFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("digits") << "19216811";
    // A comma separates nothing here, although a typed comma does move on to the next field.
    QTest::newRow("comma separated") << "10,0,0,1";
}

void TestIpEdit::withoutDotKeepsFields()
{
    QFETCH(QString, text);
    CIPLineEdit edit;
    QVERIFY(edit.setAddress("10.20.30.40"));
    QVERIFY(!edit.setAddress(text));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(fieldTexts(edit), (QStringList{"10", "20", "30", "40"}));
}

void TestIpEdit::emptyFields()
{
    CIPLineEdit edit;
    QCOMPARE(edit.address(), QStringLiteral("..."));
}

void TestIpEdit::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QList<int>>("dots");
    // One pixel of margin and three dot columns leave (125 - 5) / 4 = 30 for a field. Field k
    // starts at 1 + k * 31, and the dots stand in the columns between, at 31, 62 and 93.
    QTest::newRow("125 wide") << QSize(125, 24) << 30 << QList<int>{1, 32, 63, 94} << QList<int>{31, 62, 93};
    // (208 - 5) / 4 truncates to 50.
    QTest::newRow("208 wide") << QSize(208, 31) << 50 << QList<int>{1, 52, 103, 154}
                              << QList<int>{51, 102, 153};
}

void TestIpEdit::layout()
{
    QFETCH(QSize, size);
    QFETCH(int, width);
    QFETCH(QList<int>, xs);
    QFETCH(QList<int>, dots);
    CIPLineEdit edit;
    edit.resize(size);
    const QImage img = edit.grab().toImage(); // runs the paint, which places the fields

    for (int k = 0; k < 4; ++k) {
        QCOMPARE(edit.field(k)->geometry(), QRect(xs.at(k), 1, width, size.height() - 2));
        QCOMPARE(edit.field(k)->maximumHeight(), size.height() - 2);
    }
    const int y = size.height() / 2;
    for (int x : dots) {
        QCOMPARE(img.pixel(x, y), qRgb(0, 0, 0));
        // Two rows above the dot must not be black, which rules out a vertical line in its place.
        QVERIFY(img.pixel(x, y - 2) != qRgb(0, 0, 0));
    }
}

void TestIpEdit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // The 6 is refused because 256 is out of range, and the 25 typed before it stays.
    QTest::newRow("256") << "256" << "25";
    QTest::newRow("300") << "300" << "30";
    QTest::newRow("1a") << "1a" << "1";
    // A refused letter does not end the entry: the 5 after it still joins the 1.
    QTest::newRow("1a5") << "1a5" << "15";
    QTest::newRow("25") << "25" << "25";
    QTest::newRow("255") << "255" << "255";
    QTest::newRow("249") << "249" << "249";
    QTest::newRow("199") << "199" << "199";
    QTest::newRow("007") << "007" << "7"; // three digits typed; the box holds the number
    QTest::newRow("000") << "000" << "0";
    // Two characters keep their zero, since a third digit may follow; only the full 007 above is
    // reduced to 7.
    QTest::newRow("07") << "07" << "07";
    QTest::newRow("260") << "260" << "26";
    QTest::newRow("four digits") << "1999" << "199";
    QTest::newRow("minus") << "-1" << "1";
}

void TestIpEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    CIPLineEdit edit;
    COneIPLineEdit* f = edit.field(2);
    QTest::keyClicks(f, keys);
    QCOMPARE(f->text(), shown);
    // All keys went to the third field, so the other three must still be empty: the fourth digit
    // of 1999 is lost, not passed on.
    QCOMPARE(edit.address(), ".." + shown + ".");
}

void TestIpEdit::typingRunsAcrossFields_data()
{
    QTest::addColumn<bool>("byFocus"); // keys to the focused field, else all to the editor
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("endField"); // where typing would go on

    // A field is left by a separator, or by itself once no further digit fits: 26 moves on because
    // 260 exceeds 255, while 11 waits. A dot typed right after such a move must not skip the new
    // field. In "10.20\b\b\b5" two Backspaces empty the second field, the third returns to the 10
    // without erasing it, and the 5 makes 105, which is full and moves on to field 1.
    const struct { const char* name; const char* start; const char* keys; const char* address; int end; } rows[] = {
        {"dots", "...", "10.10.0.2", "10.10.0.2", 3},
        {"keypad dots", "...", "10#10#0#2", "10.10.0.2", 3},
        {"keypad commas", "...", "10~10~0~2", "10.10.0.2", 3},
        {"three digits move on", "...", "192168110", "192.168.110.", 3},
        {"leading zeros typed in full", "...", "192168001254", "192.168.1.254", 3},
        {"main keyboard commas", "...", "10,20,30,41", "10.20.30.41", 3},
        {"dot after a field that moved on", "...", "192.168.1.2", "192.168.1.2", 3},
        {"26 cannot grow", "...", "26.5", "26.5..", 1},
        {"30 cannot grow", "...", "300", "30.0..", 1},
        {"0 can grow", "...", "0.1", "0.1..", 1},
        {"11 can grow", "...", "11", "11...", 0},
        {"the last field stays", "...", "1.2.3.255.9", "1.2.3.255", 3},
        {"backspace goes back", "...", "10.20\b\b\b5", "105...", 1},
        {"backspace in the first field", "...", "\b\b7", "7...", 0},
        {"typing replaces the next field", ".168.1.10", "10.20.30.40", "10.20.30.40", 3},
    };
    // Both ways must give the same address and focus, so keys sent to the editor itself have to
    // reach the right field.
    for (bool byFocus : {false, true})
        for (const auto& r : rows)
            QTest::addRow("%s, %s", byFocus ? "by focus" : "to the editor", r.name)
                << byFocus << QString::fromLatin1(r.start) << QString::fromLatin1(r.keys)
                << QString::fromLatin1(r.address) << r.end;
}

void TestIpEdit::typingRunsAcrossFields()
{
    QFETCH(bool, byFocus);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, address);
    QFETCH(int, endField);
    CIPLineEdit edit;
    edit.resize(125, 24);
    // A start without a dot would be refused, so an empty editor is written "..." in the table.
    QVERIFY(edit.setAddress(start));
    edit.show();
    edit.activateWindow();
    // Qt reports a focus widget only within the active window, so this has to come before the
    // focus is set and read. The minute is an upper limit; the wait ends as soon as the window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&edit, 60000));
    edit.field(0)->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(edit.field(0)), 60000);

    typeKeys(byFocus ? nullptr : &edit, keys);
    QCOMPARE(edit.address(), address);
    // The cast gives both sides one type, as QCOMPARE requires.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit.field(endField)));
}

// Every text of up to three digits: complete exactly for 0..255, leading zeros included (they
// are typed, then dropped), and never complete for anything outside 0..255.
void TestIpEdit::validatorAcceptsExactlyOctets()
{
    CIPLineEdit edit;
    // One field is enough, as fieldSetup() checks the same pattern on all four.
    const QValidator* v = edit.field(0)->validator();
    QStringList wrong;
    for (int len = 1; len <= 3; ++len) {
        // Becomes 10, 100 or 1000, the number of digit texts of that length.
        int limit = 1;
        for (int i = 0; i < len; ++i)
            limit *= 10;
        for (int n = 0; n < limit; ++n) {
            // Padding yields each spelling of a number: 7 is tried as 7, 07 and 007.
            QString s = QString::number(n).rightJustified(len, '0');
            int pos = 0;
            const bool acceptable = v->validate(s, pos) == QValidator::Acceptable;
            const bool octet = n <= 255;
            // Mismatches are collected, so that one failure lists them all instead of stopping at
            // the first.
            if (acceptable != octet)
                wrong << s;
        }
    }
    QCOMPARE(wrong, QStringList());
}

void TestIpEdit::canonicalAddress_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("canonical");
    QTest::addColumn<bool>("gap");
    QTest::newRow("plain") << "192.168.1.10" << "192.168.1.10" << false;
    // 010 is read as decimal 10, not as octal 8.
    QTest::newRow("leading zeros") << "192.168.001.010" << "192.168.1.10" << false;
    // Dropping zeros must leave one digit, so 000 becomes 0 and not an empty field.
    QTest::newRow("zeros") << "000.00.0.010" << "0.0.0.10" << false;
    // A wholly empty editor counts as no address, with no gap; a gap needs an empty field beside
    // filled ones, as in the next row.
    QTest::newRow("all empty") << "..." << "" << false;
    QTest::newRow("one empty") << "1..003.4" << "1..3.4" << true;
}

void TestIpEdit::canonicalAddress()
{
    QFETCH(QString, fields);
    QFETCH(QString, canonical);
    QFETCH(bool, gap);
    CIPLineEdit edit;
    // setAddress() keeps leading zeros, so the padded texts reach canonicalAddress() as written.
    QVERIFY(edit.setAddress(fields));
    QCOMPARE(edit.canonicalAddress(), canonical);
    QCOMPARE(edit.hasGap(), gap);
}

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestIpEdit)
#include "tst_ipedit.moc"
