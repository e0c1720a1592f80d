/*
 * Checks a read-only settings page that takes a 1296-byte binary record and shows its fields as
 * text in six labels. Each test builds a fresh page on a stub console, feeds it records made by
 * versionRecord() through SetConfig(), and reads the labels back by object name with values().
 * Comparing whole lists means a change in one label also shows up when another was expected. The
 * remaining tests pin the layout, the rejection of null or wrongly sized input, and a GetConfig()
 * that returns 0 and leaves the caller's buffer alone.
 */
#include "pages/VersionDlg.h"
#include "records/RecordBytes.h"
#include "records/VersionRecord.h"

#include <QGridLayout>
#include <QLabel>
#include <QtTest>

namespace {

class ConsoleStub : public QWidget
{
    Q_OBJECT
public slots:
    void get_config() {}
    void save_config() {}
};

namespace VR = VersionRecord;

// Bytes not set here stay zero, so a serial or version shorter than its field ends in a NUL, while
// one that fills the field has none.
QByteArray versionRecord(int video, int audio, int alarmIn, int alarmOut, const QByteArray& serial,
                         const QByteArray& version)
{
    QByteArray rec(VR::Size, '\0');
    char* d = rec.data();
    RecordBytes::setI32(d, VR::Size, VR::VideoInputs, video);
    RecordBytes::setI32(d, VR::Size, VR::AudioInputs, audio);
    RecordBytes::setI32(d, VR::Size, VR::AlarmInputs, alarmIn);
    RecordBytes::setI32(d, VR::Size, VR::AlarmOutputs, alarmOut);
    // Raw copies so that a test can fill a field completely, without its NUL.
    std::memcpy(d + VR::Serial, serial.constData(), size_t(qMin(serial.size(), VR::SerialSize)));
    // The qMin keeps an overlong string inside its field instead of running into the bytes after
    // it.
    std::memcpy(d + VR::Version, version.constData(), size_t(qMin(version.size(), VR::VersionSize)));
    return rec;
}

// This order fixes the order of every expected list: version comes before serial, the reverse of
// versionRecord()'s arguments.
const char* const ValueNames[] = {"versionValue", "serialValue", "videoInValue",
                                  "audioInValue", "alarmInValue", "alarmOutValue"};

QStringList values(const VersionDlg& page)
{
    QStringList out;
    for (const char* name : ValueNames) {
        auto* label = page.findChild<QLabel*>(QString::fromLatin1(name));
        // A label that is absent must not look like an empty one, or the comparisons with
        // emptyValues() would pass without it.
        out << (label ? label->text() : QStringLiteral("<missing>"));
    }
    return out;
}

QStringList emptyValues()
{
    return QStringList{"", "", "", "", "", ""};
}

} // namespace

class TestVersionDlg : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void showsRecord_data();
    void showsRecord();
    void ignoredCallsKeepValues_data();
    void ignoredCallsKeepValues();
    void getConfigAlwaysZero_data();
    void getConfigAlwaysZero();
};

void TestVersionDlg::construction()
{
    ConsoleStub console;
    auto* page = new VersionDlg(&console, 1, false);
    // The literal pins the size independently of VR::Size, so changing that constant alone cannot
    // go unnoticed.
    QCOMPARE(page->RecordSize(), 1296);
    QCOMPARE(values(*page), emptyValues());
    QVERIFY(page->refreshButton());
    QVERIFY(!page->saveButton());

    QStringList captions;
    // Value labels and the notice carry object names, so the unnamed labels are the captions.
    // Their order is compared too.
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->objectName().isEmpty())
            captions << l->text();
    QCOMPARE(captions, (QStringList{"Software Version", "SN", "Video In", "Audio In", "Alarm In",
                                    "Alarm Out"}));
    auto* notice = page->findChild<QLabel*>("notice");
    QVERIFY(notice && !notice->text().isEmpty());

    auto* content = page->layout()->itemAt(0)->layout();
    auto* grid = qobject_cast<QGridLayout*>(content->itemAt(0)->layout());
    QVERIFY(grid);
    QCOMPARE(grid->contentsMargins(), QMargins(80, 40, 40, 40));
    QCOMPARE(grid->spacing(), 20);
    // Rows count from 0, so the notice in row 6 is the last of seven.
    QCOMPARE(grid->rowCount(), 7);
    QCOMPARE(grid->itemAtPosition(6, 0)->widget(), notice);
    QCOMPARE(grid->itemAtPosition(1, 1)->widget(), page->findChild<QLabel*>("serialValue"));
}

