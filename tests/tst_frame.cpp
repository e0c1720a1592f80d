// The wire codec on its own: frames, login and request payloads, and what a hostile peer
// can send.
#include "kvnetsdk/proto/Auth.h"
#include "kvnetsdk/proto/Frame.h"
#include "kvnetsdk/proto/FrameDecoder.h"
#include "kvnetsdk/proto/LoginMessages.h"
#include "kvnetsdk/proto/PayloadReader.h"
#include "kvnetsdk/proto/RequestMessage.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

using namespace KvProto;

namespace {

// Writes the header field by field instead of going through Frame::encode(), so a test can set
// values the encoder would not produce, such as a length with no payload behind it. The fields
// start at bytes 0, 4, 6, 8, 12 and 16, and the last one ends at byte 20. HeaderSize must cover
// that, or the writes run past the array.
QByteArray header(uint32_t magic, uint16_t version, uint16_t type, uint32_t id, int32_t status, uint32_t length)
{
    QByteArray h(HeaderSize, '\0');
    uchar* p = reinterpret_cast<uchar*>(h.data());
    qToLittleEndian<uint32_t>(magic, p);
    qToLittleEndian<uint16_t>(version, p + 4);
    qToLittleEndian<uint16_t>(type, p + 6);
    qToLittleEndian<uint32_t>(id, p + 8);
    qToLittleEndian<int32_t>(status, p + 12);
    qToLittleEndian<uint32_t>(length, p + 16);
    return h;
}

// Takes no length: encode() works it out from the payload. A header whose length disagrees with
// what follows has to come from header() instead.
Frame makeFrame(uint16_t type, uint32_t id, int32_t status, const QByteArray& payload)
{
    Frame f;
    f.type = type;
    f.requestId = id;
    f.status = status;
    f.payload = payload;
    return f;
}

// Decodes everything in bytes; returns the frames and whether the stream went bad.
QVector<Frame> decodeAll(const QByteArray& bytes, bool* failed, int chunk = 0)
{
    FrameDecoder d;
    QVector<Frame> out;
    *failed = false;
    // A chunk of 0 means one feed of everything. The qMax keeps the step above zero for an empty
    // array.
    const int step = chunk > 0 ? chunk : qMax(1, bytes.size());
    // The pos == 0 test lets an empty array through once, so next() is also asked after a feed of
    // nothing.
    for (int pos = 0; pos < bytes.size() || pos == 0; pos += step) {
        d.feed(bytes.mid(pos, step));
        // One feed can complete several frames, so next() is called until it stops answering
        // Ready. An error ends only this inner loop: later pieces are still fed, and *failed stays
        // true because nothing sets it back.
        for (;;) {
            Frame f;
            const FrameDecoder::Result r = d.next(&f);
            if (r == FrameDecoder::Result::Ready) {
                out << f;
                continue;
            }
            if (r == FrameDecoder::Result::Error)
                *failed = true;
            break;
        }
        if (bytes.isEmpty())
            break;
    }
    return out;
}

}

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself; it fills the rows for the slot whose name it extends. The class has no fields, so
// no test depends on what an earlier one left behind.
class TestFrame : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void headerLayoutIsLittleEndian();
    void splitAnywhereGivesSameFrames();
    void lengthLimitCheckedBeforePayload_data();
    void lengthLimitCheckedBeforePayload();
    void oversizedPayloadIsNotEncoded();
    void truncatedFrameWaits();
    void badHeaders_data();
    void badHeaders();
    void errorIsSticky();
    void loginMessagesRoundTrip();
    void malformedLoginPayloads_data();
    void malformedLoginPayloads();
    void loginFramesCarryNoPassword();
    void derivedKeyMatchesPublishedVectors_data();
    void derivedKeyMatchesPublishedVectors();
    void derivationCostOutsideLimitsGivesNoKey();
    void requestMessage();
    void readerBounds();
    void randomGarbageNeverCrashes();
};

void TestFrame::roundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<uint>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("size");
    QTest::newRow("empty ping") << int(MsgPing) << 1u << 0 << 0;
    // An id near the top of the unsigned range and a negative status show up any field that is
    // read back with the wrong sign.
    QTest::newRow("reply with status") << int(MsgGetConfig | ReplyFlag) << 0xfffffffeu << -7 << 592;
    QTest::newRow("record plan block") << int(MsgSetConfig) << 77u << 0 << 37888 + RequestMessage::ArgumentsSize;
    // MaxPayload itself is still allowed; oversizedPayloadIsNotEncoded covers one byte more.
    QTest::newRow("largest payload") << int(MsgGetConfig) << 3u << 8 << MaxPayload;
}

