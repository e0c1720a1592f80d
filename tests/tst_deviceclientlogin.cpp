// DeviceClient against the scripted fake library: its start and release, the login and its
// parameters, the error codes, disconnects, and operations refused without a library call.
#include "client/DeviceClient.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/StorageRecord.h"
#include "records/VersionRecord.h"
#include "support/ClientScript.h"

#include <QtTest>

namespace B = DeviceBlocks;
namespace E = EncodeLayout;

// Tests run one DeviceClient instance against a fake that records calls, and compare those calls
// as text such as "LogoutDevice 42", so both order and arguments are pinned. Tests usually clear
// the recorded calls after the set-up, which leaves just the step under test. QObject has to stay
// the first base class, as moc requires.
class TestDeviceClientLogin : public QObject, public ClientScript
{
    Q_OBJECT

private slots:
    // Qt runs this pair around each data row as well as each test, so a login, error or cache from
    // one row cannot reach the next.
    void init() { startFake(); }
    void cleanup() { stopFake(); }

    // The comparisons take addresses and call none of the functions. An entry added to the table
    // needs its own line here, as a swap would otherwise go unnoticed.
    void libraryTableBindsRealFunctions()
    {
        // Several operations share a signature, so a swapped entry would still compile.
        const SdkApi& t = SdkApi::library();
        QVERIFY(t.InitSdk == &::InitSdk);
        QVERIFY(t.SetMessageCallback == &::SetMessageCallback);
        QVERIFY(t.CleanupSdk == &::CleanupSdk);
        QVERIFY(t.LoginDevice == &::LoginDevice);
        QVERIFY(t.LogoutDevice == &::LogoutDevice);
        QVERIFY(t.GetDeviceConfig == &::GetDeviceConfig);
        QVERIFY(t.SetDeviceConfig == &::SetDeviceConfig);
        QVERIFY(t.QueryDeviceState == &::QueryDeviceState);
        QVERIFY(t.GetSdkLastError == &::GetSdkLastError);
        QVERIFY(t.ControlDevice == &::ControlDevice);
        QVERIFY(t.QueryChannelCounts == &::QueryChannelCounts);
        QVERIFY(t.QueryDeviceType == &::QueryDeviceType);
        QVERIFY(t.QueryChannelLimits == &::QueryChannelLimits);
        QVERIFY(t.QueryAddressSets == &::QueryAddressSets);
        QVERIFY(t.GetNetEncodeAbility == &::GetNetEncodeAbility);
        QVERIFY(t.GetNetEncodeConfig == &::GetNetEncodeConfig);
        QVERIFY(t.QueryNetAbilityWord == &::QueryNetAbilityWord);
        QVERIFY(t.SetNetEncodeConfig == &::SetNetEncodeConfig);
    }

    // Creating the instance makes two library calls, in this order. Both pass the client itself as
    // the user value, which is how a callback finds its way back to the object.
    void construction()
    {
        DeviceClient* c = DeviceClient::Instance();
        QVERIFY(c);
        QCOMPARE(describeAll(m_fake->calls()), QStringList({"InitSdk 0 0", "SetMessageCallback"}));
        const auto calls = m_fake->calls();
        QVERIFY(calls[0].callbackSet);
        QCOMPARE(calls[0].userValue, static_cast<void*>(c));
        QVERIFY(calls[1].callbackSet);
        QCOMPARE(calls[1].userValue, static_cast<void*>(c));
        QCOMPARE(m_fake->fireMessage(0x4000), 0);

        QCOMPARE(c->LoginHandle(), 0);
        QCOMPARE(c->Port(), 8000);
        // Both stored errors start at -1, which is distinct from 0 for success and from the
        // positive failure codes.
        QCOMPARE(c->GetError(0), -1);
        QCOMPARE(c->GetError(1), -1);
        QCOMPARE(c->ChannelCount(), 0);
        QCOMPARE(c->AudioInputCount(), 0);
        QCOMPARE(c->NetworkCardCount(), 0);
        QCOMPARE(c->VideoStandard(), 0);

        // A second request returns the same object and starts nothing, so the count stays at the
        // two calls made by the construction.
        QCOMPARE(DeviceClient::Instance(), c);
        QCOMPARE(m_fake->calls().size(), 2);
    }

