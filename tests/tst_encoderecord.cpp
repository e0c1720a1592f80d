// Kept as one file: every case reads the same record layout through the same offsets and tables.
// The encode record's field offsets and bounds, the channel-kind rule, the value tables and the
// network size texts.
#include "records/EncodeRecord.h"
#include "records/EncodeTables.h"
#include "records/NetSizes.h"

#include <QtTest>
#include <cstring>
#include <functional>

namespace {

// Assembles the value from single bytes, lowest address first, so the result does not depend on
// the host's byte order or on the offset being aligned: bytes 44 33 22 11 give 0x11223344. Nothing
// checks the offset, which must leave four bytes before the end of the record, so 58332 is the
// last usable one.
uint32_t rawU32(const EncodeRecord& rec, int offset)
{
    const uint8_t* p = rec.data() + offset;
    // Each byte is widened to uint32_t before its shift; a byte promoted to plain int would reach
    // the sign bit when shifted by 24.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Compares the full 58336 bytes, including those that have no accessor, so a write that strays
// anywhere in the record shows up.
bool sameBytes(const EncodeRecord& a, const EncodeRecord& b)
{
    return std::memcmp(a.data(), b.data(), EncodeRecord::Size) == 0;
}

using Writer = std::function<void(EncodeRecord&)>;
using Reader = std::function<qint64(const EncodeRecord&)>;

} // namespace

// These stand outside the unnamed namespace because the macro specialises a Qt template. The
// registration is what lets addColumn and QFETCH carry a std::function in a table row.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Reader)

class TestEncodeRecord : public QObject
{
    Q_OBJECT

private slots:
    void wholeRecordCopies();
    // Qt Test does not run a slot ending in _data as a test. It calls it first to fill the table,
    // then runs the slot of the same name once per row, so the two names must stay in step.
    void fieldOffsets_data();
    void fieldOffsets();
    void fieldWidths();
    void netChoiceLayout();
    void texts();
    void modelTextFillingField();
    void channelKind_data();
    void channelKind();
    void outOfRangeIndexes_data();
    void outOfRangeIndexes();
    void abilityWord_data();
    void abilityWord();

    void compressionNames();
    void qualityItems();
    void resolutionTexts_data();
    void resolutionTexts();
    void resolutionPixels_data();
    void resolutionPixels();
    void everyResolutionCode_data();
    void everyResolutionCode();

