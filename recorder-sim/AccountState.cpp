/*
 * Decides whether a login to the simulated recorder succeeds and counts the sessions it opens. A
 * client is given the salt and iterations from challenge, and login compares its proof with one
 * worked out from the stored key. Failures go to the guard, which login asks about locks and
 * loginDelayMs asks for the wait, both counting under the key that source picks. The accounts live
 * in the shared device image, while m_added keeps a second copy of the host's own accounts so that
 * addTo can put them into a newly loaded image.
 */
#include "recorder-sim/AccountState.h"

#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "recorder-sim/DeviceModel.h"
#include "recorder-sim/PeerPrefix.h"
#include "recorder-sim/ProfileReader.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace sim {

// The image is held by reference and must outlive this object. The secret is drawn once, so it
// stays the same through restarts.
AccountState::AccountState(DeviceImage& image) : m_image(image), m_secret(KvAuth::randomBytes(32))
{
    // now() falls back on this timer while no clock is set, so it has to run from the start.
    m_started.start();
}

void AccountState::addTo(DeviceImage* next) const
{
    for (const SimAccount& a : m_added) {
        bool replaced = false;
        for (SimAccount& existing : next->accounts)
            if (existing.user == a.user) {
                existing = a;
                replaced = true;
            }
        if (!replaced)
            next->accounts << a;
    }
}

void AccountState::restart()
{
    // Reads the limits from the image, so the image must be filled before this is called. Until
    // then no login is answered as busy, and the guard has not been given the image's lock
    // settings.
    m_busyLeft = m_image.busyLogins;
    m_guard.clear();
    m_guard.configure(m_image.lockAfterFailures, m_image.lockSeconds);
}

void AccountState::add(const QString& user, const SimAccount& a)
{
    // The account goes to two places: m_added, to survive a reload, and the live image, to count
    // at once.
    bool found = false;
    for (SimAccount& existing : m_added)
        if (existing.user == user) {
            existing = a;
            found = true;
        }
    if (!found)
        m_added << a;
    if (SimAccount* live = find(user)) {
        // A new password; the open sessions stay open.
        const int sessions = live->sessions;
        *live = a;
        // The count has to be put back after the copy, or later logouts would no longer match the
        // sessions still open.
        live->sessions = sessions;
    } else {
        m_image.accounts << a;
    }
}

QJsonObject AccountState::entry(const QString& user, const QByteArray& password, AccountRole role)
{
    // A fresh salt for each entry, so the same password gives a different key every time. The
    // password itself is not written to the entry.
    const QByteArray salt = KvAuth::randomBytes(KvAuth::SaltSize);
    QByteArray key = KvAuth::deriveKey(password, salt, KvAuth::DefaultIterations);
    const QJsonObject entry{{QStringLiteral("user"), user},
                            {QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
                            {QStringLiteral("iterations"), KvAuth::DefaultIterations},
                            {QStringLiteral("key"), QString::fromLatin1(key.toHex())},
                            {QStringLiteral("role"), ProfileReader::roleName(role)}};
    // Overwrites the raw key in this buffer; the entry keeps its hex form.
    key.fill('\0');
    return entry;
}

QString AccountState::adminUser() const
{
    const SimAccount* a = resolve(QString());
    return a ? a->user : QString();
}

AccountChallenge AccountState::challenge(const QString& user) const
{
    AccountChallenge c;
    if (const SimAccount* a = resolve(user)) {
        c.salt = a->salt;
        c.iterations = a->iterations;
        return c;
    }
    // An unknown name gets a salt derived from the name and the secret. Asking twice gives the
    // same answer, as it does for a real account; a random salt would change between calls.
    c.salt = QMessageAuthenticationCode::hash(QByteArray("salt:") + user.toUtf8(), m_secret, QCryptographicHash::Sha256)
                 .left(KvAuth::SaltSize);
    c.iterations = KvAuth::DefaultIterations;
    return c;
}

QString AccountState::source(const QString& account, const QString& peer) const
{
    if (!account.isEmpty() && m_image.loginPeers.containsFor(peer, account, QDateTime::currentSecsSinceEpoch()))
        return peer;
    return PeerPrefix::of(peer);
}

int AccountState::loginDelayMs(const QString& user, const QString& peer) const
{
    const SimAccount* a = resolve(user);
    // An unknown user waits under the peer's network, the same key under which login counts its
    // failure.
    return int(m_guard.waitMs(source(a ? a->user : QString(), peer), now()));
}

int AccountState::login(const QString& user, const QByteArray& serverNonce, const QByteArray& clientNonce,
                        const QByteArray& proof, const QString& peer, LoginSession* session)
{
    // Busy answers come before any other work and use up one of the configured number, so these
    // tries never reach the guard.
    if (m_busyLeft > 0) {
        --m_busyLeft;
        return KV_LOGIN_BUSY;
    }
    const int64_t now = this->now();
    // The account may be the administrator found for an empty name, but the proof below covers the
    // name as it was sent.
    SimAccount* a = resolve(user);
    // Unknown users cost the same work as known ones.
    const QByteArray expected = KvAuth::proof(a ? a->key : m_secret, serverNonce, clientNonce, user.toUtf8());
    const bool match = KvAuth::equalProof(expected, proof);
    if (!a) {
        m_guard.failed(QString(), source(QString(), peer), now);
        return KV_LOGIN_UNKNOWN_USER;
    }
    const QString from = source(a->user, peer);
    // Asked before the result of the proof is used: during a lock even a right password gets
    // KV_LOGIN_LOCKED, and the try is still reported to the guard.
    if (m_guard.locked(a->user, from, now)) {
        m_guard.failed(a->user, from, now, true);
        return KV_LOGIN_LOCKED;
    }
    if (!match) {
        m_guard.failed(a->user, from, now);
        return KV_LOGIN_BAD_PASSWORD;
    }
    // The password was right, so the guard hears of success even if the account is then turned
    // away for being local only or having too many sessions.
    m_guard.succeeded(a->user, from);
    if (!a->remote)
        return KV_LOGIN_INVALID_USER;
    // The account's own limit wins when it is above 0, else the image's applies; 0 there means no
    // limit. With 0 and 4, a login is refused while four sessions are open.
    const int limit = a->maxSessions > 0 ? a->maxSessions : m_image.maxSessions;
    if (limit > 0 && a->sessions >= limit)
        return KV_LOGIN_TOO_MANY_SESSIONS;
    ++a->sessions;
    if (session) {
        session->account = a->user;
        session->role = a->role;
    }
    return KV_LOGIN_OK;
}

void AccountState::logout(const QString& account)
{
    // Uses find, not resolve, so an empty name does not close a session of the administrator.
    // login hands out the resolved name for this purpose.
    if (SimAccount* a = find(account))
        if (a->sessions > 0)
            --a->sessions;
}

bool AccountState::isAdministrator(const QString& account) const
{
    const SimAccount* a = find(account);
    return a && a->role == AccountRole::Administrator;
}

SimAccount* AccountState::find(const QString& user)
{
    // The pointer leads into the image's list and is good only until accounts are added or the
    // list is replaced.
    for (SimAccount& a : m_image.accounts)
        if (a.user == user)
            return &a;
    return nullptr;
}

SimAccount* AccountState::resolve(const QString& user)
{
    if (!user.isEmpty())
        return find(user);
    for (SimAccount& a : m_image.accounts)
        if (a.role == AccountRole::Administrator)
            return &a;
    return nullptr;
}

}