    void release_data()
    {
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("logged in") << true << QStringList({"LogoutDevice 42", "CleanupSdk"});
        QTest::newRow("never logged in") << false << QStringList({"CleanupSdk"});
    }
    // Releasing logs out first if there is a session, and cleans up the library last. The rest of
    // the test shows that neither login nor cached records pass to the next instance.
    void release()
    {
        QFETCH(bool, logIn);
        QFETCH(QStringList, expected);
        DeviceClient* c = logIn ? loggedIn() : DeviceClient::Instance();
        // Scripted in both rows, because the fresh instance logs in later even when the first one
        // never did.
        m_fake->script(Op::LoginDevice, ok(QByteArray(), kHandle));
        QVERIFY(c);
        scriptAllPages(1);
        QByteArray rec(VersionRecord::Size, '\0');
        // Fills the version cache, so that the refused read on the fresh instance further down
        // proves the cache is gone.
        if (logIn) QVERIFY(c->ReadVersion(rec.data(), false));
        m_fake->clearCalls();

        DeviceClient::Release();
        QCOMPARE(describeAll(m_fake->calls()), expected);
        DeviceClient::Release(); // nothing left to release
        QCOMPARE(describeAll(m_fake->calls()), expected);

        // The next instance is fresh: logged out, nothing cached.
        m_fake->clearCalls();
        DeviceClient* fresh = DeviceClient::Instance();
        QVERIFY(fresh);
        QCOMPARE(m_fake->count(Op::InitSdk), 1);
        QCOMPARE(fresh->LoginHandle(), 0);
        QCOMPARE(fresh->GetError(0), -1);
        QCOMPARE(fresh->GetError(1), -1);
        // Without refresh a cached record would be enough. Logged out and with an empty cache, the
        // read fails.
        QVERIFY(!fresh->ReadVersion(rec.data(), false));
        fresh->SetLoginParams("192.0.2.10", 8000, "admin", "secret");
        QVERIFY(fresh->Login());
        m_fake->clearCalls();
        QVERIFY(fresh->ReadVersion(rec.data(), false));
        // This read also comes without refresh, yet it reaches the device once, so the new
        // instance really had nothing stored.
        QCOMPARE(m_fake->count(Op::GetDeviceConfig), 1);
    }

