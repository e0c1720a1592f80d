/*
 * Converts the login payloads between structs and bytes. The encoders cut or pad fields to their
 * limits instead of failing, while the decoders refuse short fields, oversized lengths and
 * trailing bytes. Each decoder assigns its output only after all checks pass, so a failed decode
 * leaves the caller's value untouched.
 */
#include "kvnetsdk/proto/LoginMessages.h"

#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/PayloadReader.h"
#include "kvnetsdk/proto/PayloadWriter.h"

namespace KvProto {

QByteArray LoginMessages::encodeHello(const Hello& hello)
{
    // data() refers into the temporary writer; returning by value copies the bytes before that
    // writer is destroyed.
    return PayloadWriter().u16(hello.mode).u16(0).shortBytes(hello.user.left(MaxUserSize)).data();
}

bool LoginMessages::decodeHello(const QByteArray& payload, Hello* out)
{
    PayloadReader r(payload);
    Hello h;
    uint16_t reserved = 0;
    if (!r.u16(&h.mode) || !r.u16(&reserved) || !r.shortBytes(&h.user, MaxUserSize) || !r.atEnd())
        return false;
    *out = h;
    return true;
}

QByteArray LoginMessages::encodeChallenge(const Challenge& c)
{
    // Padding with zeros or truncating keeps the nonce at exactly NonceSize bytes, so the salt's
    // length prefix stays at a fixed offset.
    return PayloadWriter()
        .bytes(c.serverNonce.leftJustified(KvAuth::NonceSize, '\0', true))
        .shortBytes(c.salt.left(MaxSaltSize))
        .u32(c.iterations)
        .data();
}

bool LoginMessages::decodeChallenge(const QByteArray& payload, Challenge* out)
{
    PayloadReader r(payload);
    Challenge c;
    if (!r.bytes(KvAuth::NonceSize, &c.serverNonce) || !r.shortBytes(&c.salt, MaxSaltSize)
        || !r.u32(&c.iterations) || !r.atEnd())
        return false;
    // The count is the peer's choice, so zero and anything above MaxIterations is refused here.
    if (c.iterations < 1 || c.iterations > uint32_t(KvAuth::MaxIterations))
        return false;
    *out = c;
    return true;
}

QByteArray LoginMessages::encodeAuth(const Auth& a)
{
    return PayloadWriter()
        .bytes(a.clientNonce.leftJustified(KvAuth::NonceSize, '\0', true))
        .bytes(a.proof.leftJustified(ProofSize, '\0', true))
        .data();
}

bool LoginMessages::decodeAuth(const QByteArray& payload, Auth* out)
{
    PayloadReader r(payload);
    Auth a;
    if (!r.bytes(KvAuth::NonceSize, &a.clientNonce) || !r.bytes(ProofSize, &a.proof) || !r.atEnd())
        return false;
    *out = a;
    return true;
}

bool LoginMessages::decodeWelcome(const QByteArray& payload, QByteArray* loginInfo)
{
    if (payload.size() != LoginInfoSize)
        return false;
    *loginInfo = payload;
    return true;
}

}
