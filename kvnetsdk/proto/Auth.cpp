/*
 * Supplies the login's cryptographic steps: deriveKey() turns a password into the key that proof()
 * uses for its HMAC, equalProof() compares two proofs, and randomBytes() draws from the system
 * generator.
 */
#include "kvnetsdk/proto/Auth.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <openssl/evp.h>

namespace KvAuth {

QByteArray deriveKey(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // An iteration count outside 1 to MaxIterations gives an empty key, as does a failed
    // derivation, so callers must check for it.
    if (iterations < 1 || iterations > MaxIterations)
        return QByteArray();
    QByteArray key(KeySize, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(),
                          reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(), iterations,
                          EVP_sha256(), key.size(), reinterpret_cast<unsigned char*>(key.data())) != 1)
        return QByteArray();
    return key;
}

QByteArray proof(const QByteArray& key, const QByteArray& serverNonce, const QByteArray& clientNonce,
                 const QByteArray& user)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    // Both sides must add the parts in this order, or their proofs differ.
    mac.addData(serverNonce);
    mac.addData(clientNonce);
    mac.addData(user);
    return mac.result();
}

bool equalProof(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects differing bits over all bytes: 0x41 against 0x43 leaves 0x02 set, whatever follows.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i)
        out[i] = char(QRandomGenerator::system()->bounded(256));
    return out;
}

}
