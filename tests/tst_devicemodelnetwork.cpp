// The simulated recorder's network settings: written cards and DNS servers it takes or refuses,
// and the cards' physical addresses no write changes.
#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/DeviceModel.h"
#include "records/RecordBytes.h"
#include "support/ModelWriteSuite.h"

#include <QtTest>

using sim::DeviceModel;
using namespace RecordBytes;

// Writes changed network and DNS blocks and checks which of them the model takes. The two tables
// only name a profile, a block and a change, and the test functions they feed come from
// ModelWriteSuite. The test of the physical address works on the block by itself, because there
// the write succeeds while a part of it is ignored.
class TestDeviceModelNetwork : public ModelWriteSuite
{
    Q_OBJECT

private slots:
    void acceptedWrite_data();
    void networkWriteKeepsMac();
    void refusedWrite_data();
};

void TestDeviceModelNetwork::acceptedWrite_data()
{
    acceptedWriteColumns();
    QTest::newRow("network ip") << "local8" << int(TNetwork) << QStringList{"ip"};
    QTest::newRow("network dhcp") << "local8" << int(TNetwork) << QStringList{"dhcp on"};
    QTest::newRow("dns") << "local8" << int(TDns) << QStringList{"dns"};
    QTest::newRow("dns cleared") << "hybrid" << int(TDns) << QStringList{"dns empty"};
}

void TestDeviceModelNetwork::networkWriteKeepsMac()
{
    auto m = loadedModel(QStringLiteral("local8"));
    const QByteArray original = fetch(*m, Network).data;
    // A valid new address goes along, so that the write has something to change and its success
    // can be seen.
    QByteArray block = mutate(original, QStringLiteral("ip"));
    // The card starts at 32 and its physical address lies 52 bytes further, at 84, where it is
    // read back below.
    putText(block, 32 + 52, 40, "de:ad:be:ef:00:01");
    QCOMPARE(m->setConfig(2, -1, block), 0);
    const QByteArray now = fetch(*m, Network).data;
    QCOMPARE(text(now.constData(), now.size(), 32, 16), QByteArray("192.168.1.99"));
    // Still the profile's address: the write is accepted, and this field is left out without an
    // error.
    QCOMPARE(text(now.constData(), now.size(), 84, 40), QByteArray("00:1a:7d:3c:52:e1"));
}

void TestDeviceModelNetwork::refusedWrite_data()
{
    refusedWriteColumns();
    const int size = KV_ERR_SIZE_MISMATCH, refused = KV_ERR_REFUSED;
    QTest::newRow("network short") << "local8" << int(TNetwork) << "shorter" << size;
    QTest::newRow("network long") << "local8" << int(TNetwork) << "longer" << size;
    QTest::newRow("ip three parts") << "local8" << int(TNetwork) << "ip short" << refused;
    QTest::newRow("ip octet 300") << "local8" << int(TNetwork) << "ip octet" << refused;
    QTest::newRow("ip letters") << "local8" << int(TNetwork) << "ip letters" << refused;
    QTest::newRow("mask with holes") << "local8" << int(TNetwork) << "mask holes" << refused;
    QTest::newRow("gateway text") << "local8" << int(TNetwork) << "gateway text" << refused;
    QTest::newRow("dns short") << "local8" << int(TDns) << "shorter" << size;
    QTest::newRow("dns bad") << "local8" << int(TDns) << "dns bad" << refused;
}

QTEST_GUILESS_MAIN(TestDeviceModelNetwork)
#include "tst_devicemodelnetwork.moc"