void TestFrame::roundTrip()
{
    QFETCH(int, type);
    QFETCH(uint, id);
    QFETCH(int, status);
    QFETCH(int, size);
    QByteArray payload(size, '\0');
    // The byte at i is i * 31 + 7 modulo 256: 7, 38, 69 and so on, with 255 at index 8 and 30 at
    // index 9. As 31 is odd the pattern repeats only after 256 bytes, so bytes lost or shifted by
    // less than that make the compare fail.
    for (int i = 0; i < size; ++i)
        payload[i] = char(i * 31 + 7);
    const QByteArray bytes = makeFrame(uint16_t(type), id, status, payload).encode();
    QCOMPARE(bytes.size(), HeaderSize + size);
    bool failed = false;
    const QVector<Frame> frames = decodeAll(bytes, &failed);
    QVERIFY(!failed);
    QCOMPARE(frames.size(), 1);
    // QCOMPARE wants the same type on both sides, hence the casts to the column types.
    QCOMPARE(int(frames[0].type), type);
    QCOMPARE(uint(frames[0].requestId), id);
    QCOMPARE(frames[0].status, status);
    QCOMPARE(frames[0].payload, payload);
}

void TestFrame::headerLayoutIsLittleEndian()
{
    // The bytes within type and id all differ, so a swapped order cannot go unnoticed: 0x1234 must
    // travel as 34 12 and the id as 0d 0c 0b 0a.
    const QByteArray bytes = makeFrame(0x1234, 0x0a0b0c0d, -2, QByteArray("xyz")).encode();
    QCOMPARE(bytes.left(HeaderSize), header(Magic, Version, 0x1234, 0x0a0b0c0d, -2, 3));
    // header() uses the same Magic constant as the encoder, so the compare above would still pass
    // if the constant changed. Spelling out the four bytes pins its value.
    QCOMPARE(bytes.left(4), QByteArray("KVNP"));
    QCOMPARE(bytes.mid(HeaderSize), QByteArray("xyz"));
}

void TestFrame::splitAnywhereGivesSameFrames()
{
    QByteArray stream;
    // Payloads of 0, 100, 200, 300 and 400 bytes. The first frame is a header alone, so the next
    // header follows it directly.
    for (int i = 0; i < 5; ++i)
        stream += makeFrame(uint16_t(MsgQueryState + i), uint32_t(i + 1), i, QByteArray(i * 100, char('a' + i))).encode();
    // Size 1 splits every field. 19, 20 and 21 end just before, at and just after the last header
    // field. 4096 is more than the whole stream, so all five frames come out of a single feed.
    for (int chunk : {1, 2, 3, 19, 20, 21, 97, 4096}) {
        bool failed = false;
        const QVector<Frame> frames = decodeAll(stream, &failed, chunk);
        // The message carries the chunk size, because a plain loop, unlike a data row, does not
        // name the case that failed.
        QVERIFY2(!failed, qPrintable(QString::number(chunk)));
        QCOMPARE(frames.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(frames[i].requestId, uint32_t(i + 1));
            QCOMPARE(frames[i].payload, QByteArray(i * 100, char('a' + i)));
        }
    }
}

void TestFrame::lengthLimitCheckedBeforePayload_data()
{
    QTest::addColumn<uint>("length");
    QTest::addColumn<bool>("refused");
    QTest::newRow("at the limit") << uint(MaxPayload) << false;
    QTest::newRow("one above") << uint(MaxPayload + 1) << true;
    // 0x80000000 is negative as a signed 32-bit number and 0xffffffff is -1. A signed compare with
    // MaxPayload would let both through, so the two rows hold the check to unsigned arithmetic.
    QTest::newRow("2 GiB") << 0x80000000u << true;
    QTest::newRow("all ones") << 0xffffffffu << true;
}

