// The simulated recorder's model called directly, as the model suites drive it: every block
// request by name, the compiled-in profiles, named changes of the writable blocks, and the
// checks of write tables. A suite derives from it to use the names plainly.
#ifndef MODELPROBE_H
#define MODELPROBE_H

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace sim { class DeviceModel; }

class ModelProbe
{
public:
    enum Request {
        DeviceConfig, Network, LocalEncode, RecordPlan, Dns, Disks, NetDisks, DeviceInfo, EncodeAbility, ModelText,
        ChannelCounts, DeviceType, ChannelLimits, AddressSets, NetAbility, NetConfig, NetWord, LoginInfo
    };
    // The writable blocks, and two that are not.
    enum Target { TNetwork, TDns, TLocal, TPlan, TNetMain, TNetSub, TDeviceConfig, TCommand17 };

    struct Reply {
        int code = -1;
        QByteArray data;
    };

    static Reply fetch(sim::DeviceModel& m, int request, int arg = 0);
    static QByteArray profileBytes(const QString& name);
    static QJsonObject profileObject(const QString& name);
    static std::unique_ptr<sim::DeviceModel> loadedModel(const QString& name);
    // One model per profile for the tests that only read.
    static sim::DeviceModel& sharedModel(const QString& name);

    static int attemptWithKey(sim::DeviceModel& m, const QString& user, const QByteArray& key);
    static QByteArray diskParam(int index, int op);
    static void putText(QByteArray& block, int offset, int len, const QByteArray& t);

    static Reply readTarget(sim::DeviceModel& m, int target);
    static int writeTarget(sim::DeviceModel& m, int target, const QByteArray& block);
    // A named change of a block; returns the changed copy.
    static QByteArray mutate(QByteArray b, const QString& change);

    // Columns and check of a table of accepted writes: profile, target, changes. The write is
    // taken as it was sent, and no read-only block changes.
    static void acceptedWriteColumns();
    static void checkAcceptedWrite();
    // Columns and check of a table of refused writes: profile, target, change, code. The
    // block stays as it was.
    static void refusedWriteColumns();
    static void checkRefusedWrite();
};

#endif