void TestVersionDlg::showsRecord_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("typical") << versionRecord(16, 4, 8, 2, "NVR0123456789", "V3.2.1,Build:2019-7-15")
                             << QStringList{"V3.2.1,Build:2019-7-15", "NVR0123456789", "16", "4", "8", "2"};
    // Numbers are shown as signed 32-bit decimals: -1 keeps its sign and the lowest value appears
    // in full.
    QTest::newRow("zero, negative, extremes")
        << versionRecord(0, -1, 255, std::numeric_limits<int32_t>::min(), "", "V1")
        << QStringList{"V1", "", "0", "-1", "255", "-2147483648"};
    // Serial and version fill their whole fields; the text must stop at each field's end.
    QTest::newRow("full fields")
        << versionRecord(1, 1, 1, 1, QByteArray(128, 'S'), QByteArray(128, 'V'))
        << QStringList{QString(128, 'V'), QString(128, 'S'), "1", "1", "1", "1"};
    // The explicit length is needed because a plain literal would end at the NUL. Ten bytes give
    // six of text (the two-byte ä counts twice), the NUL and "jun", which must not be shown.
    QTest::newRow("utf-8 and text after nul")
        << versionRecord(2, 0, 0, 0, QByteArray("Ger\xc3\xa4t\0junk", 10), "")
        << QStringList{"", QString::fromUtf8("Ger\xc3\xa4t"), "2", "0", "0", "0"};
    QTest::newRow("markup is plain text") << versionRecord(1, 2, 3, 4, "<b>x</b>", "")
                                          << QStringList{"", "<b>x</b>", "1", "2", "3", "4"};
}

void TestVersionDlg::showsRecord()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expected);
    ConsoleStub console;
    auto* page = new VersionDlg(&console, 1, false);
    // Calling through the base type checks that SetConfig() on an OrvDlg pointer reaches this
    // page.
    OrvDlg* base = page;
    base->SetConfig(record.data(), record.size());
    QCOMPARE(values(*page), expected);
    auto* serial = page->findChild<QLabel*>("serialValue");
    // text() returns the raw string whatever the format, so the markup row alone would not reveal
    // a label that renders tags.
    QCOMPARE(serial->textFormat(), Qt::PlainText);
}

// The null row has the correct size, so only the pointer can cause the rejection; the others pass
// a real buffer and vary only the size.
void TestVersionDlg::ignoredCallsKeepValues_data()
{
    QTest::addColumn<bool>("nullData");
    QTest::addColumn<int>("size");
    QTest::newRow("null") << true << 1296;
    QTest::newRow("one byte short") << false << 1295;
    QTest::newRow("one byte long") << false << 1297;
    QTest::newRow("zero") << false << 0;
    QTest::newRow("negative") << false << -1;
}

void TestVersionDlg::ignoredCallsKeepValues()
{
    QFETCH(bool, nullData);
    QFETCH(int, size);
    ConsoleStub console;
    auto* page = new VersionDlg(&console, 1, false);

    QByteArray other = versionRecord(9, 9, 9, 9, "OTHER", "V9");
    // Large enough for the longest size passed, 1297. Its contents are recognisable, so a wrongly
    // accepted record would show up as 9s and "OTHER".
    other.resize(1297);
    page->SetConfig(nullData ? nullptr : other.data(), size);
    QCOMPARE(values(*page), emptyValues());

    QByteArray first = versionRecord(8, 1, 4, 0, "SN-1", "V2,Build:2020-1-2");
    page->SetConfig(first.data(), first.size());
    const QStringList shown = values(*page);
    QCOMPARE(shown, (QStringList{"V2,Build:2020-1-2", "SN-1", "8", "1", "4", "0"}));
    // The same bad call again, now after a good record: the shown text must be kept, not cleared.
    page->SetConfig(nullData ? nullptr : other.data(), size);
    QCOMPARE(values(*page), shown);
}

void TestVersionDlg::getConfigAlwaysZero_data()
{
    QTest::addColumn<bool>("nullOut");
    QTest::addColumn<int>("size");
    QTest::newRow("record size") << false << 1296;
    QTest::newRow("wrong size") << false << 1295;
    QTest::newRow("null") << true << 1296;
}

void TestVersionDlg::getConfigAlwaysZero()
{
    QFETCH(bool, nullOut);
    QFETCH(int, size);
    ConsoleStub console;
    auto* page = new VersionDlg(&console, 1, false);
    QByteArray rec = versionRecord(4, 4, 4, 4, "SN", "V");
    page->SetConfig(rec.data(), rec.size());

    // A nonzero fill makes any write visible, even one of zeros.
    QByteArray out(1296, '\xab');
    QCOMPARE(page->GetConfig(nullOut ? nullptr : out.data(), size), 0);
    QCOMPARE(out, QByteArray(1296, '\xab'));
}

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(TestVersionDlg)
#include "tst_versiondlg.moc"
