// The simulated recorder's disks: disk commands on both lists, and formats under way.
#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/DeviceModel.h"
#include "records/RecordBytes.h"
#include "support/ModelProbe.h"

#include <QtTest>

using sim::DeviceModel;
using namespace RecordBytes;

// Sends disk commands to a loaded model and compares the disk list's bytes from before and after.
// Command 2 works on the first list and 103 on the second. A list is a 4-byte head followed by
// 12-byte entries: total at 0, free space at 4, running status at 8, mode at 10. The table loads a
// fresh model for each row, while the second test keeps one model and sends commands while a
// format runs on it.
class TestDeviceModelDisks : public QObject, public ModelProbe
{
    Q_OBJECT

private slots:
    void diskCommand_data();
    void diskCommand();
    void formattingDiskTakesNoOtherCommand();
};

void TestDeviceModelDisks::diskCommand_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("command");
    // diskParam() takes the disk's index and the operation: 0 formats, 1 to 3 set the mode of that
    // number.
    QTest::addColumn<QByteArray>("param");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("disk");      // entry to look at afterwards
    // Not the same as code 0: a format of the second list answers KV_ERR_IN_PROGRESS and still
    // changes the disk.
    QTest::addColumn<bool>("changed");

    QTest::newRow("format first list") << "local8" << 2 << diskParam(0, 0) << 0 << 0 << true;
    QTest::newRow("read-only first list") << "local8" << 2 << diskParam(1, 2) << 0 << 1 << true;
    QTest::newRow("redundant first list") << "channel-mode" << 2 << diskParam(3, 3) << 0 << 3 << true;
    QTest::newRow("format error disk") << "channel-mode" << 2 << diskParam(2, 0) << 0 << 2 << true;
    // The profile has two disks, 0 and 1, so 2 is the first index past them.
    QTest::newRow("index past the list") << "local8" << 2 << diskParam(2, 0) << int(KV_ERR_REFUSED) << 0 << false;
    QTest::newRow("negative index") << "local8" << 2 << diskParam(-1, 1) << int(KV_ERR_REFUSED) << 0 << false;
    QTest::newRow("unknown operation") << "local8" << 2 << diskParam(0, 4) << int(KV_ERR_REFUSED) << 0 << false;
    // Eight bytes end just before the operation, which is read at offset 8.
    QTest::newRow("short parameter") << "local8" << 2 << diskParam(0, 0).left(8) << int(KV_ERR_SIZE_MISMATCH) << 0
                                     << false;
    // An empty list refuses the index, while a profile without a second list, in the last row,
    // answers that the command is unsupported.
    QTest::newRow("empty second list") << "local8" << 103 << diskParam(0, 0) << int(KV_ERR_REFUSED) << 0 << false;
    QTest::newRow("format second list") << "hybrid" << 103 << diskParam(0, 0) << int(KV_ERR_IN_PROGRESS) << 0
                                        << true;
    QTest::newRow("read/write second list") << "hybrid" << 103 << diskParam(1, 1) << 0 << 1 << true;
    QTest::newRow("no second list") << "channel-mode" << 103 << diskParam(0, 0) << int(KV_ERR_UNSUPPORTED) << 0
                                    << false;
}

