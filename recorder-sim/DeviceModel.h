// One simulated recorder: its accounts, its configuration blocks and its disks, read from a
// JSON profile. Thread-safe: every public call takes the model's lock.
#ifndef SIM_DEVICEMODEL_H
#define SIM_DEVICEMODEL_H

#include "recorder-sim/DeviceImage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace sim {

struct AccountChallenge {
    QByteArray salt;
    int iterations = 0;
};

// The account a login opened a session for.
struct LoginSession {
    QString account;
    AccountRole role = AccountRole::Viewer;
};

class DeviceModel
{
public:
    DeviceModel();
    ~DeviceModel();
    DeviceModel(const DeviceModel&) = delete;
    DeviceModel& operator=(const DeviceModel&) = delete;

    bool loadProfile(const QString& path, QString* error);
    // The bytes of the profile at path; a bare name selects a compiled-in profile.
    static bool readProfile(const QString& path, QByteArray* data, QString* error);
    bool loadProfileData(const QByteArray& json, QString* error);
    // From then on the state is written atomically after every accepted write; a state file
    // that already exists is loaded first.
    // Refused, with the reason, when the state file's directory does not let a file be
    // created and renamed there (the way every save replaces it).
    bool setStateFile(const QString& path, QString* error);
    // Applies saved state given as the contents of a state file.
    bool loadStateData(const QByteArray& data, QString* error);
    // Forgets everything since the last profile load (accepted writes, sessions, login
    // counts and locks, formats under way) without reading the profile again; a state
    // file is not touched.
    void revertToLoad();

    // Adds or replaces an account; only its salted key is kept.
    void addAccount(const QString& user, const QByteArray& password, AccountRole role);
    // A profile entry {"user", "salt", "iterations", "key", "role"} for the password.
    static QJsonObject makeAccountEntry(const QString& user, const QByteArray& password, AccountRole role);
    // The administrator account used by password-only logins (empty when there is none).
    QString adminUser() const;

    // Monotonic milliseconds for the login delays and locks; tests set a clock of their own.
    void setClock(std::function<int64_t()> nowMs);

    // Login step 1. An empty user is the password-only login of the administrator, whose
    // name is never told. Unknown users get a salt that is stable per name, so the answer
    // does not tell whether the account exists.
    AccountChallenge challenge(const QString& user) const;
    // Milliseconds the proof of user from peer must wait before login() checks it (the
    // delay after wrong proofs, see LoginGuard).
    int loginDelayMs(const QString& user, const QString& peer) const;
    // Login step 2: 0 opens a session, described in *session; otherwise a KV_LOGIN_* code
    // (1, 2, 4, 5, 6, 7). The proof is made over the name the client sent (empty for the
    // password-only login). peer: the client's address.
    int login(const QString& user, const QByteArray& serverNonce, const QByteArray& clientNonce,
              const QByteArray& proof, const QString& peer = QString(), LoginSession* session = nullptr);
    // True when peer logged in successfully lately (RecentPeers); such addresses may use the
    // pre-login slots kept in reserve.
    bool isRecentPeer(const QString& peer) const;
    // Whether peer logged in lately, and for an administrator: those addresses have a
    // reserve of pre-login places of their own.
    enum class Remembered { No, Yes, Administrator };
    Remembered remembered(const QString& peer) const;
    // account: LoginSession::account.
    void logout(const QString& account);
    QByteArray loginInfo() const; // KV_LOGININFO_SIZE bytes

    // Requests. Each returns a KV_ERR_* code (0 on success) and fills the reply of a read
    // with exactly the block's size.
    int getConfig(int32_t command, int32_t channel, QByteArray* reply);
    int setConfig(int32_t command, int32_t channel, const QByteArray& block);
    int queryState(int32_t query, QByteArray* reply);
    // Disk commands. A format runs for formatTime(): on the first list the answer comes when
    // it is done (answerAfterMs says how much later to send it), on the second list at once
    // with KV_ERR_IN_PROGRESS. Meanwhile the disk shows its old space and status 0.
    int control(int32_t command, const QByteArray& param, int* answerAfterMs = nullptr);
    // How long a format takes, 0 to MaxFormatMs milliseconds (DefaultFormatMs at first).
    void setFormatTime(int ms);
    int formatTime() const;
    static constexpr int DefaultFormatMs = 3000;
    static constexpr int MaxFormatMs = 30000; // well inside the client's 50 s disk command limit
    int queryChannelCounts(QByteArray* reply);
    int queryDeviceType(QByteArray* reply);
    int queryChannelLimits(QByteArray* reply);
    int queryAddressSets(QByteArray* reply);
    int netEncodeAbility(int32_t stream, QByteArray* reply);
    int netEncodeConfig(int32_t stream, QByteArray* reply);
    int setNetEncodeConfig(int32_t stream, const QByteArray& block);
    int netAbilityWord(int32_t channel, QByteArray* reply);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}

#endif