    void sizeToText_data();
    void sizeToText();
    void textToSize_data();
    void textToSize();
    void textToSizeOnRecord();
};

// Marks the first and the last byte, then moves the record in and out. A copy that stops short,
// starts late or accepts a wrong length changes one of the two marks.
void TestEncodeRecord::wholeRecordCopies()
{
    EncodeRecord rec;
    QCOMPARE(rec.size(), 58336);
    QByteArray in(58336, '\0');
    // Byte 0 is the low byte of the video standard, so a successful assign makes videoStandard()
    // return 1.
    in[0] = 1;
    in[58335] = 7;
    // One byte too few and a null source are both refused. The standard still reading 0 shows that
    // the refused calls did not take over the first byte.
    QVERIFY(!rec.assign(in.constData(), 58335));
    QVERIFY(!rec.assign(nullptr, 58336));
    QCOMPARE(rec.videoStandard(), 0);
    QVERIFY(rec.assign(in.constData(), in.size()));
    QCOMPARE(rec.videoStandard(), 1);

    QByteArray out(58336, 'x');
    // The length must match exactly in this direction too. The 'x' left at the front shows that
    // the refusal comes before the first byte is written.
    QVERIFY(!rec.copyTo(out.data(), 58337));
    QCOMPARE(out.at(0), 'x');
    QVERIFY(rec.copyTo(out.data(), out.size()));
    QCOMPARE(out, in);

    // The constructor cannot return false, so a wrong length shows in the content: the standard
    // stays 0 although the source begins with 1.
    QCOMPARE(EncodeRecord(in.constData(), 100).videoStandard(), 0);
    // The last byte was 7 after the assign, so reading 0 here proves that clear() reaches the end
    // of the buffer.
    rec.clear();
    QCOMPARE(rec.data()[58335], uint8_t(0));
}

// Each row leaves 0x11223344 at one offset. Its four bytes all differ, so a shifted or
// byte-swapped field cannot pass. Fields narrower than four bytes are written together in one row,
// with 0x44 going to the lowest address.
void TestEncodeRecord::fieldOffsets_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<int>("offset");
    constexpr int M = EncodeRecord::MainStream;
    // Offsets as the device lays the record out.
    QTest::newRow("video standard") << Writer([](EncodeRecord& r) { r.setVideoStandard(0x11223344); }) << 0;
    QTest::newRow("channel count") << Writer([](EncodeRecord& r) { r.setChannelCount(0x11223344); }) << 4;
    QTest::newRow("audio count") << Writer([](EncodeRecord& r) { r.setAudioCount(0x11223344); }) << 8;
    QTest::newRow("device type valid") << Writer([](EncodeRecord& r) { r.setDeviceTypeValid(0x11223344); }) << 12;
    QTest::newRow("device flags") << Writer([](EncodeRecord& r) { r.setDeviceFlags(0x11223344); }) << 564;
    QTest::newRow("limit ch 0") << Writer([](EncodeRecord& r) { r.setChannelLimit(0, 0x11223344); }) << 864;
    // Limits lie 12 bytes apart, so channel 31 is at 864 + 372 = 1236. Testing the first and the
    // last index fixes both the start and the stride.
    QTest::newRow("limit ch 31") << Writer([](EncodeRecord& r) { r.setChannelLimit(31, 0x11223344); }) << 864 + 12 * 31;
    QTest::newRow("local count") << Writer([](EncodeRecord& r) { r.setLocalChannelCount(0x11223344); }) << 1252;
    QTest::newRow("network count") << Writer([](EncodeRecord& r) { r.setNetworkChannelCount(0x11223344); }) << 1256;
    QTest::newRow("main mask") << Writer([](EncodeRecord& r) { r.setMainResolutionMask(0x11223344); }) << 1272;
    QTest::newRow("compression mask") << Writer([](EncodeRecord& r) { r.setCompressionMask(0x11223344); }) << 1276;
    QTest::newRow("stream flags") << Writer([](EncodeRecord& r) { r.setStreamFlags(0x11223344); }) << 1280;
    QTest::newRow("sub mask 5") << Writer([](EncodeRecord& r) { r.setSubResolutionMask(5, 0x11223344); }) << 1284 + 20;
    QTest::newRow("group count") << Writer([](EncodeRecord& r) { r.setGroupCount(0x11223344); }) << 1412;
    // A group takes 12 bytes: a 32-bit capacity, then two 16-bit fields. Group 2 therefore starts
    // at 1416 + 24 = 1440.
    QTest::newRow("group 2 capacity") << Writer([](EncodeRecord& r) { r.setGroupCapacity(2, 0x11223344); }) << 1416 + 24;
    // Two 16-bit fields share the word after the capacity. The channels are the low half (0x3344)
    // and the sharing value the high half (0x1122), which together read as 0x11223344.
    QTest::newRow("group 2 channels+sharing")
        << Writer([](EncodeRecord& r) { r.setGroupChannels(2, 0x3344); r.setGroupSharing(2, 0x1122); }) << 1416 + 24 + 4;
    // These limits are one byte each. Index 4 at 1804 puts index 0 at 1800, and 32 of them end
    // right before the limit switch at 1832.
    QTest::newRow("fps limits 4..7") << Writer([](EncodeRecord& r) {
        r.setFpsLimit(4, 0x44); r.setFpsLimit(5, 0x33); r.setFpsLimit(6, 0x22); r.setFpsLimit(7, 0x11);
    }) << 1804;
    // The switch is a single byte, so the next three are filled by hand to complete the pattern.
    // They have to be written after the setter, as here.
    QTest::newRow("limit switch") << Writer([](EncodeRecord& r) { r.setLimitSwitch(0x44); r.data()[1833] = 0x33;
                                                                   r.data()[1834] = 0x22; r.data()[1835] = 0x11; }) << 1832;
    // Channels are 384 bytes apart and the main stream starts 36 bytes into its channel: 1932 +
    // 768 + 36 = 2736. The four one-byte fields follow each other in the order of these calls.
    QTest::newRow("ch 2 main stream") << Writer([](EncodeRecord& r) {
        r.setStreamOn(2, M, 0x44); r.setRateControl(2, M, 0x33); r.setFrameRate(2, M, 0x22); r.setCompression(2, M, 0x11);
    }) << 1932 + 384 * 2 + 36;
    // The bit rate is 16 bits wide, after the resolution and quality bytes. Its 0x1122 supplies
    // the upper half of the pattern.
    QTest::newRow("ch 2 main res/quality/bitrate") << Writer([](EncodeRecord& r) {
        r.setResolution(2, M, 0x44); r.setQuality(2, M, 0x33); r.setBitRate(2, M, 0x1122);
    }) << 1932 + 384 * 2 + 40;
    // Sub entries start 108 bytes into the channel and are 24 bytes long, so entry 2 of channel 31
    // has its audio byte at 1932 + 11904 + 108 + 48 + 8 = 14000. The three bytes after it are
    // written directly to complete the word.
    QTest::newRow("ch 31 sub entry 2 audio") << Writer([](EncodeRecord& r) {
        r.setAudio(31, 2, 0x44); r.data()[1932 + 384 * 31 + 108 + 48 + 9] = 0x33;
        r.data()[1932 + 384 * 31 + 108 + 48 + 10] = 0x22; r.data()[1932 + 384 * 31 + 108 + 48 + 11] = 0x11;
    }) << 1932 + 384 * 31 + 108 + 48 + 8;
    QTest::newRow("ch 1 sub entry 0 bitrate") << Writer([](EncodeRecord& r) {
        r.setResolution(1, 0, 0x44); r.setQuality(1, 0, 0x33); r.setBitRate(1, 0, 0x1122);
    }) << 1932 + 384 + 108 + 4;
    QTest::newRow("network flag") << Writer([](EncodeRecord& r) { r.setNetworkFlag(0x11223344); }) << 14220;
    // The flags start 12 bytes into the main ability table, four bytes per network index: 14224 +
    // 12 + 3 * 4 = 14248.
    QTest::newRow("main no-choices 3") << Writer([](EncodeRecord& r) { r.setNetNoChoices(true, 3, 0x11223344); }) << 14224 + 12 + 12;
    // The sub table has the same shape as the main one. After 140 bytes come entries of 644 bytes,
    // each a 4-byte count and 32 choices of 20 bytes, so entry 1 starts at 34972 + 140 + 644 =
    // 35756.
    QTest::newRow("sub choice count 1") << Writer([](EncodeRecord& r) { r.setNetChoiceCount(false, 1, 0x11223344); }) << 34972 + 140 + 644;
    // Index 31 is the last lock word, at 55856. The stream blocks begin directly after it at
    // 55860.
    QTest::newRow("main locked 31") << Writer([](EncodeRecord& r) { r.setNetLocked(true, 31, 0x11223344); }) << 55720 + 12 + 124;
    QTest::newRow("main block 0 compression") << Writer([](EncodeRecord& r) { r.setNetCompression(true, 0, 0x11223344); }) << 55860;
    // A network stream block is 32 bytes, so block 1 starts at 55892 and its width follows the
    // 4-byte compression.
    QTest::newRow("main block 1 width") << Writer([](EncodeRecord& r) { r.setNetWidth(true, 1, 0x11223344); }) << 55860 + 32 + 4;
    QTest::newRow("main block 1 height") << Writer([](EncodeRecord& r) { r.setNetHeight(true, 1, 0x11223344); }) << 55860 + 32 + 8;
    QTest::newRow("main block 1 fps") << Writer([](EncodeRecord& r) { r.setNetFrameRate(true, 1, 0x11223344); }) << 55860 + 32 + 12;
    QTest::newRow("sub block 2 quality") << Writer([](EncodeRecord& r) { r.setNetQuality(false, 2, 0x11223344); }) << 57024 + 64 + 20;
    QTest::newRow("sub block 2 rate control") << Writer([](EncodeRecord& r) { r.setNetRateControl(false, 2, 0x11223344); }) << 57024 + 64 + 24;
    QTest::newRow("main block 0 bit rate") << Writer([](EncodeRecord& r) { r.setNetBitRate(true, 0, 0x11223344); }) << 55888;
    QTest::newRow("sub block 0 bit rate") << Writer([](EncodeRecord& r) { r.setNetBitRate(false, 0, 0x11223344); }) << 57052;
    // Ability words are 8 bytes each. The last begins at 58080 + 31 * 8 = 58328 and ends exactly
    // at the record's size, 58336. The value is positive, so the upper half stays 0 and only the
    // low half needs comparing.
    QTest::newRow("ability word 31 low half") << Writer([](EncodeRecord& r) { r.setNetAbilityWord(31, 0x11223344); }) << 58080 + 248;
}

