#include "kvnetsdk/proto/Auth.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace KvAuth {

QByteArray deriveKey(const QByteArray& password, const QByteArray& salt, int iterations)
{
    if (iterations < 1 || iterations > MaxIterations)
        return QByteArray();
    // PBKDF2-HMAC-SHA256, one block of output (RFC 8018).
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData("\x00\x00\x00\x01", 4);
    QByteArray u = mac.result();
    QByteArray key = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < key.size(); ++j)
            key[j] = char(key[j] ^ u[j]);
    }
    return key;
}

QByteArray proof(const QByteArray& key, const QByteArray& serverNonce, const QByteArray& clientNonce,
                 const QByteArray& user)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(serverNonce);
    mac.addData(clientNonce);
    mac.addData(user);
    return mac.result();
}

bool equalProof(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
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