void TestDeviceModelDisks::diskCommand()
{
    QFETCH(QString, profile);
    QFETCH(int, command);
    QFETCH(QByteArray, param);
    QFETCH(int, code);
    QFETCH(int, disk);
    QFETCH(bool, changed);
    constexpr int FormatMs = 300;
    auto m = loadedModel(profile);
    // Set before the command is sent. It is long enough to catch the format under way and well
    // within the time QTRY_COMPARE waits.
    m->setFormatTime(FormatMs);
    const int list = command == 2 ? Disks : NetDisks;
    const QByteArray before = fetch(*m, list).data;
    // Starts at -1, so the check below shows that control() writes the value even when it refuses
    // the command.
    int answerAfter = -1;
    QCOMPARE(m->control(command, param, &answerAfter), code);
    const QByteArray after = fetch(*m, list).data;
    const int op = i32(param.constData(), param.size(), 8);
    // Only a format of the first list is answered when the work is done.
    QCOMPARE(answerAfter, changed && op == 0 && command == 2 ? FormatMs : 0);
    // A refused command must leave the whole list as it was, byte for byte, and not just the disk
    // it named.
    if (!changed) {
        QCOMPARE(after, before);
        return;
    }
    // Disk 3, for example, starts at 4 + 12 * 3 = 40.
    const int entry = 4 + 12 * disk;
    const char* b = before.constData();
    const char* a = after.constData();
    const int n = after.size();
    QCOMPARE(u32(a, n, entry), u32(b, n, entry));   // total never changes
    if (op == 0) {
        // Under way: the old space, not running.
        QCOMPARE(u32(a, n, entry + 4), u32(b, n, entry + 4));
        QCOMPARE(int(u8(a, n, entry + 8)), 0);
        // The macro evaluates its expression at each try, so the list is fetched anew until the
        // format has ended.
        QTRY_COMPARE(int(u8(fetch(*m, list).data.constData(), n, entry + 8)), 1); // running when done
        const QByteArray done = fetch(*m, list).data;
        QCOMPARE(u32(done.constData(), n, entry + 4), u32(b, n, entry));           // free = total
        QCOMPARE(u32(done.constData(), n, entry), u32(b, n, entry));
        QCOMPARE(u8(done.constData(), n, entry + 10), u8(b, n, entry + 10));      // mode kept
    } else {
        QCOMPARE(u32(a, n, entry + 4), u32(b, n, entry + 4));
        QCOMPARE(int(u8(a, n, entry + 10)), op);             // the disk's mode
        // Setting a mode does not stop or start the disk.
        QCOMPARE(u8(a, n, entry + 8), u8(b, n, entry + 8));
    }
    QCOMPARE(u8(a, n, entry + 9), u8(b, n, entry + 9));
}

void TestDeviceModelDisks::formattingDiskTakesNoOtherCommand()
{
    // This profile has disks in both lists, which the checks of the other list need.
    auto m = loadedModel(QStringLiteral("hybrid"));
    m->setFormatTime(400);
    QCOMPARE(m->formatTime(), 400);
    QCOMPARE(m->control(103, diskParam(0, 0)), int(KV_ERR_IN_PROGRESS));
    QCOMPARE(m->control(103, diskParam(0, 2)), int(KV_ERR_REFUSED));
    // A second format is refused as well; it does not start the first one over.
    QCOMPARE(m->control(103, diskParam(0, 0)), int(KV_ERR_REFUSED));
    QCOMPARE(m->control(103, diskParam(1, 2)), 0);   // the other disk is free
    QCOMPARE(m->control(2, diskParam(0, 2)), 0);     // the same index in the other list too
    // Refused until the 400 ms are over. The macro sends the command at each try and again for its
    // final compare, so it has to be one that can be repeated: setting mode 2 twice gives the same
    // result.
    QTRY_COMPARE(m->control(103, diskParam(0, 2)), 0);
    // The block is 3076 bytes, the head and room for 256 entries of 12. Offset 4 + 10 is the first
    // disk's mode.
    QCOMPARE(int(u8(fetch(*m, NetDisks).data.constData(), 3076, 4 + 10)), 2);

    // A reload ends every format; the time is kept within its bounds.
    m->setFormatTime(60000);
    // A time out of range is moved to the nearest bound and not refused: 60000 becomes the
    // maximum, and -5 becomes 0.
    QCOMPARE(m->formatTime(), int(DeviceModel::MaxFormatMs));
    m->setFormatTime(-5);
    QCOMPARE(m->formatTime(), 0);
    // The longest time keeps the format from ending by itself, so it is the reload that frees the
    // disk for the last command.
    m->setFormatTime(DeviceModel::MaxFormatMs);
    QCOMPARE(m->control(2, diskParam(0, 0)), 0);
    QCOMPARE(int(u8(fetch(*m, Disks).data.constData(), 3076, 4 + 8)), 0);
    QCOMPARE(m->control(2, diskParam(0, 1)), int(KV_ERR_REFUSED));
    QString error;
    QVERIFY2(m->loadProfileData(profileBytes(QStringLiteral("hybrid")), &error), qPrintable(error));
    QCOMPARE(m->control(2, diskParam(0, 1)), 0);
}

QTEST_GUILESS_MAIN(TestDeviceModelDisks)
#include "tst_devicemodeldisks.moc"