// Applies the row's setters to a fresh record and checks both the value at the offset and the rest
// of the buffer.
void TestEncodeRecord::fieldOffsets()
{
    QFETCH(Writer, write);
    QFETCH(int, offset);
    EncodeRecord rec;
    write(rec);
    QCOMPARE(rawU32(rec, offset), 0x11223344u);
    // Nothing else was touched.
    EncodeRecord expected;
    // Copying just these four bytes into a second fresh record builds the expected state, so one
    // changed byte elsewhere makes the comparison fail.
    std::memcpy(expected.data() + offset, rec.data() + offset, 4);
    QVERIFY(sameBytes(rec, expected));
}

// Uses values that would come back changed if a field were stored too narrow or read with the
// wrong sign: 0xABCD would turn negative as a signed 16-bit number, and 0x80000000 as a signed
// 32-bit one.
void TestEncodeRecord::fieldWidths()
{
    EncodeRecord rec;
    constexpr int M = EncodeRecord::MainStream;
    rec.setBitRate(3, M, 0xABCD);
    rec.setQuality(3, M, 0x7F);
    QCOMPARE(rec.bitRate(3, M), uint16_t(0xABCD));
    QCOMPARE(rec.quality(3, M), uint8_t(0x7F));
    // setGroup fills all three parts of a group in one call; reading them back separately shows
    // that the 0xFFFF does not spill into its neighbours.
    rec.setGroup(1, 0x80000000u, 0xFFFF, 1);
    QCOMPARE(rec.groupCapacity(1), 0x80000000u);
    QCOMPARE(rec.groupChannels(1), uint16_t(0xFFFF));
    QCOMPARE(rec.groupSharing(1), uint16_t(1));
    rec.setNetAbilityWord(0, -2);
    QCOMPARE(rec.netAbilityWord(0), qint64(-2));
    // Word 0 starts at 58080, so 58084 is its upper half. All ones there means the sign of -2 was
    // carried through 64 bits rather than 32.
    QCOMPARE(rawU32(rec, 58084), 0xFFFFFFFFu);
    // Index 31 is the last sub block, and the negative value shows that the field is signed.
    rec.setNetBitRate(false, 31, -7);
    QCOMPARE(rec.netBitRate(false, 31), -7);
}

// Writes one choice through the struct and reads it back as raw words, which pins the order of the
// five 32-bit members inside the 20 bytes as well as their place in the table.
void TestEncodeRecord::netChoiceLayout()
{
    EncodeRecord rec;
    EncodeRecord::NetChoice c;
    c.compression = 4;
    c.width = 1920;
    c.height = 1080;
    c.maxFps = 25;
    c.maxBitRate = 8192;
    rec.setNetChoice(false, 1, 2, c);
    // Adds up to 35800. The 4 skips the entry's count and the 40 skips choices 0 and 1.
    const int at = 34972 + 140 + 644 + 4 + 40;   // sub ability, entry 1, after its count, choice 2
    QCOMPARE(rawU32(rec, at), 4u);
    QCOMPARE(rawU32(rec, at + 4), 1920u);
    QCOMPARE(rawU32(rec, at + 8), 1080u);
    QCOMPARE(rawU32(rec, at + 12), 25u);
    QCOMPARE(rawU32(rec, at + 16), 8192u);
    const EncodeRecord::NetChoice back = rec.netChoice(false, 1, 2);
    QCOMPARE(back.maxBitRate, 8192);
    QCOMPARE(back.width, 1920);
    // The same entry and choice in the main table is still empty, so the main/sub argument does
    // pick separate tables.
    QCOMPARE(rec.netChoice(true, 1, 2).width, 0);
}

// Fixes the offsets of the three texts and how their ends are found. The raw checks read up to the
// first NUL, which works because the bytes after each text in a fresh record are 0.
void TestEncodeRecord::texts()
{
    EncodeRecord rec;
    rec.setDeviceTypeText("KV_TVR_7204");
    rec.setModeText("CHANNEL");
    rec.setModelText("KV_DVR_7208");
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rec.data()) + 20), QByteArray("KV_TVR_7204"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rec.data()) + 52), QByteArray("CHANNEL"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(rec.data()) + 58048), QByteArray("KV_DVR_7208"));
    QCOMPARE(rec.deviceTypeText(), QByteArray("KV_TVR_7204"));
    QCOMPARE(rec.modeText(), QByteArray("CHANNEL"));
    // A text ends at its first NUL even when bytes follow.
    std::memcpy(rec.data() + 52, "CHANNEL\0XYZ", 11);
    QCOMPARE(rec.modeText(), QByteArray("CHANNEL"));
    // The device type field is 32 bytes: a 32-byte text is read up to the mode field only.
    std::memset(rec.data() + 20, 'T', 32);
    // The 32 letters fill bytes 20 to 51 and leave no NUL. Byte 52 is the 'C' of the mode, so a
    // read without a length bound would return "CHANNEL" behind them.
    QCOMPARE(rec.deviceTypeText(), QByteArray(32, 'T'));
}