void TestFrame::lengthLimitCheckedBeforePayload()
{
    QFETCH(uint, length);
    QFETCH(bool, refused);
    FrameDecoder d;
    // Only the header is fed: the verdict must not wait for (or make room for) the payload.
    const bool accepted = d.feed(header(Magic, Version, MsgGetConfig, 1, 0, length));
    Frame f;
    const FrameDecoder::Result r = d.next(&f);
    if (refused) {
        // feed() itself reports the refusal, so a caller can drop the connection without calling
        // next() first.
        QVERIFY(!accepted);
        QCOMPARE(r, FrameDecoder::Result::Error);
        QCOMPARE(d.error(), FrameDecoder::Error::TooLong);
        // The refused header is not kept either: the buffer is empty after the error.
        QCOMPARE(d.bufferedBytes(), 0);
    } else {
        QVERIFY(accepted);
        QCOMPARE(r, FrameDecoder::Result::NeedMore);
        // The header stays buffered while the decoder waits for the payload it announces.
        QCOMPARE(d.bufferedBytes(), HeaderSize);
    }
}

void TestFrame::oversizedPayloadIsNotEncoded()
{
    // The encoder answers with an empty array, not a shortened frame, so a caller has to check for
    // empty before it counts the frame as sent.
    QVERIFY(makeFrame(MsgSetConfig, 1, 0, QByteArray(MaxPayload + 1, 'x')).encode().isEmpty());
}

void TestFrame::truncatedFrameWaits()
{
    const QByteArray bytes = makeFrame(MsgAuth, 9, 0, QByteArray(48, 'p')).encode();
    // The cuts fall inside the magic, right after it, right after the version, one byte short of
    // the header, between header and payload, and one byte short of the end.
    for (int cut : {1, 4, 6, HeaderSize - 1, HeaderSize, bytes.size() - 1}) {
        FrameDecoder d;
        // An incomplete frame is not an error: feed() accepts it and next() asks for more.
        QVERIFY(d.feed(bytes.left(cut)));
        Frame f;
        QCOMPARE(d.next(&f), FrameDecoder::Result::NeedMore);
        QVERIFY(d.feed(bytes.mid(cut)));
        QCOMPARE(d.next(&f), FrameDecoder::Result::Ready);
        QCOMPARE(f.payload, QByteArray(48, 'p'));
        // The finished frame has been taken out of the buffer, so it is not delivered twice.
        QCOMPARE(d.next(&f), FrameDecoder::Result::NeedMore);
    }
}

void TestFrame::badHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    // One wrong byte is enough. The magic is compared as far as it has arrived, without waiting
    // for all four bytes.
    QTest::newRow("first byte wrong") << QByteArray("X") << int(FrameDecoder::Error::BadMagic);
    QTest::newRow("HTTP request") << QByteArray("GET / HTTP/1.1\r\n\r\n") << int(FrameDecoder::Error::BadMagic);
    // header() writes the number little-endian, so these bytes reach the decoder as PNVK instead
    // of KVNP.
    QTest::newRow("big-endian magic") << header(0x4B564E50u, Version, MsgPing, 1, 0, 0) << int(FrameDecoder::Error::BadMagic);
    QTest::newRow("version 0") << header(Magic, 0, MsgPing, 1, 0, 0) << int(FrameDecoder::Error::BadVersion);
    // Six bytes hold just the magic and the version, so the version has to be judged before the
    // rest of the header is there.
    QTest::newRow("version 2, header cut") << header(Magic, 2, MsgPing, 1, 0, 0).left(6) << int(FrameDecoder::Error::BadVersion);
    QTest::newRow("too long") << header(Magic, Version, MsgPing, 1, 0, MaxPayload + 1) << int(FrameDecoder::Error::TooLong);
    // The good ping must still come out as Ready before the error is reported, which is why
    // badHeaders() loops over next().
    QTest::newRow("good frame then garbage")
        << (makeFrame(MsgPing, 1, 0, QByteArray()).encode() + QByteArray(HeaderSize, '\xff')) << int(FrameDecoder::Error::BadMagic);
}

void TestFrame::badHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    FrameDecoder d;
    d.feed(bytes);
    Frame f;
    FrameDecoder::Result r;
    while ((r = d.next(&f)) == FrameDecoder::Result::Ready) {
    }
    QCOMPARE(r, FrameDecoder::Result::Error);
    QCOMPARE(int(d.error()), error);
}

