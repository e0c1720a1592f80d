// A flat page, made of nothing but its field table: the fields' bounded access and the
// recorder's check, its page (FlatDlg), orvconfig-cli's codec (FlatSettings) and the
// simulator's family (SimFamily::flat), on a table of the suite's own with a number, a flag, a text and a field
// the recorder keeps to itself.
#include "cli/FlatSettings.h"
#include "cli/JsonCheck.h"
#include "pages/FlatDlg.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/ProfileParser.h"
#include "recorder-sim/SimFamily.h"
#include "records/PageRegistry.h"
#include "records/RecordField.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace {

using Type = RecordField::Type;

// The table's last field, ticks, ends at byte 20, so bytes 20 to 31 belong to no field, and
// neither does byte 3 between on and name.
constexpr int Size = 32;
// The numbers after each name are offset and size, then after the type the lowest, highest and
// initial value. For name the highest is a length: 7 characters in 8 bytes leave room for the
// closing NUL. The true or false says whether the field is a setting; ticks is not.
constexpr RecordField kFields[] = {
    {"count", 0, 2, Type::Number, 1, 500, 7, true, nullptr},
    {"on", 2, 1, Type::Flag, 0, 1, 1, true, nullptr},
    {"name", 4, 8, Type::Text, 0, 7, 0, true, nullptr},
    {"offset", 12, 4, Type::Number, -100, 100, -5, true, nullptr},
    {"ticks", 16, 4, Type::Number, 0, 1000, 3, false, nullptr},
};
// The 5 is the number of entries in kFields and has to grow with it.
constexpr RecordFieldTable kTable{kFields, 5, "FlatDlg"};
constexpr int32_t Command = 77;
// The kind is None, so the page is handed over as this description and not looked up by kind.
const PageInfo kPage{PageKind::None, "flat", 0, 0, Size, 3, PageSave::Record, true, true, 9, Command, kTable};

// Writes each field without a range check, which the tests use to build records holding values the
// table forbids, such as a count of 0. Bytes outside the fields stay zero.
QByteArray record(int count, bool on, const char* name, int offset, int ticks)
{
    QByteArray r(Size, '\0');
    kFields[0].setValue(&r, count);
    kFields[1].setValue(&r, on ? 1 : 0);
    kFields[2].setText(&r, QString::fromLatin1(name));
    kFields[3].setValue(&r, offset);
    kFields[4].setValue(&r, ticks);
    return r;
}

} // namespace

class TestFlatPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldsStayInsideTheRecord()
    {
        // 500 does not fit in one byte and -100 must come back with its sign, so both the width
        // and the signedness of the access are tried.
        QByteArray r = record(500, true, "abc", -100, 9);
        QCOMPARE(kFields[0].value(r), int64_t(500));
        QCOMPARE(kFields[3].value(r), int64_t(-100));
        QCOMPARE(kFields[2].text(r), QString("abc"));
        // Three bytes end before name at 4 and offset at 12. Writing either must change nothing,
        // and reading ticks gives 0.
        QByteArray shortRecord(3, '\0');
        kFields[3].setValue(&shortRecord, 1);
        kFields[2].setText(&shortRecord, QStringLiteral("x"));
        QCOMPARE(shortRecord, QByteArray(3, '\0'));
        QCOMPARE(kFields[4].value(shortRecord), int64_t(0));
        // Addresses are compared: find() hands back the table's own entry, or null for a name it
        // does not have.
        QCOMPARE(kTable.find(QStringLiteral("name")), &kFields[2]);
        QVERIFY(!kTable.find(QStringLiteral("stray")));
    }

    void theRecorderRefusesWhatTheTableDoesNotAllow_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("refusal");
        // Count 1, offset 100 and ticks 1000 sit exactly on their bounds, so the bounds themselves
        // are allowed. An empty refusal means the block is taken.
        QTest::newRow("taken") << record(1, false, "", 100, 1000) << QString();
        QTest::newRow("count 0") << record(0, false, "", 0, 0) << "count 0 out of range";
        QTest::newRow("offset -101") << record(1, false, "", -101, 0) << "offset -101 out of range";
        QTest::newRow("kept field too") << record(1, false, "", 0, 1001) << "ticks 1001 out of range";
        // record() takes a bool for this field, so a flag of 2 has to be put into its byte
        // directly.
        QByteArray flag = record(1, false, "", 0, 0);
        flag[2] = 2;
        QTest::newRow("flag 2") << flag << "on 2 out of range";
        // Eight characters fill bytes 4 to 11 completely and leave no NUL, one more than the 7 the
        // table allows.
        QByteArray text = record(1, false, "", 0, 0);
        text.replace(4, 8, "12345678");
        QTest::newRow("text without its NUL") << text << "name longer than 7 bytes";
        // A zeroed block also has a count of 0, which is out of range, yet the refusal names the
        // size: the length is judged before any field.
        QTest::newRow("short") << QByteArray(Size - 1, '\0') << "block has 31 bytes";
    }

    void theRecorderRefusesWhatTheTableDoesNotAllow()
    {
        QFETCH(QByteArray, block);
        QFETCH(QString, refusal);
        QCOMPARE(kTable.refusal(block, Size), refusal);
    }

    void thePageShowsAndCollectsEveryField()
    {
        FlatDlg page(kPage, nullptr, kPage.buttons);
        QCOMPARE(page.RecordSize(), Size);
        // A number the box cannot hold is shown at its bound and goes back as read.
        QByteArray shown = record(42, true, "abc", 0, 2000);
        // The widgets are found by object name, which is the field's name in the table. Ticks is
        // 2000 here against a highest value of 1000.
        page.SetConfig(shown.data(), shown.size());
        QCOMPARE(page.findChild<QSpinBox*>("count")->value(), 42);
        QVERIFY(page.findChild<QCheckBox*>("on")->isChecked());
        QCOMPARE(page.findChild<QLineEdit*>("name")->text(), QString("abc"));
        QCOMPARE(page.findChild<QSpinBox*>("ticks")->value(), 1000);
        // The filler would show in any byte GetConfig left unwritten; the comparison below covers
        // all 32 bytes.
        QByteArray out(Size, '\x55');
        QCOMPARE(page.GetConfig(out.data(), out.size()), 1);
        QCOMPARE(out, shown);

        page.findChild<QSpinBox*>("count")->setValue(7);
        page.findChild<QCheckBox*>("on")->setChecked(false);
        page.findChild<QLineEdit*>("name")->setText(QStringLiteral("ntp1"));
        page.findChild<QSpinBox*>("offset")->setValue(-100);
        QCOMPARE(page.GetConfig(out.data(), out.size()), 1);
        // Ticks is still 2000 although its box shows 1000: a box the user did not touch must not
        // replace the value read.
        QCOMPARE(out, record(7, false, "ntp1", -100, 2000));

        // Only a record of its size is taken or filled.
        QByteArray other(Size + 1, '\0');
        // Had this zeroed record been taken, count could no longer show 7.
        page.SetConfig(other.data(), other.size());
        QCOMPARE(page.findChild<QSpinBox*>("count")->value(), 7);
        QCOMPARE(page.GetConfig(other.data(), other.size()), 0);
        QCOMPARE(other, QByteArray(Size + 1, '\0'));
        // A text longer than the field cannot be typed.
        page.findChild<QLineEdit*>("name")->setText(QStringLiteral("123456789"));
        QCOMPARE(page.findChild<QLineEdit*>("name")->text(), QString("1234567"));
    }

    void theCodecCarriesTheSettingsOnly()
    {
        const QByteArray r = record(42, true, "ntp", -30, 999);
        const QJsonObject o = FlatSettings::decode(kTable, r);
        // Ticks is 999 in the record but missing from the object, because it is not a setting.
        QCOMPARE(o, (QJsonObject{{"count", 42}, {"on", true}, {"name", "ntp"}, {"offset", -30}}));
        QByteArray target = record(1, false, "", 0, 5);
        JsonCheck check;
        FlatSettings::apply(kTable, o, QStringLiteral("settings.flat"), &target, check);
        QVERIFY2(!check.failed(), qPrintable(check.error()));
        // The four settings arrive, while ticks keeps the target's own 5.
        QCOMPARE(target, record(42, true, "ntp", -30, 5));
        // A value the table does not allow is left out of an export, so the export reads back.
        QVERIFY(!FlatSettings::decode(kTable, record(0, true, "", 0, 0)).contains(QLatin1String("count")));
        // The source here is a whole record with ticks at 999, and the target's 5 has to survive
        // that too.
        QByteArray restored = record(1, false, "", 0, 5);
        FlatSettings::restoreRaw(kTable, r, &restored);
        QCOMPARE(restored, record(42, true, "ntp", -30, 5));
    }

    void theCodecRefusesNamingTheField_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("field");
        // Ticks is in the table, but as it is no setting the codec treats it as an unknown key and
        // blames the object, not a field inside it.
        QTest::newRow("unknown") << QJsonObject{{"ticks", 1}} << "settings.flat";
        QTest::newRow("range") << QJsonObject{{"count", 501}} << "settings.flat.count";
        // A JSON number does not pass for a flag, not even 1.
        QTest::newRow("type") << QJsonObject{{"on", 1}} << "settings.flat.on";
        QTest::newRow("long text") << QJsonObject{{"name", "12345678"}} << "settings.flat.name";
    }

    void theCodecRefusesNamingTheField()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, field);
        QByteArray target = record(1, false, "", 0, 5);
        const QByteArray before = target;
        JsonCheck check;
        FlatSettings::apply(kTable, settings, QStringLiteral("settings.flat"), &target, check);
        QVERIFY(check.failed());
        QVERIFY2(check.errorField() == field || check.error().startsWith(field), qPrintable(check.error()));
        // A refused object leaves the target byte for byte as it was.
        QCOMPARE(target, before);
    }

    void theSimulatorServesItFromItsProfileSection()
    {
        const sim::SimFamily family = sim::SimFamily::flat(kPage);
        // Comparing const char* elements compares pointers, so the section must be the very
        // pointer the page description holds, not a copy of the text.
        QCOMPARE(family.sections, std::vector<const char*>{kPage.name});
        QCOMPARE(int(family.blocks.size()), 1);
        const sim::SimBlock& block = family.blocks.front();
        QCOMPARE(block.code, Command);
        QVERIFY(block.writable && block.stateKey == kPage.name);

        sim::ProfileParser p;
        sim::DeviceImage d;
        family.readProfile(p, d, QJsonObject{{"flat", QJsonObject{{"count", 9}, {"name", "n"}}}});
        QVERIFY2(!p.failed(), qPrintable(p.error));
        // Given settings, the others at their initial values.
        QCOMPARE(block.field(d), record(9, true, "n", -5, 3));
        // A block made partly of initial values must pass the same check that refuses a count of 0
        // with the table's own words.
        QCOMPARE(block.check(block.field(d), QByteArray(), d), QString());
        QCOMPARE(block.check(record(0, true, "", 0, 0), QByteArray(), d), QString("count 0 out of range"));

        sim::ProfileParser none;
        sim::DeviceImage defaults;
        family.readProfile(none, defaults, QJsonObject());
        // Without a section for the page every field starts at the table's initial value, the kept
        // ticks included.
        QCOMPARE(block.field(defaults), record(7, true, "", -5, 3));

        sim::ProfileParser bad;
        // A profile cannot set ticks either, and the error has to name the key.
        family.readProfile(bad, defaults, QJsonObject{{"flat", QJsonObject{{"ticks", 1}}}});
        QVERIFY(bad.failed() && bad.error.contains(QLatin1String("ticks")));
    }
};

QTEST_MAIN(TestFlatPage)
#include "tst_flatpage.moc"