// The model text at 58048 also has 32 bytes and needs no NUL when full. A read that looked for one
// would carry on into byte 58080 and return the 'X' as a 33rd character.
void TestEncodeRecord::modelTextFillingField()
{
    EncodeRecord rec;
    std::memset(rec.data() + 58048, 'M', 32);
    rec.data()[58080] = 'X';   // first byte of the ability words, right after the field
    QCOMPARE(rec.modelText(), QByteArray(32, 'M'));
}

// A channel is a network one when the flag is set and its number has reached the local count. Its
// index then counts from the first such channel: with 4 local ones, channel 5 has index 1. A local
// channel has index -1.
void TestEncodeRecord::channelKind_data()
{
    QTest::addColumn<int>("networkFlag");
    QTest::addColumn<int>("localCount");
    QTest::addColumn<int>("ch");
    QTest::addColumn<bool>("network");
    QTest::addColumn<int>("index");
    QTest::newRow("flag 1, ch 4 of 4 local") << 1 << 4 << 4 << true << 0;
    QTest::newRow("flag 1, ch 5") << 1 << 4 << 5 << true << 1;
    QTest::newRow("flag 1, ch 3 local") << 1 << 4 << 3 << false << -1;
    QTest::newRow("flag 0, ch 4 local") << 0 << 4 << 4 << false << -1;
    // Without the flag the local count plays no part, so even a number far above it stays local.
    QTest::newRow("flag 0, ch 40 local") << 0 << 4 << 40 << false << -1;
    QTest::newRow("flag -1 counts as set") << -1 << 0 << 0 << true << 0;
    // 36 - 4 = 32 is returned as it is, although the network tables end at index 31. The kind rule
    // does not limit the index; the field accessors reject it, as the out-of-range rows show.
    QTest::newRow("flag 1, index 32") << 1 << 4 << 36 << true << 32;
}

void TestEncodeRecord::channelKind()
{
    QFETCH(int, networkFlag);
    QFETCH(int, localCount);
    QFETCH(int, ch);
    QFETCH(bool, network);
    QFETCH(int, index);
    EncodeRecord rec;
    rec.setNetworkFlag(networkFlag);
    rec.setLocalChannelCount(localCount);
    QCOMPARE(rec.isNetworkChannel(ch), network);
    QCOMPARE(rec.networkIndex(ch), index);
}

// Each row pairs a setter and a getter on the same bad index. Many of these indexes would still
// land inside the record, on another field, so staying within the buffer is not enough: each table
// needs its own bound.
void TestEncodeRecord::outOfRangeIndexes_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<Reader>("read");
    QTest::newRow("limit -1") << Writer([](EncodeRecord& r) { r.setChannelLimit(-1, 5); })
                              << Reader([](const EncodeRecord& r) { return qint64(r.channelLimit(-1)); });
    QTest::newRow("limit 32") << Writer([](EncodeRecord& r) { r.setChannelLimit(32, 5); })
                              << Reader([](const EncodeRecord& r) { return qint64(r.channelLimit(32)); });
    // Without the bound, 1284 + 32 * 4 = 1412 would overwrite the group count.
    QTest::newRow("sub mask 32") << Writer([](EncodeRecord& r) { r.setSubResolutionMask(32, 5); })
                                 << Reader([](const EncodeRecord& r) { return qint64(r.subResolutionMask(32)); });
    // Group 32 would start at 1416 + 384 = 1800, the first fps limit. The reader adds up the three
    // parts so that one row covers all of them.
    QTest::newRow("group 32") << Writer([](EncodeRecord& r) { r.setGroup(32, 5, 5, 5); })
                              << Reader([](const EncodeRecord& r) { return qint64(r.groupCapacity(32) + r.groupChannels(32) + r.groupSharing(32)); });
    QTest::newRow("group -1") << Writer([](EncodeRecord& r) { r.setGroup(-1, 5, 5, 5); })
                              << Reader([](const EncodeRecord& r) { return qint64(r.groupCapacity(-1)); });
    // 1800 + 32 = 1832 is the limit switch, a neighbour with its own meaning.
    QTest::newRow("fps limit 32 (the limit switch)") << Writer([](EncodeRecord& r) { r.setFpsLimit(32, 5); })
                                                     << Reader([](const EncodeRecord& r) { return qint64(r.fpsLimit(32)); });
    QTest::newRow("fps limit 255") << Writer([](EncodeRecord& r) { r.setFpsLimit(255, 5); })
                                   << Reader([](const EncodeRecord& r) { return qint64(r.fpsLimit(255)); });
    QTest::newRow("stream ch 32") << Writer([](EncodeRecord& r) { r.setResolution(32, EncodeRecord::MainStream, 5); })
                                  << Reader([](const EncodeRecord& r) { return qint64(r.resolution(32, EncodeRecord::MainStream)); });
    QTest::newRow("stream ch -1") << Writer([](EncodeRecord& r) { r.setBitRate(-1, 0, 5); })
                                  << Reader([](const EncodeRecord& r) { return qint64(r.bitRate(-1, 0)); });
    // Sub entries are 0 to 2. Entry 3 would start 180 bytes into the channel, still within its
    // 384, so checking the channel number alone would let it through.
    QTest::newRow("sub entry 3") << Writer([](EncodeRecord& r) { r.setFrameRate(0, 3, 5); })
                                 << Reader([](const EncodeRecord& r) { return qint64(r.frameRate(0, 3)); });
    QTest::newRow("sub entry -2") << Writer([](EncodeRecord& r) { r.setStreamOn(0, -2, 5); })
                                  << Reader([](const EncodeRecord& r) { return qint64(r.streamOn(0, -2)); });
    // 14224 + 140 + 32 * 644 = 34972, the very start of the sub ability table.
    QTest::newRow("net index 32 choice count") << Writer([](EncodeRecord& r) { r.setNetChoiceCount(true, 32, 5); })
                                               << Reader([](const EncodeRecord& r) { return qint64(r.netChoiceCount(true, 32)); });
    // Entry 31 is valid and only the choice is too high. It would begin at 55720, where the table
    // with the lock words starts.
    QTest::newRow("net choice 32") << Writer([](EncodeRecord& r) { EncodeRecord::NetChoice c; c.width = 5; r.setNetChoice(false, 31, 32, c); })
                                   << Reader([](const EncodeRecord& r) { return qint64(r.netChoice(false, 31, 32).width); });
    // Choice -1 would begin 20 bytes before the first choice, and its width would fall on the
    // no-choices flag of network index 29.
    QTest::newRow("net choice -1") << Writer([](EncodeRecord& r) { EncodeRecord::NetChoice c; c.width = 5; r.setNetChoice(true, 0, -1, c); })
                                   << Reader([](const EncodeRecord& r) { return qint64(r.netChoice(true, 0, -1).width); });
    QTest::newRow("net no-choices 32") << Writer([](EncodeRecord& r) { r.setNetNoChoices(false, 32, 5); })
                                       << Reader([](const EncodeRecord& r) { return qint64(r.netNoChoices(false, 32)); });
    QTest::newRow("net locked -1") << Writer([](EncodeRecord& r) { r.setNetLocked(true, -1, 5); })
                                   << Reader([](const EncodeRecord& r) { return qint64(r.netLocked(true, -1)); });
    // Block 32 would start at 58048, the model text, and its bit rate would overwrite the last
    // four bytes of that text.
    QTest::newRow("net block 32") << Writer([](EncodeRecord& r) { r.setNetBitRate(false, 32, 5); })
                                  << Reader([](const EncodeRecord& r) { return qint64(r.netBitRate(false, 32)); });
    // Word 32 would lie at 58336, just past the buffer. The usable check is added to the sum
    // because it takes an index too and must answer false, which counts as 0.
    QTest::newRow("ability word 32") << Writer([](EncodeRecord& r) { r.setNetAbilityWord(32, 5); })
                                     << Reader([](const EncodeRecord& r) { return qint64(r.netAbilityWord(32)) + r.isNetChannelUsable(32); });
}