void TestFrame::errorIsSticky()
{
    FrameDecoder d;
    QVERIFY(!d.feed(QByteArray("junk")));
    // A good frame does not revive the decoder. After bad bytes there is no telling where the next
    // frame starts, so the error holds until reset().
    QVERIFY(!d.feed(makeFrame(MsgPing, 1, 0, QByteArray()).encode()));
    Frame f;
    QCOMPARE(d.next(&f), FrameDecoder::Result::Error);
    d.reset();
    QVERIFY(d.feed(makeFrame(MsgPing, 1, 0, QByteArray()).encode()));
    QCOMPARE(d.next(&f), FrameDecoder::Result::Ready);
}

void TestFrame::loginMessagesRoundTrip()
{
    LoginMessages::Hello hello;
    hello.mode = 9;
    hello.user = "operator";
    LoginMessages::Hello h2;
    QVERIFY(LoginMessages::decodeHello(LoginMessages::encodeHello(hello), &h2));
    QCOMPARE(h2.mode, hello.mode);
    QCOMPARE(h2.user, hello.user);

    LoginMessages::Challenge c;
    // Each field gets its own fill letter, so a decoder that swaps nonce and salt fails the
    // compares below.
    c.serverNonce = QByteArray(KvAuth::NonceSize, 'n');
    c.salt = QByteArray(KvAuth::SaltSize, 's');
    c.iterations = 1234;
    LoginMessages::Challenge c2;
    QVERIFY(LoginMessages::decodeChallenge(LoginMessages::encodeChallenge(c), &c2));
    QCOMPARE(c2.serverNonce, c.serverNonce);
    QCOMPARE(c2.salt, c.salt);
    QCOMPARE(c2.iterations, c.iterations);
    // No account name: a challenge answers before the password is proved.
    QCOMPARE(LoginMessages::encodeChallenge(c).size(), KvAuth::NonceSize + 2 + KvAuth::SaltSize + 4);

    LoginMessages::Auth a;
    a.clientNonce = QByteArray(KvAuth::NonceSize, 'c');
    a.proof = QByteArray(LoginMessages::ProofSize, 'p');
    LoginMessages::Auth a2;
    QVERIFY(LoginMessages::decodeAuth(LoginMessages::encodeAuth(a), &a2));
    QCOMPARE(a2.clientNonce, a.clientNonce);
    QCOMPARE(a2.proof, a.proof);
}

void TestFrame::malformedLoginPayloads_data()
{
    QTest::addColumn<int>("kind"); // 0 hello, 1 challenge, 2 auth, 3 welcome
    QTest::addColumn<QByteArray>("payload");
    LoginMessages::Challenge c;
    c.serverNonce = QByteArray(16, 'n');
    c.salt = QByteArray(16, 's');
    c.iterations = 10;
    const QByteArray challenge = LoginMessages::encodeChallenge(c);
    QByteArray zeroIterations = challenge;
    // The count follows the nonce (16 bytes), two more bytes and the salt (16 bytes), so it fills
    // the four bytes from offset 34. Patching only those leaves the rest valid, and the count
    // alone can cause the refusal.
    zeroIterations.replace(16 + 2 + 16, 4, QByteArray(4, '\0'));
    QByteArray hugeIterations = challenge;
    // Four 0x7f bytes make 2139062143, positive even as a signed number, so it takes the upper
    // limit and not a sign check to refuse it.
    hugeIterations.replace(16 + 2 + 16, 4, QByteArray(4, '\x7f'));
    // The last two bytes give the name's length as 0xffff, and that many bytes follow. Length and
    // payload agree, so only the limit on names can refuse it. The explicit 6 is needed because
    // the literal contains zero bytes.
    QByteArray userTooLong("\0\0\0\0\xff\xff", 6);
    userTooLong += QByteArray(0xffff, 'u');

    QTest::newRow("hello empty") << 0 << QByteArray();
    // The length bytes 10 00 announce 16 characters, but only two follow.
    QTest::newRow("hello user longer than the payload") << 0 << QByteArray("\0\0\0\0\x10\0ab", 8);
    QTest::newRow("hello user above the limit") << 0 << userTooLong;
    // Decoding is strict: a valid message with one byte left over is refused.
    QTest::newRow("hello trailing bytes") << 0 << (LoginMessages::encodeHello({0, "a"}) + "x");
    QTest::newRow("challenge cut") << 1 << challenge.left(challenge.size() - 1);
    QTest::newRow("challenge trailing") << 1 << (challenge + "x");
    QTest::newRow("challenge 0 iterations") << 1 << zeroIterations;
    QTest::newRow("challenge too many iterations") << 1 << hugeIterations;
    // The nonce takes 16 bytes, which leaves the proof 31 here and 33 in the next row, one either
    // side of its size.
    QTest::newRow("auth short proof") << 2 << QByteArray(16 + 31, 'a');
    QTest::newRow("auth long") << 2 << QByteArray(16 + 33, 'a');
    // 55 and 57 lie either side of 56, so checking only a minimum or only a maximum fails one of
    // the two rows.
    QTest::newRow("welcome short") << 3 << QByteArray(55, 'w');
    QTest::newRow("welcome long") << 3 << QByteArray(57, 'w');
}

