// Challenge-response login: the password never crosses the wire. Both sides derive the
// same key with PBKDF2-HMAC-SHA256 from the password and the account's salt; the client
// proves it holds the key with an HMAC over both sides' nonces and the user name.
#ifndef KVPROTO_AUTH_H
#define KVPROTO_AUTH_H

#include <QByteArray>

namespace KvAuth {

constexpr int KeySize = 32;
constexpr int NonceSize = 16;
constexpr int SaltSize = 16;
// What the simulator gives new accounts: about 13 ms of key derivation per login on each side.
constexpr int DefaultIterations = 60000;
// A recorder could otherwise hold a login far past its time limit with a costly key.
constexpr int MaxIterations = 200000;

QByteArray deriveKey(const QByteArray& password, const QByteArray& salt, int iterations);
QByteArray proof(const QByteArray& key, const QByteArray& serverNonce, const QByteArray& clientNonce,
                 const QByteArray& user);
// Constant-time comparison, so a wrong proof does not leak how much of it matched.
bool equalProof(const QByteArray& a, const QByteArray& b);
QByteArray randomBytes(int count);

}

#endif