// Runs the bad write and the bad read on a record whose bytes are all 0xFF, so a result of 0 can
// only come from the bound and not from the stored data.
void TestEncodeRecord::outOfRangeIndexes()
{
    QFETCH(Writer, write);
    QFETCH(Reader, read);
    // A record full of 0xFF shows any read that strays onto a neighbouring field.
    QByteArray ones(EncodeRecord::Size, char(0xFF));
    EncodeRecord rec(ones.constData(), ones.size());
    // Taken before the write. The comparison means something only because the copy holds bytes of
    // its own.
    const EncodeRecord before = rec;
    write(rec);
    QVERIFY(sameBytes(rec, before));
    QCOMPARE(read(rec), qint64(0));
}

// A word is usable when it is exactly -1, or when it is not negative and has both 0x10 and 0x10000
// set, which together make 0x10010. One of the two bits is not enough.
void TestEncodeRecord::abilityWord_data()
{
    QTest::addColumn<qint64>("word");
    QTest::addColumn<bool>("usable");
    QTest::newRow("-1") << qint64(-1) << true;
    QTest::newRow("0x10010") << qint64(0x10010) << true;
    QTest::newRow("0x10 only") << qint64(0x10) << false;
    QTest::newRow("0x10000 only") << qint64(0x10000) << false;
    QTest::newRow("0") << qint64(0) << false;
    // In two's complement -2 has all bits set but the lowest, so testing the bits alone would
    // accept it. The range has to be checked as well.
    QTest::newRow("-2 has both bits but is below -1") << qint64(-2) << false;
    // Other bits do not matter while the word stays positive as a 64-bit number.
    QTest::newRow("high bits set") << qint64(0x7FFF000000010010LL) << true;
}

void TestEncodeRecord::abilityWord()
{
    QFETCH(qint64, word);
    QFETCH(bool, usable);
    QCOMPARE(EncodeRecord::isUsableAbilityWord(word), usable);
    EncodeRecord rec;
    rec.setNetAbilityWord(7, word);
    QCOMPARE(rec.isNetChannelUsable(7), usable);
    // Channel 6 still holds 0, so the answer depends on the channel's own word.
    QVERIFY(!rec.isNetChannelUsable(6));
}

// Local and network channels number their compressions differently: H264 is 7 locally and 0 on the
// network, H265 is 11 and 4. A code must be looked up in the table of its own kind.
void TestEncodeRecord::compressionNames()
{
    const QStringList local = {"DIVX_MPEG4", "MS_MPEG4", "MPEG2", "MPEG1", "H263", "MJPG", "FCC_MPEG4", "H264"};
    for (int code = 0; code < local.size(); ++code) QCOMPARE(EncodeTables::LocalCompressionName(code), local.at(code));
    QCOMPARE(EncodeTables::LocalCompressionName(0), QStringLiteral("DIVX_MPEG4"));
    QCOMPARE(EncodeTables::LocalCompressionName(5), QStringLiteral("MJPG"));
    QCOMPARE(EncodeTables::LocalCompressionName(6), QStringLiteral("FCC_MPEG4"));
    QCOMPARE(EncodeTables::LocalCompressionName(7), QStringLiteral("H264"));
    // 11 stands apart from the run 0 to 7. The codes 8 to 10 between them have no name, so the
    // names cannot be treated as one unbroken list.
    QCOMPARE(EncodeTables::LocalCompressionName(11), QStringLiteral("H265"));
    // A local code without a name gives an empty text. The message prints the code, since the loop
    // would otherwise not tell which one failed.
    for (int code : {-1, 8, 9, 10, 12, 31}) QVERIFY2(EncodeTables::LocalCompressionName(code).isEmpty(), qPrintable(QString::number(code)));

    const QStringList net = {"H264", "JPEG", "MPEG4", "MJEPG", "H265"};
    for (int code = 0; code < net.size(); ++code) QCOMPARE(EncodeTables::NetCompressionName(code), net.at(code));
    // Unknown network codes give this text instead of an empty one, with exactly this
    // capitalisation.
    QCOMPARE(EncodeTables::NetCompressionName(5), QStringLiteral("UnKnown Type"));
    QCOMPARE(EncodeTables::NetCompressionName(-1), QStringLiteral("UnKnown Type"));
}

