// DeviceClient over our device library against the recorder simulator on loopback: logins,
// every record with the profile's values, saves read back, disconnects, timeouts, restarts.
#include "client/DeviceClient.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/RecorderSim.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "records/StorageRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"
#include "support/SimSession.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace RB = RecordBytes;
namespace E = EncodeLayout;
namespace T = TcpIpRecord;
namespace P = RecordPlanRecord;
namespace S = StorageRecord;

namespace {

// Limits for what a healthy recorder or program does; generous for a busy machine.
constexpr int HealthyMs = SimSession::LoadTimeoutMs;

// Passes the record's size along with the pointer, so that the tests need to name only the offset
// and length of a field.
QByteArray text(const QByteArray& record, int offset, int len)
{
    return RB::text(record.constData(), record.size(), offset, len);
}

int32_t i32(const QByteArray& record, int offset)
{
    return RB::i32(record.constData(), record.size(), offset);
}

} // namespace

// Each test starts a recorder, points the shared DeviceClient at it and checks both the results
// and the error codes: GetError(0) after a login, GetError(1) after a record call. Records are
// plain byte buffers that the test allocates at the record's full size and reads by offset. The
// bool of the read calls chooses between asking the recorder (true) and the client's cached copy
// (false).
class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    // Owns the recorder and its account. Most tests fill it through startSim, and cleanup()
    // empties it.
    std::unique_ptr<SimSession> m_session;

    void startSim(const QString& profile)
    {
        m_session = std::make_unique<SimSession>();
        QString error;
        QVERIFY2(m_session->start(profile, &error), qPrintable(error));
    }

    // The client with the session's account, or USER and PASSWORD in its place, for the
    // session's recorder or the one on PORT.
    DeviceClient* client(const QByteArray& user = QByteArray(), const QByteArray& password = QByteArray(),
                         quint16 port = 0)
    {
        // The client is a single shared object, so this replaces the parameters of any earlier
        // call. It does not log in.
        DeviceClient* c = DeviceClient::Instance();
        // The test is for null, not for empty: QByteArray("") would be sent as a real, empty name.
        const QByteArray name = user.isNull() ? m_session->user() : user;
        const QByteArray pw = password.isNull() ? m_session->password() : password;
        c->SetLoginParams("127.0.0.1", port ? port : m_session->port(), name.constData(), pw.constData());
        return c;
    }

    // A failed login is only logged and the client is returned all the same; the test's next check
    // then fails, with the code in the output.
    DeviceClient* loggedIn()
    {
        DeviceClient* c = client();
        if (!c->Login())
            qWarning("login failed with %d", c->GetError(0));
        return c;
    }

