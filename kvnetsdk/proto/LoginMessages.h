// The payloads of the two login steps. The password never appears in them: the client
// only sends its nonce and a proof computed from the derived key (see Auth.h).
//   Hello      client -> server  u16 mode, u16 reserved, u16 n + n bytes user name
//   Challenge  server -> client  16 bytes server nonce, u16 n + n bytes salt,
//                                u32 iterations
//              The proof is made over the name the hello carried (empty in mode 9), so
//              no account name is told to a client that has not proved its password.
//   Auth       client -> server  16 bytes client nonce, 32 bytes proof
//   Welcome    server -> client  the 56-byte LoginInfo (only with status 0)
#ifndef KVPROTO_LOGINMESSAGES_H
#define KVPROTO_LOGINMESSAGES_H

#include <QByteArray>
#include <cstdint>

namespace KvProto {

class LoginMessages
{
public:
    static constexpr int MaxUserSize = 255;
    static constexpr int MaxSaltSize = 256;
    static constexpr int ProofSize = 32;
    static constexpr int LoginInfoSize = 56;

    struct Hello {
        uint16_t mode = 0;
        QByteArray user;
    };
    struct Challenge {
        QByteArray serverNonce;
        QByteArray salt;
        uint32_t iterations = 0;
    };
    struct Auth {
        QByteArray clientNonce;
        QByteArray proof;
    };

    static QByteArray encodeHello(const Hello& hello);
    static bool decodeHello(const QByteArray& payload, Hello* out);
    static QByteArray encodeChallenge(const Challenge& challenge);
    static bool decodeChallenge(const QByteArray& payload, Challenge* out);
    static QByteArray encodeAuth(const Auth& auth);
    static bool decodeAuth(const QByteArray& payload, Auth* out);
    static bool decodeWelcome(const QByteArray& payload, QByteArray* loginInfo);
};

}

#endif