// Item data is the position plus one, so "Worst" at position 0 carries 1 and "Best" at position 5
// carries 6. Network quality runs the other way and goes through its own conversion.
void TestEncodeRecord::qualityItems()
{
    const QStringList texts = {"Worst", "Worse", "Bad", "Normal", "Better", "Best"};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(EncodeTables::QualityText(i), texts.at(i));
        QCOMPARE(EncodeTables::QualityData(i), i + 1);
    }
    // Past the last item the source text is a null pointer, so a caller has to test it before use;
    // QualityText gives an empty string for a bad index.
    QVERIFY(EncodeTables::QualitySourceText(6) == nullptr);
    QVERIFY(EncodeTables::QualityText(-1).isEmpty());
    // Network quality 0 is the best picture, shown as the last item.
    QCOMPARE(EncodeTables::QualityText(EncodeTables::NetQualityIndex(0)), QStringLiteral("Best"));
    QCOMPARE(EncodeTables::QualityText(EncodeTables::NetQualityIndex(5)), QStringLiteral("Worst"));
    // Converting to a position and back must return the same quality, otherwise saving an
    // unchanged box would alter the stored value.
    QCOMPARE(EncodeTables::NetQualityFromIndex(EncodeTables::NetQualityIndex(2)), 2);
}

// The text depends on the code, the video standard and which box it is for. Standard 0 selects the
// 25-frame sizes and the other values tried, 1 and 7, the 30-frame ones; VGA reads the same in
// both.
void TestEncodeRecord::resolutionTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("subBox");
    QTest::addColumn<QString>("text");
    QTest::newRow("D1 25") << 0 << 0 << false << "D1(704*576)";
    QTest::newRow("D1 30") << 0 << 1 << false << "D1(704*480)";
    QTest::newRow("D1 other standard uses 30-frame names") << 0 << 7 << false << "D1(704*480)";
    QTest::newRow("HD1 30") << 1 << 1 << false << "HD1(704*240)";
    QTest::newRow("BCIF 25") << 2 << 0 << false << "BCIF(352*576)";
    QTest::newRow("CIF 30") << 3 << 1 << false << "CIF(352*240)";
    QTest::newRow("QCIF 25") << 4 << 0 << false << "QCIF(176*144)";
    QTest::newRow("QCIF 30") << 4 << 1 << false << "QCIF(176*120)";
    QTest::newRow("VGA both") << 5 << 1 << false << "VGA(640*480)";
    QTest::newRow("WUXGA") << 15 << 0 << false << "WUXGA(1900*1200)";
    QTest::newRow("720p") << 17 << 1 << false << "720p(1280*720)";
    QTest::newRow("1080p") << 18 << 0 << true << "1080p(1920*1080)";
    QTest::newRow("WD1 25") << 20 << 0 << false << "WD1(960*576)";
    QTest::newRow("WD1 30") << 20 << 1 << false << "WD1(960*480)";
    QTest::newRow("21 main") << 21 << 0 << false << "1280*1024";
    // For code 21 the sub box has a name where the main box shows only the numbers, so the two
    // boxes' texts are not interchangeable.
    QTest::newRow("21 sub") << 21 << 1 << true << "1024p(1280*1024)";
    QTest::newRow("22 main") << 22 << 0 << false << "1872*1408";
    // The literal is split after \x97 because a hex escape takes in all hex digits that follow it,
    // and the 1408 would become part of it. The two bytes are the UTF-8 multiplication sign, hence
    // fromUtf8.
    QTest::newRow("22 sub") << 22 << 0 << true << QString::fromUtf8("1872\xC3\x97" "1408");
    QTest::newRow("29") << 29 << 0 << false << "5M(2560*1920)";
    QTest::newRow("31") << 31 << 1 << true << "4M(2560*1600)";
    QTest::newRow("32 has none") << 32 << 0 << false << QString();
    QTest::newRow("-1 has none") << -1 << 0 << true << QString();
}

void TestEncodeRecord::resolutionTexts()
{
    QFETCH(int, code);
    QFETCH(int, standard);
    QFETCH(bool, subBox);
    QFETCH(QString, text);
    QCOMPARE(EncodeTables::ResolutionText(code, standard, subBox), text);
}