void TestFrame::malformedLoginPayloads()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, payload);
    LoginMessages::Hello h;
    LoginMessages::Challenge c;
    LoginMessages::Auth a;
    QByteArray info;
    switch (kind) {
    case 0: QVERIFY(!LoginMessages::decodeHello(payload, &h)); break;
    case 1: QVERIFY(!LoginMessages::decodeChallenge(payload, &c)); break;
    case 2: QVERIFY(!LoginMessages::decodeAuth(payload, &a)); break;
    default: QVERIFY(!LoginMessages::decodeWelcome(payload, &info)); break;
    }
}

void TestFrame::loginFramesCarryNoPassword()
{
    // What the client puts on the wire for a login: the Hello and the Auth frame.
    const QByteArray password("Tr0ub4dor&3-unique");
    const QByteArray salt = KvAuth::randomBytes(KvAuth::SaltSize);
    const QByteArray serverNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    LoginMessages::Auth auth;
    auth.clientNonce = KvAuth::randomBytes(KvAuth::NonceSize);
    // The proof is computed from the key and not from the password, so the key must stay off the
    // wire just as the password must.
    const QByteArray key = KvAuth::deriveKey(password, salt, 1000);
    auth.proof = KvAuth::proof(key, serverNonce, auth.clientNonce, "viewer");
    const QByteArray wire = makeFrame(MsgHello, 1, 0, LoginMessages::encodeHello({0, "viewer"})).encode()
                            + makeFrame(MsgAuth, 2, 0, LoginMessages::encodeAuth(auth)).encode();
    QVERIFY(!wire.contains(password));
    QVERIFY(!wire.contains(key));
    // encode() returns an empty array when it fails, and the two checks above would pass on
    // nothing. Finding the proof shows that the frames were really built.
    QVERIFY(wire.contains(auth.proof));
}

void TestFrame::derivedKeyMatchesPublishedVectors_data()
{
    // PBKDF2-HMAC-SHA256 test vectors (first 32 bytes of the derived key).
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("one round") << QByteArray("password") << QByteArray("salt") << 1
                               << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    // Same inputs as the row above with one more round, so a failure here alone points at the
    // chaining of rounds.
    QTest::newRow("two rounds") << QByteArray("password") << QByteArray("salt") << 2
                                << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096
                                 << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    QTest::newRow("long inputs") << QByteArray("passwordPASSWORDpassword")
                                 << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096
                                 << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1");
}

void TestFrame::derivedKeyMatchesPublishedVectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, key);
    // toHex() gives lower-case digits, so the expected strings have to be lower case too.
    QCOMPARE(KvAuth::deriveKey(password, salt, iterations).toHex(), key);
}

void TestFrame::derivationCostOutsideLimitsGivesNoKey()
{
    QVERIFY(KvAuth::deriveKey("password", "salt", 0).isEmpty());
    // An empty key is the sign of failure, so callers have to check for it before they compute a
    // proof.
    QVERIFY(KvAuth::deriveKey("password", "salt", KvAuth::MaxIterations + 1).isEmpty());
    // An empty password is valid input, and one round is the lowest cost accepted.
    QCOMPARE(KvAuth::deriveKey("", "salt", 1).size(), KvAuth::KeySize);
}

