// The simulated recorder's record plan: written plans it takes or refuses, and writers and
// readers at once.
#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/DeviceModel.h"
#include "support/ModelWriteSuite.h"

#include <QtTest>

#include <atomic>
#include <thread>

using sim::DeviceModel;

// Checks written record plans through the tables of ModelWriteSuite, and then lets threads write
// and read the plan of one model at once. The threads only count what goes wrong, and the counts
// are compared after all of them have ended.
class TestDeviceModelPlans : public ModelWriteSuite
{
    Q_OBJECT

private slots:
    void acceptedWrite_data();
    void refusedWrite_data();
    void concurrentAccess();
};

void TestDeviceModelPlans::acceptedWrite_data()
{
    acceptedWriteColumns();
    QTest::newRow("record plan") << "local8" << int(TPlan) << QStringList{"plan"};
}

void TestDeviceModelPlans::refusedWrite_data()
{
    refusedWriteColumns();
    const int size = KV_ERR_SIZE_MISMATCH, refused = KV_ERR_REFUSED;
    QTest::newRow("plan long") << "local8" << int(TPlan) << "longer" << size;
    QTest::newRow("plan end 25") << "local8" << int(TPlan) << "plan end 25" << refused;
    QTest::newRow("plan start -1") << "local8" << int(TPlan) << "plan start -1" << refused;
    QTest::newRow("plan end 24:30") << "local8" << int(TPlan) << "plan end 24:30" << refused;
    QTest::newRow("plan flags") << "local8" << int(TPlan) << "plan flags" << refused;
}

void TestDeviceModelPlans::concurrentAccess()
{
    auto m = loadedModel(QStringLiteral("local8"));
    // Both blocks are complete plans that the model accepts, so each of the 200 writes has to
    // succeed.
    const QByteArray a = fetch(*m, RecordPlan).data;
    const QByteArray b = mutate(a, QStringLiteral("plan"));
    // Atomic, because several threads add to the counters.
    std::atomic<int> torn{0};
    std::atomic<int> failed{0};
    auto writer = [&](const QByteArray& block) {
        for (int i = 0; i < 100; ++i)
            if (m->setConfig(5, -1, block) != 0)
                ++failed;
    };
    auto reader = [&] {
        for (int i = 0; i < 200; ++i) {
            const QByteArray r = fetch(*m, RecordPlan).data;
            // A read has to return one plan or the other as a whole; a mixture means that it saw a
            // write half done.
            if (r != a && r != b)
                ++torn;
        }
    };
    // Each writer repeats its own plan, so the stored plan keeps switching while the readers fetch
    // it.
    std::thread t1(writer, a), t2(writer, b), t3(reader), t4(reader);
    t1.join();
    t2.join();
    t3.join();
    t4.join();
    QCOMPARE(torn.load(), 0);
    QCOMPARE(failed.load(), 0);
}

QTEST_GUILESS_MAIN(TestDeviceModelPlans)
#include "tst_devicemodelplans.moc"