// Most counts are width times height, such as 704 * 576 = 405504, but some codes do not follow
// their text, so the count must come from the table and not from the displayed size.
void TestEncodeRecord::resolutionPixels_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("channelMode");
    QTest::addColumn<uint>("pixels");
    QTest::newRow("D1 std 0") << 0 << 0 << false << 405504u;
    // In channel mode D1 under standard 0 is counted as 704 * 480 = 337920, the same as under
    // standard 1.
    QTest::newRow("D1 std 0 channel mode") << 0 << 0 << true << 337920u;
    QTest::newRow("D1 std 1") << 0 << 1 << false << 337920u;
    QTest::newRow("D1 std 1 channel mode") << 0 << 1 << true << 337920u;
    QTest::newRow("HD1 std 0") << 1 << 0 << false << 202752u;
    QTest::newRow("BCIF std 1") << 2 << 1 << false << 168960u;
    QTest::newRow("CIF std 0 channel mode unchanged") << 3 << 0 << true << 101376u;
    QTest::newRow("CIF std 1") << 3 << 1 << false << 84480u;
    QTest::newRow("QCIF std 0") << 4 << 0 << false << 25344u;
    QTest::newRow("QCIF std 2") << 4 << 2 << false << 21120u;
    QTest::newRow("SVGA") << 9 << 0 << false << 473600u;
    QTest::newRow("SXGA") << 12 << 1 << false << 1310720u;
    QTest::newRow("code 21 as SXGA") << 21 << 0 << false << 1310720u;
    QTest::newRow("WUXGA") << 15 << 0 << false << 2280000u;
    QTest::newRow("LTF") << 16 << 0 << false << 46080u;
    QTest::newRow("720p") << 17 << 0 << false << 921600u;
    QTest::newRow("1080p") << 18 << 1 << true << 2073600u;
    QTest::newRow("960p") << 19 << 0 << false << 1228800u;
    QTest::newRow("WD1 std 0") << 20 << 0 << false << 552960u;
    // WD1 follows the same rule as D1: 960 * 480 = 460800 instead of 960 * 576 = 552960. The CIF
    // row shows that smaller sizes keep their count.
    QTest::newRow("WD1 std 0 channel mode") << 20 << 0 << true << 460800u;
    QTest::newRow("WD1 std 1") << 20 << 1 << false << 460800u;
    // Code 22 is shown as 1872*1408, yet it counts as 1036800 and not as that product.
    QTest::newRow("code 22") << 22 << 0 << false << 1036800u;
    // From code 23 on the count is 1, although the codes up to 31 have a text with a size. Code
    // 200 gets the same 1, so the result does not tell an unknown code from a known one.
    QTest::newRow("code 23") << 23 << 0 << false << 1u;
    QTest::newRow("code 31") << 31 << 1 << false << 1u;
    QTest::newRow("code 200") << 200 << 0 << false << 1u;
}

void TestEncodeRecord::resolutionPixels()
{
    QFETCH(int, code);
    QFETCH(int, standard);
    QFETCH(bool, channelMode);
    QFETCH(uint, pixels);
    // QCOMPARE needs both sides to have the same type, hence the cast to the column's uint.
    QCOMPARE(uint(EncodeTables::ResolutionPixels(code, standard, channelMode)), pixels);
}

// A name is given only when width and height both match a known pair; other sizes become
// "width*height". These names are separate from the resolution codes: HD1 is 352 by 576 here but
// 704*288 in the code table.
void TestEncodeRecord::sizeToText_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("text");
    QTest::newRow("QCIF") << 176 << 144 << "QCIF";
    QTest::newRow("CIF") << 352 << 288 << "CIF";
    QTest::newRow("HD1") << 352 << 576 << "HD1";
    QTest::newRow("D1") << 704 << 576 << "D1";
    QTest::newRow("720p") << 1280 << 720 << "720p";
    QTest::newRow("1080p") << 1920 << 1080 << "1080p";
    QTest::newRow("3M") << 2048 << 1536 << "3M";
    QTest::newRow("5M") << 2592 << 1944 << "5M";
    QTest::newRow("8M") << 4096 << 2160 << "8M";
    QTest::newRow("12M") << 4000 << 3000 << "12M";
    QTest::newRow("704*480") << 704 << 480 << "704*480";
    QTest::newRow("swapped D1") << 576 << 704 << "576*704";
    // Zero and negative sizes are not refused; they are written out like other unnamed ones.
    QTest::newRow("zero") << 0 << 0 << "0*0";
    QTest::newRow("negative") << -1 << 5 << "-1*5";
}

void TestEncodeRecord::sizeToText()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, text);
    QCOMPARE(NetSizes::SizeToText(width, height), text);
}

// Tries a known name first, then splits the text at its first star. The return value says whether
// the size was set, not whether the numbers made sense: "abc*def" returns true and gives 0 by 0.
void TestEncodeRecord::textToSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Start values are 11 x 22.
    QTest::newRow("704*480") << "704*480" << true << 704 << 480;
    QTest::newRow("D1") << "D1" << true << 704 << 576;
    QTest::newRow("12M") << "12M" << true << 4000 << 3000;
    QTest::newRow("QCIF") << "QCIF" << true << 176 << 144;
    QTest::newRow("lower-case name is no name") << "d1" << false << 11 << 22;
    QTest::newRow("no star") << "704x480" << false << 11 << 22;
    QTest::newRow("empty") << "" << false << 11 << 22;
    QTest::newRow("not numbers") << "abc*def" << true << 0 << 0;
    // Only the first star splits, so the height is read from "2*3", which is not a number and
    // becomes 0.
    QTest::newRow("first star splits") << "1*2*3" << true << 1 << 0;
    QTest::newRow("star only") << "*" << true << 0 << 0;
}

void TestEncodeRecord::textToSize()
{
    QFETCH(QString, text);
    QFETCH(bool, changed);
    QFETCH(int, width);
    QFETCH(int, height);
    // Distinct non-zero start values tell an untouched size from one set to 0, and width from
    // height.
    int w = 11, h = 22;
    QCOMPARE(NetSizes::TextToSize(text, w, h), changed);
    QCOMPARE(w, width);
    QCOMPARE(h, height);
}

// The record form writes the size straight into one network block. The frame rate next to it and
// the block of the other stream must keep their values.
void TestEncodeRecord::textToSizeOnRecord()
{
    EncodeRecord rec;
    rec.setNetWidth(false, 3, 11);
    rec.setNetHeight(false, 3, 22);
    rec.setNetFrameRate(false, 3, 25);
    QVERIFY(NetSizes::TextToSize("D1", rec, false, 3));
    QCOMPARE(rec.netWidth(false, 3), 704);
    QCOMPARE(rec.netHeight(false, 3), 576);
    QCOMPARE(rec.netFrameRate(false, 3), 25);
    QCOMPARE(rec.netWidth(true, 3), 0);
    // "none" is no name and has no star, so the 704 set by the call before stays.
    QVERIFY(!NetSizes::TextToSize("none", rec, false, 3));
    QCOMPARE(rec.netWidth(false, 3), 704);
    const EncodeRecord before = rec;
    // Index 32 has no block. The result is not checked here, only that no byte changed; without
    // the bound the write would fall in the table that precedes the sub blocks.
    NetSizes::TextToSize("704*480", rec, true, 32);
    QVERIFY(sameBytes(rec, before));
}