private Q_SLOTS:
    // Runs after every test, also a failed one. The client goes first, while its recorder is still
    // up, so it does not meet a dropped connection on the way out.
    void cleanup()
    {
        DeviceClient::Release();
        m_session.reset();
    }

    void loginOutcomes_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<int>("refuseCode");
        // The value GetError(0) must give. 0 means that the login succeeds, and the test derives
        // its other checks from that.
        QTest::addColumn<int>("expected");
        // A null user is the session's account.
        QTest::newRow("ok") << QByteArray() << true << 0 << 0;
        // The account's own faults have their own codes, 1 and 2; in the three rows with a
        // refuseCode the recorder's code must arrive unchanged.
        QTest::newRow("wrong password") << QByteArray() << false << 0 << 1;
        QTest::newRow("unknown user") << QByteArray("nobody") << true << 0 << 2;
        QTest::newRow("refused: logined") << QByteArray() << true << 4 << 4;
        QTest::newRow("refused: invalid") << QByteArray() << true << 6 << 6;
        QTest::newRow("refused: busy") << QByteArray() << true << 7 << 7;
    }

    void loginOutcomes()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, rightPassword);
        QFETCH(int, refuseCode);
        QFETCH(int, expected);
        startSim("local8");
        sim::SimFaults faults;
        // The rows that need no forced refusal pass 0 here, which leaves the login to be judged by
        // name and password.
        faults.refuseLogin = refuseCode;
        m_session->recorder().setFaults(faults);
        // A null password makes client() take the session's own, so only the "wrong password" row
        // sends a false one.
        DeviceClient* c = client(user, rightPassword ? QByteArray() : QByteArray("not-it"));
        QCOMPARE(c->Login(), expected == 0);
        QCOMPARE(c->GetError(0), expected);
        // A handle above 0 exists only after a successful login.
        QCOMPARE(c->LoginHandle() > 0, expected == 0);
        if (expected == 0)
            QCOMPARE(c->ChannelCount(), 8);
    }

    // Each of the two answers of the login comes 2.6 s late: more than half the library's
    // 5000 ms limit, so only a limit per exchange lets the login through. Just over half,
    // so that each answer still has 2.4 s to spare on a busy machine.
    void slowRecorderStillLogsIn()
    {
        startSim("local8");
        sim::SimFaults faults;
        faults.delayMs = 2600;
        m_session->recorder().setFaults(faults);
        DeviceClient* c = client();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(c->Login());
        QCOMPARE(c->GetError(0), 0);
        // Shows that both delays took effect: 2 x 2600 ms is 5200 ms, more than the 5000 ms that a
        // single limit for the whole login would have allowed.
        QVERIFY2(clock.elapsed() > 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void repeatedWrongPasswordsLockTheAccount()
    {
        startSim("local8");
        // Three failures in a row each still report the plain wrong-password code 1; the lock
        // shows only at the next attempt.
        for (int i = 0; i < 3; ++i) {
            DeviceClient* c = client(QByteArray(), "wrong");
            QVERIFY(!c->Login());
            QCOMPARE(c->GetError(0), 1);
        }
        // The right password this time: code 5 instead of 0 shows that the lock wins over a
        // correct login.
        DeviceClient* c = client();
        QVERIFY(!c->Login());
        QCOMPARE(c->GetError(0), 5);
    }

    void passwordOnlyLoginOnPortOne()
    {
        startSim("local8");
        DeviceClient* c = DeviceClient::Instance();
        const QByteArray address = "127.0.0.1:" + QByteArray::number(m_session->port());
        // Here the real port stands in the address text, the port argument is 1 and the user is
        // null. client() cannot build this, as it fills in both the session's port and its user.
        c->SetLoginParams(address.constData(), 1, nullptr, m_session->password().constData());
        QVERIFY(c->Login());
        QCOMPARE(c->GetError(0), 0);
    }

    void closedPortCannotConnect()
    {
        startSim("local8");
        // Read before the stop. The recorder was listening on this port until now, so after the
        // stop nothing should answer there.
        const quint16 port = m_session->port();
        m_session->recorder().stop();
        DeviceClient* c = client(QByteArray(), QByteArray(), port);
        QVERIFY(!c->Login());
        QCOMPARE(c->GetError(0), int(KV_LOGIN_CANNOT_CONNECT));
    }

    void versionRecordCarriesTheProfile()
    {
        startSim("local8");
        DeviceClient* c = loggedIn();
        // ReadVersion takes no length, so the buffer must have the record's full size; the same
        // holds for the other records.
        QByteArray r(VersionRecord::Size, '\0');
        QVERIFY(c->ReadVersion(r.data(), true));
        QCOMPARE(c->GetError(1), 0);
        QCOMPARE(i32(r, VersionRecord::VideoInputs), 8);
        QCOMPARE(i32(r, VersionRecord::AudioInputs), 4);
        QCOMPARE(i32(r, VersionRecord::AlarmInputs), 8);
        QCOMPARE(i32(r, VersionRecord::AlarmOutputs), 2);
        QCOMPARE(text(r, VersionRecord::Serial, VersionRecord::SerialSize), QByteArray("KV7216HQHI0820230517CCWR412837561"));
        QCOMPARE(text(r, VersionRecord::Version, VersionRecord::VersionSize), QByteArray("V3.2.1,Build:2023-5-17"));
        // These two are asked of the client itself, not read from the record, so they check what
        // it took from the answer.
        QCOMPARE(c->NetworkCardCount(), 2);
        QCOMPARE(c->VideoStandard(), 0);
    }

    void networkRecordCarriesTheProfile()
    {
        startSim("local8");
        DeviceClient* c = loggedIn();
        QByteArray v(VersionRecord::Size, '\0');
        QVERIFY(c->ReadVersion(v.data(), true)); // the card count comes from the version read
        QByteArray r(T::Size, '\0');
        QVERIFY(c->ReadNetwork(r.data(), true));
        QCOMPARE(i32(r, T::CardCount), 2);
        QCOMPARE(text(r, T::cardIp(0), T::AddressSize), QByteArray("192.168.1.64"));
        QCOMPARE(text(r, T::cardMask(0), T::AddressSize), QByteArray("255.255.255.0"));
        QCOMPARE(text(r, T::cardGateway(0), T::AddressSize), QByteArray("192.168.1.1"));
        QCOMPARE(text(r, T::cardMac(0), T::MacSize), QByteArray("00:1a:7d:3c:52:e1"));
        // The cast keeps the flag byte from turning negative when its top bit is set. Card 1, the
        // second one, must have exactly these two flags.
        QCOMPARE(int(uint8_t(r[T::cardFlags(1)])), T::FlagDhcp | T::FlagKeep);
        QCOMPARE(text(r, T::dnsFirst(), T::AddressSize), QByteArray("192.168.1.1"));
        QCOMPARE(text(r, T::dnsAlternate(), T::AddressSize), QByteArray("8.8.8.8"));
        QVERIFY(i32(r, T::AddressSetFlag) != 0);
        // The addresses obtained by DHCP and those set by hand lie in separate fields from the
        // card's address in use, so each is checked on its own.
        QCOMPARE(text(r, T::dhcpIp(0), T::AddressSize), QByteArray("192.168.1.107"));
        QCOMPARE(text(r, T::manualIp(1), T::AddressSize), QByteArray("10.10.20.64"));
    }

    void encodeRecordCarriesTheProfile()
    {
        startSim("local8");
        DeviceClient* c = loggedIn();
        QByteArray v(VersionRecord::Size, '\0');
        QVERIFY(c->ReadVersion(v.data(), true));
        QByteArray r(E::Size, '\0');
        QVERIFY(c->ReadEncode(r.data(), true));
        QCOMPARE(i32(r, E::VideoStandard), 0);
        QCOMPARE(i32(r, E::ChannelCount), 8);
        QCOMPARE(i32(r, E::AudioCount), 4);
        // Offsets of nested blocks are added up: the start of the block in the record, then the
        // field within it.
        QCOMPARE(i32(r, E::ChannelCounts + E::CountsLocal), 8);
        QCOMPARE(i32(r, E::LocalSettingsFlag), 1);
        QCOMPARE(i32(r, E::NetworkFlag), 0);
        QCOMPARE(text(r, E::ModelText, E::ModelTextSize), QByteArray("KV_DVR_7216"));
        QCOMPARE(text(r, E::DeviceType + E::DevTypeText, E::DevTypeTextSize), QByteArray("KV_DVR_7216HQHI-K1"));
        QCOMPARE(i32(r, E::EncodeAbility + E::AbGroupCount), 2);
        QCOMPARE(RB::u32(r.constData(), r.size(), E::EncodeAbility + E::AbGroups + E::GroupCapacity), 50688000u);
        // Channels count from 0, so this is the main stream of the fifth channel: four whole
        // channel records are skipped, then the part before the stream.
        const int ch4 = E::LocalChannels + 4 * E::LocalChannelSize + E::ChMainStream;
        QCOMPARE(int(uint8_t(r[ch4 + E::StResolution])), 17); // 720p
        QCOMPARE(int(uint8_t(r[ch4 + E::StFrameRate])), 15);
        QCOMPARE(int(RB::u16(r.constData(), r.size(), ch4 + E::StBitRate)), 3072);
        QCOMPARE(int(uint8_t(r[ch4 + E::StRateControl])), 0);
    }

    void hybridEncodeRecordHasNetworkChannels()
    {
        startSim("hybrid");
        DeviceClient* c = loggedIn();
        QByteArray r(E::Size, '\0');
        QVERIFY(c->ReadEncode(r.data(), true));
        QCOMPARE(i32(r, E::ChannelCounts + E::CountsLocal), 4);
        QCOMPARE(i32(r, E::ChannelCounts + E::CountsNetwork), 4);
        QCOMPARE(i32(r, E::NetworkFlag), 1);
        QCOMPARE(i32(r, E::LocalSettingsFlag), 0);
        int usable = 0;
        for (int i = 0; i < 4; ++i) {
            // A word counts when both bits are set and it is not below -1: 0x10010 counts, 0x10
            // alone does not. -1 has every bit set and so counts too, while the other negative
            // values are left out.
            const int64_t word = RB::i64(r.constData(), r.size(), E::NetAbilityWords + i * E::NetAbilityWordSize);
            usable += (word >= -1 && (word & 0x10) && (word & 0x10000)) ? 1 : 0;
        }
        QCOMPARE(usable, 3);
        int locked = 0;
        // Goes through eight flags of 4 bytes each, four in the main block and four in the sub
        // block; exactly one of them may be set.
        for (int block : {E::NetConfigMain, E::NetConfigSub})
            for (int i = 0; i < 4; ++i)
                locked += i32(r, block + E::NeLocked + 4 * i) != 0 ? 1 : 0;
        QCOMPARE(locked, 1);
    }

    void recordPlanAndStorageCarryTheProfile()
    {
        startSim("local8");
        DeviceClient* c = loggedIn();
        QByteArray plan(P::Size, '\0');
        QVERIFY(c->ReadRecordPlan(plan.data(), true));
        QCOMPARE(i32(plan, P::ChannelCount), 8);
        QCOMPARE(i32(plan, P::period(0, 0, 0) + P::PFlags), P::FlagRegular);
        // The end of the day is stored as hour 24, not as 0.
        QCOMPARE(i32(plan, P::period(0, 0, 0) + P::PEndHour), 24);
        QCOMPARE(i32(plan, P::period(4, 1, 1) + P::PFlags), P::FlagMotion);
        QCOMPARE(i32(plan, P::period(4, 1, 1) + P::PStartHour), 8);
        // One period can carry several flags; the comparison demands both of these and no other.
        QCOMPARE(i32(plan, P::period(4, 0, 0) + P::PFlags), P::FlagMotion | P::FlagAlarm);

        QByteArray disks(S::Size, '\0');
        QVERIFY(c->ReadStorage(disks.data(), true));
        // Checked before the count, because a list that was not answered would say nothing about
        // the disks.
        QVERIFY(i32(disks, S::FirstList + S::ListAnswered) != 0);
        QCOMPARE(i32(disks, S::FirstList + S::ListCount), 2);
        // The start of the second disk: one entry past the first, behind the head of the list.
        const int second = S::FirstList + S::ListEntries + S::EntrySize;
        QCOMPARE(RB::u32(disks.constData(), disks.size(), second + DeviceBlocks::DiskList::Total), 3815458u);
        // This recorder has no disks in the second list, so its count must be 0.
        QCOMPARE(i32(disks, S::SecondList + S::ListCount), 0);
    }

    void savedNetworkIsReadBackAfterANewLogin()
    {
        startSim("local8");
        DeviceClient* c = loggedIn();
        QByteArray r(T::Size, '\0');
        // The save sends a whole record, so the current one is read first and only two fields are
        // changed; the rest goes back as it came.
        QVERIFY(c->ReadNetwork(r.data(), true));
        RB::setText(r.data(), r.size(), T::cardIp(0), T::AddressSize, "192.168.1.99");
        RB::setText(r.data(), r.size(), T::dnsFirst(), T::AddressSize, "1.1.1.1");
        QVERIFY(c->SaveNetwork(r.constData()));
        QCOMPARE(c->GetError(1), 0);

        // A new client holds no copy of the saved record, so the values read below must come from
        // the recorder.
        DeviceClient::Release();
        c = loggedIn();
        QByteArray back(T::Size, '\0');
        QVERIFY(c->ReadNetwork(back.data(), true));
        QCOMPARE(text(back, T::cardIp(0), T::AddressSize), QByteArray("192.168.1.99"));
        QCOMPARE(text(back, T::dnsFirst(), T::AddressSize), QByteArray("1.1.1.1"));
        // A field that was not edited: it shows that the save left the second card alone.
        QCOMPARE(text(back, T::cardIp(1), T::AddressSize), QByteArray("10.10.20.64"));
    }

    void refusedSaveChangesNothing()
    {
        startSim("local8");
        DeviceClient* c = loggedIn();
        QByteArray r(T::Size, '\0');
        QVERIFY(c->ReadNetwork(r.data(), true));
        // The edit is made on a copy, so that r stays the reference for the comparison with the
        // cache.
        QByteArray bad = r;
        // 300 is more than a part of an IPv4 address can hold, which makes the recorder refuse the
        // record.
        RB::setText(bad.data(), bad.size(), T::cardIp(0), T::AddressSize, "300.1.2.3");
        QVERIFY(!c->SaveNetwork(bad.constData()));
        QCOMPARE(c->GetError(1), 1);
        QByteArray cached(T::Size, '\0');
        // Has to come before the read from the recorder, which could refresh the cached copy. Byte
        // for byte equal to r means that the refused values were not kept.
        QVERIFY(c->ReadNetwork(cached.data(), false));
        QCOMPARE(cached, r);
        QByteArray fresh(T::Size, '\0');
        QVERIFY(c->ReadNetwork(fresh.data(), true));
        QCOMPARE(text(fresh, T::cardIp(0), T::AddressSize), QByteArray("192.168.1.64"));
    }

    void formatOnTheSecondListCountsAsDone()
    {
        startSim("hybrid");
        DeviceClient* c = loggedIn();
        QByteArray r(S::Size, '\0');
        QVERIFY(c->ReadStorage(r.data(), true));
        // List 1 is the second list and disk 0 its first entry, which is why the offset used below
        // starts at SecondList.
        RB::setI32(r.data(), r.size(), S::TargetList, 1);
        RB::setI32(r.data(), r.size(), S::CommandDisk, 0);
        RB::setI32(r.data(), r.size(), S::CommandOperation, DeviceBlocks::DiskCommand::OpFormat);
        QVERIFY(c->RunDiskCommand(r.constData()));
        QCOMPARE(c->GetError(1), 0);
        // The recorder goes on formatting after the answer; the disk is freed when it is done.
        const int entry = S::SecondList + S::ListEntries;
        // Lives outside the lambda because every poll reads into it again.
        QByteArray after(S::Size, '\0');
        // True once a read succeeds, the free space equals the total and the status is 1. A failed
        // read ends the test before the buffer is looked at, and the next poll tries again.
        auto freed = [&] {
            return c->ReadStorage(after.data(), true)
                && RB::u32(after.constData(), after.size(), entry + DeviceBlocks::DiskList::Free)
                       == RB::u32(after.constData(), after.size(), entry + DeviceBlocks::DiskList::Total)
                && RB::u8(after.constData(), after.size(), entry + DeviceBlocks::DiskList::Status) == 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(freed(), HealthyMs);
    }

    void droppedConnectionReportsDisconnect()
    {
        startSim("local8");
        DeviceClient* c = loggedIn();
        // Makes sure there was a session to lose; otherwise the 0 checked after the drop would
        // prove nothing.
        QVERIFY(c->LoginHandle() > 0);
        m_session->recorder().stop();
        // The client notices the drop in its own time, so the code is polled instead of being read
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(c->GetError(0), 255, HealthyMs);
        QCOMPARE(c->LoginHandle(), 0);
        QByteArray r(VersionRecord::Size, '\0');
        QVERIFY(!c->ReadVersion(r.data(), true));
    }

    void lateAnswerFailsAfterTheTimeout()
    {
        startSim("local8");
        // The login comes before the delay is set, because it would be held up as well.
        DeviceClient* c = loggedIn();
        // The answer comes far too late for any limit; the read must end at its own 3000 ms,
        // well before the 5000 ms of a login step or a disk list.
        sim::SimFaults faults;
        faults.delayMs = 20000;
        m_session->recorder().setFaults(faults);
        QByteArray r(VersionRecord::Size, '\0');
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!c->ReadVersion(r.data(), true));
        const qint64 elapsed = clock.elapsed();
        // The window around 3000 ms: the lower edge allows for a timer that fires a little early,
        // the upper one stays below 5000 ms so that the longer limit cannot pass for this one.
        QVERIFY2(elapsed >= 2700 && elapsed < 4800, qPrintable(QString::number(elapsed)));
        QCOMPARE(c->GetError(1), 1);
    }

    // The command-line simulator, killed and started again on the same state file.
    void stateFileKeepsASaveAcrossARestart()
    {
        // Declared before the two processes, so it is destroyed after them and its files are not
        // removed under a running program.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Never started, so it has no recorder to offer; each client() call below therefore names
        // the port itself.
        m_session = std::make_unique<SimSession>(); // its account only; the recorder is the program
        QJsonObject profile = SimSession::profileJson("local8");
        // Replaces the profile's own accounts, so that the name and password client() uses are
        // known to the program.
        profile["accounts"] = QJsonArray{m_session->accountEntry()};
        const QString profilePath = dir.filePath("profile.json");
        QFile out(profilePath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(profile).toJson());
        // Closing writes out what is still buffered, before the program opens the file.
        out.close();
        const QString statePath = dir.filePath("state.json");
        const QString exe = QCoreApplication::applicationDirPath() + "/orv-recorder-sim";

        auto launch = [&](QProcess& p) -> quint16 {
            p.start(exe, {"--profile", profilePath, "--listen", "127.0.0.1:0", "--state", statePath});
            if (!p.waitForStarted(HealthyMs))
                return 0;
            QByteArray seen;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < HealthyMs) {
                // Waits in slices of at most 200 ms, so that the time limit is also checked while
                // the program is silent.
                p.waitForReadyRead(200);
                // Output can arrive in pieces, so it is gathered and the search runs over all of
                // it.
                seen += p.readAllStandardOutput();
                const auto m = QRegularExpression("listening on [^:\\s]+:(\\d+)").match(QString::fromUtf8(seen));
                if (m.hasMatch())
                    return quint16(m.captured(1).toUInt());
            }
            return 0;
        };

        QProcess first;
        const quint16 port = launch(first);
        QVERIFY(port != 0);
        DeviceClient* c = client(QByteArray(), QByteArray(), port);
        QVERIFY(c->Login());
        QByteArray r(T::Size, '\0');
        QVERIFY(c->ReadNetwork(r.data(), true));
        RB::setText(r.data(), r.size(), T::dnsAlternate(), T::AddressSize, "9.9.9.9");
        QVERIFY(c->SaveNetwork(r.constData()));
        DeviceClient::Release();
        first.kill(); // no orderly shutdown: the state must already be on disk
        // The first program must be gone before the second one opens the same state file.
        first.waitForFinished(HealthyMs);

        QProcess second;
        // The system chooses again, so the port can differ from the first one and the client needs
        // the new number.
        const quint16 port2 = launch(second);
        QVERIFY(port2 != 0);
        c = client(QByteArray(), QByteArray(), port2);
        QVERIFY(c->Login());
        QByteArray back(T::Size, '\0');
        QVERIFY(c->ReadNetwork(back.data(), true));
        QCOMPARE(text(back, T::dnsAlternate(), T::AddressSize), QByteArray("9.9.9.9"));
        DeviceClient::Release();
        // Unlike the kill above, this asks the program to end by itself, and the test requires
        // that it does so in time.
        second.terminate();
        QVERIFY(second.waitForFinished(HealthyMs));
    }
};

// No widgets are used here, so a core application is enough; the polling checks and QProcess work
// with it.
QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
