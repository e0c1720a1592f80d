// The simulated recorder's encode settings: written local and network channel streams it takes
// or refuses.
#include "kvnetsdk/kvnetsdk.h"
#include "support/ModelWriteSuite.h"

#include <QtTest>

// Supplies table rows for written encode settings: which profile is loaded, which block is
// written, and which named changes are made to it. Qt Test pairs a data function with the test
// function of the same name, and those are not defined here but have to come from ModelWriteSuite.
// Adding a case therefore means adding a row.
class TestDeviceModelEncode : public ModelWriteSuite
{
    Q_OBJECT

private slots:
    void acceptedWrite_data();
    void refusedWrite_data();
};

void TestDeviceModelEncode::acceptedWrite_data()
{
    // The columns have to exist before the first row, and each row streams its values in their
    // order.
    acceptedWriteColumns();
    QTest::newRow("local encode") << "local8" << int(TLocal) << QStringList{"local"};
    QTest::newRow("local encode 30 fps") << "channel-mode" << int(TLocal) << QStringList{"local"};
    QTest::newRow("net main") << "hybrid" << int(TNetMain) << QStringList{"net size"};
    // The locked stream can be written in the sub block, while the same change to the main block
    // is refused in the table below.
    QTest::newRow("net sub of locked main") << "hybrid" << int(TNetSub) << QStringList{"net sub fps", "net locked stream"};
}

void TestDeviceModelEncode::refusedWrite_data()
{
    refusedWriteColumns();
    // Held as int because Qt Test checks the type of each streamed value against its column.
    const int size = KV_ERR_SIZE_MISMATCH, refused = KV_ERR_REFUSED;
    QTest::newRow("local short") << "local8" << int(TLocal) << "shorter" << size;
    QTest::newRow("local 31 fps at 25") << "local8" << int(TLocal) << "local fps" << refused;
    // 31 is above both limits, 25 and 30, so the same change serves both profiles.
    QTest::newRow("local 31 fps at 30") << "channel-mode" << int(TLocal) << "local fps" << refused;
    QTest::newRow("local mjpg not offered") << "local8" << int(TLocal) << "local mjpg" << refused;
    QTest::newRow("local svga not offered") << "local8" << int(TLocal) << "local res" << refused;
    QTest::newRow("local rate control") << "local8" << int(TLocal) << "local rc" << refused;
    QTest::newRow("net short") << "hybrid" << int(TNetMain) << "shorter" << size;
    QTest::newRow("net locked stream") << "hybrid" << int(TNetMain) << "net locked stream" << refused;
    QTest::newRow("net unlock") << "hybrid" << int(TNetMain) << "net unlock" << refused;
    QTest::newRow("net past count") << "hybrid" << int(TNetSub) << "net past count" << refused;
    QTest::newRow("net codec") << "hybrid" << int(TNetMain) << "net codec" << refused;
    QTest::newRow("net bitrate") << "hybrid" << int(TNetMain) << "net bitrate" << refused;
}

QTEST_GUILESS_MAIN(TestDeviceModelEncode)
#include "tst_devicemodelencode.moc"