// The tested code needs no windows, so the test runs on a core application and works without a
// display.
QTEST_GUILESS_MAIN(TestEncodeRecord)
#include "tst_encoderecord.moc"

// The whole table, code by code, as the recorder documents it: texts for both standards,
// the sub box's variants, and the pixel counts used in the capacity arithmetic.
void TestEncodeRecord::everyResolutionCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text25");
    QTest::addColumn<QString>("text30");
    QTest::addColumn<QString>("subText");
    QTest::addColumn<uint>("pixels25");
    QTest::addColumn<uint>("pixels25Channel");
    QTest::addColumn<uint>("pixels30");
    struct Row { const char* t25; const char* t30; const char* sub; uint p25; uint p25ch; uint p30; };
    // The position in the array is the resolution code, so rows must not be moved or left out. A
    // null 30-frame text means the same text as for 25 frames, and a null sub text means the
    // 25-frame main text.
    const Row rows[32] = {
        {"D1(704*576)", "D1(704*480)", nullptr, 405504, 337920, 337920},
        {"HD1(704*288)", "HD1(704*240)", nullptr, 202752, 202752, 168960},
        {"BCIF(352*576)", "BCIF(352*480)", nullptr, 202752, 202752, 168960},
        {"CIF(352*288)", "CIF(352*240)", nullptr, 101376, 101376, 84480},
        {"QCIF(176*144)", "QCIF(176*120)", nullptr, 25344, 25344, 21120},
        {"VGA(640*480)", nullptr, nullptr, 307200, 307200, 307200},
        {"QVGA(320*240)", nullptr, nullptr, 76800, 76800, 76800},
        {"SVCD(480*480)", nullptr, nullptr, 230400, 230400, 230400},
        {"QQVGA(160*128)", nullptr, nullptr, 20480, 20480, 20480},
        {"SVGA(800*592)", nullptr, nullptr, 473600, 473600, 473600},
        {"XVGA(1024*768)", nullptr, nullptr, 786432, 786432, 786432},
        {"WXGA(1280*800)", nullptr, nullptr, 1024000, 1024000, 1024000},
        {"SXGA(1280*1024)", nullptr, nullptr, 1310720, 1310720, 1310720},
        {"WSXGA(1600*1024)", nullptr, nullptr, 1638400, 1638400, 1638400},
        {"UXGA(1600*1200)", nullptr, nullptr, 1920000, 1920000, 1920000},
        {"WUXGA(1900*1200)", nullptr, nullptr, 2280000, 2280000, 2280000},
        {"LTF(240*192)", nullptr, nullptr, 46080, 46080, 46080},
        {"720p(1280*720)", nullptr, nullptr, 921600, 921600, 921600},
        {"1080p(1920*1080)", nullptr, nullptr, 2073600, 2073600, 2073600},
        {"960p(1280*960)", nullptr, nullptr, 1228800, 1228800, 1228800},
        {"WD1(960*576)", "WD1(960*480)", nullptr, 552960, 460800, 460800},
        {"1280*1024", nullptr, "1024p(1280*1024)", 1310720, 1310720, 1310720},
        {"1872*1408", nullptr, "1872\xC3\x97" "1408", 1036800, 1036800, 1036800},
        {"3744*1408", nullptr, nullptr, 1, 1, 1},
        {"2048*1536", nullptr, nullptr, 1, 1, 1},
        {"2432*2050", nullptr, nullptr, 1, 1, 1},
        {"1216*1024", nullptr, nullptr, 1, 1, 1},
        {"1408*1024", nullptr, nullptr, 1, 1, 1},
        {"3296*2472", nullptr, nullptr, 1, 1, 1},
        {"5M(2560*1920)", nullptr, nullptr, 1, 1, 1},
        {"960*720", nullptr, nullptr, 1, 1, 1},
        {"4M(2560*1600)", nullptr, nullptr, 1, 1, 1},
    };
    for (int code = 0; code < 32; ++code) {
        const Row& r = rows[code];
        const QString t25 = QString::fromUtf8(r.t25);
        const QString t30 = r.t30 ? QString::fromUtf8(r.t30) : t25;
        // Replaces the null texts by their fallback before adding the row, so the test itself
        // compares plain strings. The code goes into the row name to identify a failure.
        QTest::addRow("code %d", code) << code << t25 << t30 << (r.sub ? QString::fromUtf8(r.sub) : t25)
                                       << r.p25 << r.p25ch << r.p30;
    }
}

// Checks each code under standards 0 and 1, for both boxes and with channel mode on and off.
void TestEncodeRecord::everyResolutionCode()
{
    QFETCH(int, code);
    QFETCH(QString, text25);
    QFETCH(QString, text30);
    QFETCH(QString, subText);
    QFETCH(uint, pixels25);
    QFETCH(uint, pixels25Channel);
    QFETCH(uint, pixels30);
    QCOMPARE(EncodeTables::ResolutionText(code, 0, false), text25);
    QCOMPARE(EncodeTables::ResolutionText(code, 1, false), text30);
    // The sub box differs only for 21 and 22, and otherwise follows the standard.
    QCOMPARE(EncodeTables::ResolutionText(code, 0, true), subText);
    // Codes 21 and 22 are left out because text30 holds the main box's text, which for them
    // differs from the sub box's: "1280*1024" against "1024p(1280*1024)".
    if (code != 21 && code != 22)
        QCOMPARE(EncodeTables::ResolutionText(code, 1, true), text30);
    QCOMPARE(uint(EncodeTables::ResolutionPixels(code, 0, false)), pixels25);
    QCOMPARE(uint(EncodeTables::ResolutionPixels(code, 0, true)), pixels25Channel);
    QCOMPARE(uint(EncodeTables::ResolutionPixels(code, 1, false)), pixels30);
    // Compared with the same column as the line before, since channel mode changes nothing under
    // standard 1. It lowers the count only under standard 0, for codes 0 and 20.
    QCOMPARE(uint(EncodeTables::ResolutionPixels(code, 1, true)), pixels30);
}
