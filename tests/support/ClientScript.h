// The device client against the scripted fake library: scripts for every page's device,
// and the calls the client made described as text. The device client suites derive from it.
#ifndef CLIENTSCRIPT_H
#define CLIENTSCRIPT_H

#include "records/PageRegistry.h"
#include "support/FakeSdk.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <memory>

class DeviceClient;

class ClientScript
{
protected:
    using Op = FakeSdk::Op;
    using Reply = FakeSdk::Reply;

    static constexpr int32_t kHandle = 42;
    static constexpr int kChannels = 12; // LoginInfo channel byte of the scripted login

    using Page = PageKind;

    // Blocks of a scripted encode device.
    struct EncodeDevice {
        int32_t typeValid = 1;
        QByteArray mode = "NORMAL";
        uint32_t flags = 0;
        int32_t limitsResult = 1;
        int32_t countsResult = 1;
        int32_t local = 4;
        int32_t net = 0;
        int32_t abilityResult = 1;
        int32_t failingWordChannel = -1;
        int32_t localResult = 1, mainCfgResult = 1, subCfgResult = 1;

        QByteArray devType, limits, counts, model, ability, localBlocks, abMain, abSub, cfgMain, cfgSub;
        QByteArray word(int32_t channel) const;
    };

    ClientScript();
    ~ClientScript();

    // A fresh fake as the client's library, for init(); the client released and the real
    // library back, for cleanup().
    void startFake();
    void stopFake();

    static int recordSize(Page p);
    static bool readPage(DeviceClient* c, Page p, void* out, bool refresh);
    // Never zero, and different for every seed, so copied and zeroed areas stand apart.
    static QByteArray pattern(int size, int seed);
    static void putI32(QByteArray& b, int off, int32_t v);
    static void putU32(QByteArray& b, int off, uint32_t v);
    static void putU8(QByteArray& b, int off, uint8_t v);
    static Reply ok(const QByteArray& block = QByteArray(), int32_t result = 1);
    static Reply fail(int32_t lastError = KV_ERR_REFUSED, const QByteArray& block = QByteArray());
    static QString describe(const FakeSdk::Call& c);
    static QStringList describeAll(const QVector<FakeSdk::Call>& calls);
    static bool isReadOp(Op op);

    // Logged in with handle kHandle and kChannels channels; the login's calls cleared.
    DeviceClient* loggedIn();
    // The version page's two blocks, kept in m_cfg and m_info.
    void scriptVersion(int seed, const QByteArray& version = "V4.0.2", uint32_t date = 0x07E80A05u);
    void scriptEncode(EncodeDevice& d, int seed);
    // Every page's device answering with blocks of the given seed.
    void scriptAllPages(int seed);
    // Makes the page's read fail through one required query.
    void breakPage(Page p);
    // Every read so far handed the library a clean buffer and an out-length.
    void verifyReadBuffersZeroed();

    std::unique_ptr<FakeSdk> m_fake;
    QByteArray m_cfg, m_info; // scripted version blocks
};

#endif