    // Each row gives the library's return value and its error output separately, since the client
    // has to weigh both. The expected call lists every argument in the order it is passed.
    void login_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("errorOut");
        QTest::addColumn<bool>("expOk");
        QTest::addColumn<int>("expError");
        QTest::addColumn<int>("expHandle");
        QTest::addColumn<QString>("expCall");
        const QString normal = "LoginDevice 192.0.2.10 8000 admin secret 0 0";
        QTest::newRow("port 8000") << 8000 << 42 << 0 << true << 0 << 42 << normal;
        // Port 1 is a mode switch rather than a port: the call goes out with port 0, a null user
        // and 9 as the fifth argument, and the password is kept.
        QTest::newRow("port 1: admin mode") << 1 << 42 << 0 << true << 0 << 42
                                            << "LoginDevice 192.0.2.10 0 <null> secret 9 0";
        QTest::newRow("port 37777") << 37777 << 7 << 0 << true << 0 << 7
                                    << "LoginDevice 192.0.2.10 37777 admin secret 0 0";
        // The port is passed on as 16 bits: 70000 - 65536 = 4464.
        QTest::newRow("port cut to 16 bits") << 70000 << 7 << 0 << true << 0 << 7
                                             << "LoginDevice 192.0.2.10 4464 admin secret 0 0";
        // A positive return value is a handle and decides alone. The error output of 4 is ignored,
        // and the stored error becomes 0.
        QTest::newRow("positive result wins over a code") << 8000 << 42 << 4 << true << 0 << 42 << normal;
        QTest::newRow("bad password") << 8000 << 0 << 1 << false << 1 << 0 << normal;
        QTest::newRow("timeout code kept") << 8000 << 0 << 3 << false << 3 << 0 << normal;
        // A failed login must not look like success or like "no error yet", so an error output of
        // 0 or below is stored as 10. Positive codes such as 3 or 5 are stored as they are.
        QTest::newRow("failure with code 0") << 8000 << 0 << 0 << false << 10 << 0 << normal;
        QTest::newRow("failure with negative code") << 8000 << -1 << -7 << false << 10 << 0 << normal;
        QTest::newRow("negative result with code") << 8000 << -1 << 5 << false << 5 << 0 << normal;
    }
    void login()
    {
        QFETCH(int, port);
        QFETCH(int, result);
        QFETCH(int, errorOut);
        QFETCH(bool, expOk);
        QFETCH(int, expError);
        QFETCH(int, expHandle);
        QFETCH(QString, expCall);

        QByteArray info = pattern(KV_LOGININFO_SIZE, 3);
        // Read as a signed byte, 200 would come out as -56.
        putU8(info, KV_LOGININFO_CHANNELS_OFFSET, 200); // read unsigned
        Reply r = ok(info, result);
        r.loginError = errorOut;
        m_fake->script(Op::LoginDevice, r);
        DeviceClient* c = DeviceClient::Instance();
        QVERIFY(c->SetLoginParams("192.0.2.10", port, "admin", "secret"));
        // Drops the two calls made while the instance was created, so the login call stands alone
        // below.
        m_fake->clearCalls();

        QCOMPARE(c->Login(), expOk);
        QCOMPARE(describeAll(m_fake->calls()), QStringList({expCall}));
        const FakeSdk::Call call = m_fake->calls().first();
        QVERIFY(!call.nullBuffer && !call.nullReturned);
        QCOMPARE(call.data, QByteArray(KV_LOGININFO_SIZE, '\0')); // LoginInfo handed in zeroed
        QCOMPARE(c->GetError(0), expError);
        QCOMPARE(c->LoginHandle(), expHandle);
        // The scripted reply carries the 200 in the failing rows too, so a count of 0 shows that a
        // failed login's data is not taken over.
        QCOMPARE(c->ChannelCount(), expOk ? 200 : 0);
    }

    // A login while a handle is held succeeds at once. It neither opens a second session nor
    // replaces the handle.
    void loginWhenLoggedInMakesNoCall()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        QVERIFY(c->Login());
        QCOMPARE(m_fake->calls().size(), 0);
        QCOMPARE(c->LoginHandle(), kHandle);
    }

    // The longest accepted texts are 127 characters for the address and 31 for user and password.
    // Each refused row breaks exactly one limit by one character, so a failure points to the field
    // concerned.
    void loginParams_data()
    {
        QTest::addColumn<int>("addressLen");
        QTest::addColumn<int>("userLen");
        QTest::addColumn<int>("passwordLen");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limits") << 127 << 31 << 31 << true;
        QTest::newRow("address too long") << 128 << 31 << 31 << false;
        QTest::newRow("user too long") << 10 << 32 << 8 << false;
        QTest::newRow("password too long") << 10 << 5 << 32 << false;
    }
    void loginParams()
    {
        QFETCH(int, addressLen);
        QFETCH(int, userLen);
        QFETCH(int, passwordLen);
        QFETCH(bool, accepted);
        const QByteArray address(addressLen, 'a'), user(userLen, 'u'), password(passwordLen, 'p');
        m_fake->script(Op::LoginDevice, ok(QByteArray(), kHandle));
        DeviceClient* c = DeviceClient::Instance();
        m_fake->clearCalls();

        QCOMPARE(c->SetLoginParams(address.constData(), 8000, user.constData(), password.constData()), accepted);
        // Refused parameters also block the login that follows: it fails before the library is
        // reached, and the reason is kept as the login error. Texts are refused rather than cut
        // short.
        QCOMPARE(c->Login(), accepted);
        if (accepted) {
            const auto calls = m_fake->calls(Op::LoginDevice);
            QCOMPARE(calls.size(), 1);
            QCOMPARE(calls[0].address, address);
            QCOMPARE(calls[0].user, user);
            QCOMPARE(calls[0].password, password);
            QCOMPARE(c->GetError(0), 0);
        } else {
            QCOMPARE(m_fake->calls().size(), 0);
            QCOMPARE(c->GetError(0), int(KV_LOGIN_BAD_ARGUMENT));
            QCOMPARE(c->LoginHandle(), 0);
            // Good parameters afterwards make the login work again.
            QVERIFY(c->SetLoginParams("192.0.2.10", 8000, "admin", "secret"));
            QVERIFY(c->Login());
            QCOMPARE(describeAll(m_fake->calls()), QStringList({"LoginDevice 192.0.2.10 8000 admin secret 0 0"}));
        }
    }

    // Null texts are accepted and replace the old ones with empty texts, so no earlier user or
    // password is sent again. The user argument is then an empty string, not the null pointer that
    // port 1 produces.
    void loginParamsNullTextsClearOldOnes()
    {
        DeviceClient* c = DeviceClient::Instance();
        QVERIFY(c->SetLoginParams("192.0.2.10", 8000, "admin", "secret"));
        QVERIFY(c->SetLoginParams(nullptr, 9000, nullptr, nullptr));
        QCOMPARE(c->Port(), 9000);
        // The reply can be a failure, since the test is about the arguments that went out.
        m_fake->script(Op::LoginDevice, fail());
        m_fake->clearCalls();
        QVERIFY(!c->Login());
        const auto calls = m_fake->calls(Op::LoginDevice);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].address, QByteArray());
        QVERIFY(!calls[0].userNull);
        QCOMPARE(calls[0].user, QByteArray());
        QCOMPARE(calls[0].password, QByteArray());
        QCOMPARE(calls[0].port, uint16_t(9000));
    }

    // Kind 0 is the login error and kind 1 the result of the last operation. Setting kind 0
    // ignores the value and goes back to -1, setting kind 1 stores the value, and other kinds
    // change neither.
    void errorCodes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expLogin");
        QTest::addColumn<int>("expResult");
        // Start: login error 1 (failed login), operation result 1 (failed read).
        QTest::newRow("kind 0 resets, value ignored") << 0 << 5 << -1 << 1;
        // 0x100001 is 1048576 + 1 = 1048577, so a value beyond 16 bits is kept whole.
        QTest::newRow("kind 1 stores the value") << 1 << 0x100001 << 1 << 1048577;
        QTest::newRow("kind 1 back to none") << 1 << -1 << 1 << -1;
        QTest::newRow("other kind does nothing") << 2 << 9 << 1 << 1;
        QTest::newRow("negative kind does nothing") << -1 << 9 << 1 << 1;
    }
    void errorCodes()
    {
        QFETCH(int, kind);
        QFETCH(int, value);
        QFETCH(int, expLogin);
        QFETCH(int, expResult);
        // Two failures bring both stored errors to 1 first: the login is refused with that code,
        // and the read then fails because there is no session. A row that expects 1 afterwards
        // means "unchanged".
        Reply r = fail();
        r.loginError = KV_LOGIN_BAD_PASSWORD;
        m_fake->script(Op::LoginDevice, r);
        DeviceClient* c = DeviceClient::Instance();
        c->SetLoginParams("192.0.2.10", 8000, "admin", "secret");
        QVERIFY(!c->Login());
        QByteArray rec(VersionRecord::Size, '\0');
        QVERIFY(!c->ReadVersion(rec.data(), true));
        QCOMPARE(c->GetError(0), 1);
        QCOMPARE(c->GetError(1), 1);

        c->SetError(kind, value);
        QCOMPARE(c->GetError(0), expLogin);
        QCOMPARE(c->GetError(1), expResult);
    }

    // Kinds other than 0 and 1 are not stored in the client. Each query goes to the library anew,
    // so two queries make two calls.
    void getErrorOtherKindAsksLibrary()
    {
        DeviceClient* c = DeviceClient::Instance();
        m_fake->setLastError(KV_ERR_TIMEOUT);
        m_fake->clearCalls();
        QCOMPARE(c->GetError(2), int(KV_ERR_TIMEOUT));
        QCOMPARE(c->GetError(-3), int(KV_ERR_TIMEOUT));
        QCOMPARE(m_fake->count(Op::GetSdkLastError), 2);
        QCOMPARE(m_fake->calls().size(), 2);
    }

    // The library may report a session lost before LoginDevice has returned its handle.
    void disconnectReportedDuringLoginIsKept()
    {
        // Static, because a lambda that captures nothing is the only kind that converts to the
        // table's function pointer. The replacement reaches the fake and the original entry
        // through these two.
        static FakeSdk* fake = nullptr;
        static decltype(SdkApi::LoginDevice) forward = nullptr;
        fake = m_fake.get();
        // A local copy, so the fake's own table is put back before the test returns.
        SdkApi api = *m_fake->api();
        forward = api.LoginDevice;
        api.LoginDevice = [](const char* a, uint16_t p, const char* u, const char* pw, int32_t m, int32_t r,
                             void* info, int32_t* e) -> int32_t {
            const int32_t handle = forward(a, p, u, pw, m, r, info, e);
            // The disconnect arrives inside the login call, when the client cannot yet know the
            // handle that it names.
            fake->fireDisconnect(handle, true);
            return handle;
        };
        // Releasing first makes the next Instance() start under the changed table.
        DeviceClient::Release();
        DeviceClient::setSdkApi(&api);
        m_fake->script(Op::LoginDevice, ok(QByteArray(KV_LOGININFO_SIZE, '\0'), kHandle));
        DeviceClient* c = DeviceClient::Instance();
        c->SetLoginParams("192.0.2.10", 8000, "admin", "secret");
        c->Login();
        // The returned handle must not overwrite the earlier report: the client ends up logged out
        // with 255, as after a disconnect during normal use.
        QCOMPARE(c->LoginHandle(), 0);
        QCOMPARE(c->GetError(0), 255);
        // The next attempt logs in for real.
        DeviceClient::setSdkApi(m_fake->api());
    }

    void disconnect()
    {
        DeviceClient* c = loggedIn();
        QVERIFY(c);
        // A callback without a user value concerns no client.
        QVERIFY(m_fake->fireDisconnectWithUser(kHandle, nullptr));
        QCOMPARE(c->LoginHandle(), kHandle);
        QCOMPARE(c->GetError(0), 0);

        // A lost session clears the handle and stores 255 as the login error. The client object
        // stays usable.
        QVERIFY(m_fake->fireDisconnect(kHandle, true));
        QCOMPARE(c->LoginHandle(), 0);
        QCOMPARE(c->GetError(0), 255);

        scriptAllPages(1);
        QByteArray rec(VersionRecord::Size, '\0');
        // The replies are scripted, so the read fails because of the missing session and not for
        // want of an answer.
        QVERIFY(!c->ReadVersion(rec.data(), true));
        QCOMPARE(m_fake->calls().size(), 0);

        // The login parameters survive the disconnect: the same call goes out again without
        // SetLoginParams(), and the error returns to 0.
        QVERIFY(c->Login());
        QCOMPARE(describeAll(m_fake->calls()), QStringList({"LoginDevice 192.0.2.10 8000 admin secret 0 0"}));
        QCOMPARE(c->LoginHandle(), kHandle);
        QCOMPARE(c->GetError(0), 0);
    }

    void refusedWithoutCall_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("logIn");
        // The position of a name is its operation number and must match the switch in
        // refusedWithoutCall(). Nine operations with two rows each give 18 rows.
        const char* names[] = {"ReadVersion", "ReadNetwork", "ReadEncode", "ReadRecordPlan", "ReadStorage",
                               "SaveNetwork", "SaveEncode", "SaveRecordPlan", "RunDiskCommand"};
        for (int op = 0; op < 9; ++op) {
            QTest::newRow(qPrintable(QString("%1 logged out").arg(names[op]))) << op << false;
            QTest::newRow(qPrintable(QString("%1 null buffer").arg(names[op]))) << op << true;
        }
    }
    void refusedWithoutCall()
    {
        QFETCH(int, operation);
        QFETCH(bool, logIn);
        DeviceClient* c = logIn ? loggedIn() : DeviceClient::Instance();
        QVERIFY(c);
        scriptAllPages(1);
        m_fake->clearCalls();
        // Logged out: a real buffer; logged in: a null one.
        QByteArray buffer = pattern(E::Size, 9);
        buffer.replace(StorageRecord::TargetList, 4, QByteArray(4, '\0'));
        // Marks local settings as present, so a refused encode save is not explained by an empty
        // record.
        putI32(buffer, E::LocalSettingsFlag, 1);
        void* out = logIn ? nullptr : buffer.data();
        const QByteArray before = buffer;
        // Starts as true, so an operation number without a case fails the check below instead of
        // passing unnoticed.
        bool result = true;
        switch (operation) {
        case 0: result = c->ReadVersion(out, true); break;
        case 1: result = c->ReadNetwork(out, true); break;
        case 2: result = c->ReadEncode(out, true); break;
        case 3: result = c->ReadRecordPlan(out, true); break;
        case 4: result = c->ReadStorage(out, true); break;
        case 5: result = c->SaveNetwork(out); break;
        case 6: result = c->SaveEncode(out); break;
        case 7: result = c->SaveRecordPlan(out); break;
        case 8: result = c->RunDiskCommand(out); break;
        }
        QVERIFY(!result);
        QCOMPARE(m_fake->calls().size(), 0);
        // A refusal still counts as a failed operation and is stored as result 1, so callers can
        // treat it like a failed read.
        QCOMPARE(c->GetError(1), 1);
        // Meaningful for the logged-out rows, where the buffer is really passed in. With a null
        // pointer the client never sees it.
        QCOMPARE(buffer, before);
    }
};

QTEST_GUILESS_MAIN(TestDeviceClientLogin)
#include "tst_deviceclientlogin.moc"