void TestFrame::requestMessage()
{
    RequestMessage m;
    m.arg0 = 28;
    m.arg1 = -1;
    m.block = QByteArray(288, 'd');
    RequestMessage back;
    QVERIFY(RequestMessage::decode(m.encode(), &back));
    QCOMPARE(back.arg0, 28);
    QCOMPARE(back.arg1, -1);
    QCOMPARE(back.block, m.block);
    // Seven bytes cannot hold two 32-bit arguments, so there is no block to look for.
    QVERIFY(!RequestMessage::decode(QByteArray(7, '\0'), &back));
    // The largest block and the arguments together fill a payload exactly. Raising one limit
    // without the other breaks this.
    QCOMPARE(RequestMessage::maxBlockSize() + RequestMessage::ArgumentsSize, MaxPayload);
    QVERIFY(RequestMessage::maxBlockSize() >= 37888);
    QCOMPARE(RequestMessage::operationName(MsgControl), QStringLiteral("ControlDevice"));
    QVERIFY(RequestMessage::operationName(MsgPing).isEmpty());
    QVERIFY(!RequestMessage::isRequestType(MsgPing));
    // Checks one past MsgSetNetEncodeConfig, so an off-by-one at that end of the range shows.
    QVERIFY(!RequestMessage::isRequestType(MsgSetNetEncodeConfig + 1));
}

void TestFrame::readerBounds()
{
    PayloadReader r(QByteArray("\x01\x02\x03", 3));
    uint16_t a = 0;
    uint32_t b = 0xdead;
    QVERIFY(r.u16(&a));
    // The bytes 01 02 read little-endian give 0x0201.
    QCOMPARE(a, uint16_t(0x0201));
    QVERIFY(!r.u32(&b));
    QCOMPARE(b, 0xdeadu); // untouched
    QVERIFY(!r.u16(&a));  // stays failed although one byte would be left
    QVERIFY(!r.ok());
    // After a failed read the unread byte no longer counts. Since the failure sticks, a decoder
    // can read several fields in a row and check ok() once at the end.
    QCOMPARE(r.remaining(), 0);
    QByteArray out("keep");
    PayloadReader neg(QByteArray(10, 'x'));
    // A negative count is refused before out is touched.
    QVERIFY(!neg.bytes(-1, &out));
    QCOMPARE(out, QByteArray("keep"));
}

void TestFrame::randomGarbageNeverCrashes()
{
    // Garbage, and valid headers followed by garbage, fed in random pieces to every parser.
    QRandomGenerator rng(20240517);
    // The generator's seed is fixed, so the rounds come out the same on each run and a failure can
    // be repeated.
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(int(rng.bounded(200)), '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(rng.bounded(256));
        // Odd rounds get a good magic and version in front, or hardly any input would get past the
        // header check. The announced length runs from 0 to seven more than the bytes that follow:
        // with 100 bytes, 0 to 107. Most of these frames complete and a few keep waiting.
        if (round % 2)
            bytes.prepend(header(Magic, Version, uint16_t(rng.bounded(40)), rng.generate(), int32_t(rng.generate()),
                                 rng.bounded(uint(bytes.size() + 8))));
        FrameDecoder d;
        int pos = 0;
        while (pos < bytes.size()) {
            // Pieces of 1 to 32 bytes. The last may reach past the end, where mid() returns just
            // what is left.
            const int n = 1 + int(rng.bounded(32));
            d.feed(bytes.mid(pos, n));
            pos += n;
            Frame f;
            // Each payload goes to all the parsers whatever its type says. Their answers are
            // ignored; what counts is that they return.
            while (d.next(&f) == FrameDecoder::Result::Ready) {
                LoginMessages::Hello h;
                LoginMessages::Challenge c;
                LoginMessages::Auth a;
                RequestMessage m;
                QByteArray info;
                LoginMessages::decodeHello(f.payload, &h);
                LoginMessages::decodeChallenge(f.payload, &c);
                LoginMessages::decodeAuth(f.payload, &a);
                LoginMessages::decodeWelcome(f.payload, &info);
                RequestMessage::decode(f.payload, &m);
                QVERIFY(f.payload.size() <= MaxPayload);
            }
            // Whatever arrives, the decoder holds no more than one full frame between feeds.
            QVERIFY(d.bufferedBytes() <= HeaderSize + MaxPayload);
        }
    }
}

// Creates a QCoreApplication and no GUI, so the test runs without a display. The .moc include
// below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
