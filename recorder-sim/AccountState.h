// The recorder's accounts as logins see them: the challenge and proof of a login, the open
// sessions, the busy answers and the guard against guessing, and the accounts the host added.
// Not thread-safe: the model calls it under its lock.
#ifndef SIM_ACCOUNTSTATE_H
#define SIM_ACCOUNTSTATE_H

#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/LoginGuard.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

namespace sim {

struct AccountChallenge;
struct LoginSession;

class AccountState
{
public:
    explicit AccountState(DeviceImage& image);

    // The accounts the host added join, or replace, those of a profile being loaded into next.
    void addTo(DeviceImage* next) const;
    // The recorder (re)started: busy answers start over, earlier failures and locks are forgotten.
    void restart();

    // Adds or replaces the account of user; the open sessions of a replaced one stay open.
    void add(const QString& user, const SimAccount& account);
    static QJsonObject entry(const QString& user, const QByteArray& password, AccountRole role);
    QString adminUser() const;
    void setClock(std::function<int64_t()> nowMs) { m_clock = std::move(nowMs); }

    // See DeviceModel.
    AccountChallenge challenge(const QString& user) const;
    int loginDelayMs(const QString& user, const QString& peer) const;
    int login(const QString& user, const QByteArray& serverNonce, const QByteArray& clientNonce,
              const QByteArray& proof, const QString& peer, LoginSession* session);
    void logout(const QString& account);
    bool isAdministrator(const QString& account) const;

private:
    // What the login guard counts peer's tries for account under: the address itself where
    // the account logged in from lately, else the address's network.
    QString source(const QString& account, const QString& peer) const;
    int64_t now() const { return m_clock ? m_clock() : m_started.elapsed(); }
    SimAccount* find(const QString& user);
    const SimAccount* find(const QString& user) const { return const_cast<AccountState*>(this)->find(user); }
    // An empty name is the password-only login: the first administrator.
    SimAccount* resolve(const QString& user);
    const SimAccount* resolve(const QString& user) const { return const_cast<AccountState*>(this)->resolve(user); }

    DeviceImage& m_image;
    // Per-model secret that makes the salts of unknown users stable but unpredictable.
    const QByteArray m_secret;
    QVector<SimAccount> m_added;  // accounts the host added; they outlive a reload
    int m_busyLeft = 0;
    LoginGuard m_guard;
    QElapsedTimer m_started;
    std::function<int64_t()> m_clock;
};

}

#endif
