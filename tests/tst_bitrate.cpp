// Bit-rate ranges, rounding and the bit-rate box lists of local and network streams.
#include "records/BitRate.h"
#include "records/CustomRateCheck.h"
#include "records/EncodeRecord.h"

#include <QtTest>
#include <cstring>

namespace {

// Keeps only the numbers behind the entries, in box order, so a whole box can be compared in one
// go. The texts and the selected index are dropped here and need checks of their own.
QList<int> dataOf(const ChoiceList& list)
{
    QList<int> out;
    for (const ChoiceList::Item& item : list.items) out << item.data;
    return out;
}

// Builds the expected box contents from a copy of the ladder held in the test, so a changed value
// in BitRate shows up as a failure. Both ends are inclusive: ladderBetween(384, 2048) gives the
// eleven rates from 384 to 2048, and limits that enclose no rate give an empty list.
QList<int> ladderBetween(int low, int high)
{
    const QList<int> ladder = {32,   48,   60,   96,   128,  160,  192,  224,  256,  320,  384,  448,  512,  640,
                               768,  896,  1024, 1280, 1536, 1792, 2048, 3072, 4096, 5120, 6144, 7168, 8192, 12288};
    QList<int> out;
    for (int v : ladder)
        if (v >= low && v <= high) out << v;
    return out;
}

// One local channel with the given main and sub streams, video standard 0.
EncodeRecord localRecord(int res, int fps, int bitRate, int subRes, int subFps, int subBitRate)
{
    EncodeRecord rec;
    rec.setChannelCount(1);
    rec.setLocalChannelCount(1);
    rec.setResolution(0, EncodeRecord::MainStream, uint8_t(res));
    rec.setFrameRate(0, EncodeRecord::MainStream, uint8_t(fps));
    rec.setBitRate(0, EncodeRecord::MainStream, uint16_t(bitRate));
    // Stream number 0 is the sub stream. The casts narrow to the width the setters take, so a rate
    // passed in must stay within 65535 to arrive unchanged.
    rec.setResolution(0, 0, uint8_t(subRes));
    rec.setFrameRate(0, 0, uint8_t(subFps));
    rec.setBitRate(0, 0, uint16_t(subBitRate));
    return rec;
}

// Puts a record into per-channel mode, which selects the other set of ranges: for 1080p at 25
// frames, 1024..8192 becomes 2048..12288. The stream settings already in the record are left as
// they are.
void makeChannelMode(EncodeRecord& rec)
{
    rec.setDeviceTypeValid(1);
    rec.setModeText("CHANNEL");
    rec.setDeviceFlags(0x200);
}

} // namespace

// Table-driven checks of BitRate and CustomRateCheck on records built in memory, with no recorder
// involved. Qt Test runs the slot whose name ends in _data first and then calls its test once for
// each row, so the column names and types in a table must match the QFETCH lines of its test.
class TestBitRate : public QObject
{
    Q_OBJECT

private slots:
    void ladder();
    void roundBitRate_data();
    void roundBitRate();
    void workedRanges_data();
    void workedRanges();
    void channelModeRanges_data();
    void channelModeRanges();
    void qualityClamp_data();
    void qualityClamp();
    void rangeFromRecordFollowsMode();
    void showBitRate_data();
    void showBitRate();
    void showBitRateLeavesRecordAlone();
    void showBitRateIgnoresOtherChannels();
    void netBitRate_data();
    void netBitRate();
    void customRanges_data();
    void customRanges();
    void customRangesWithoutALimit();
    void customRateCheck_data();
    void customRateCheck();
};

// Pins the full ladder: 28 rates in ascending order, then "Custom" with data 0. Code that looks a
// selection up by its data therefore reads 0 as "Custom", not as a rate.
void TestBitRate::ladder()
{
    const ChoiceList list = BitRate::Ladder();
    QCOMPARE(list.count(), 29);
    // The upper limit 1 << 30 lies far above 12288, so nothing is filtered out and the whole
    // ladder is compared.
    QCOMPARE(dataOf(list).mid(0, 28), ladderBetween(0, 1 << 30));
    for (int i = 0; i < 28; ++i) QCOMPARE(list.textAt(i), QString::number(list.dataAt(i)));
    QCOMPARE(list.textAt(28), QStringLiteral("Custom"));
    QCOMPARE(list.dataAt(28), 0);
    QCOMPARE(BitRate::LadderValue(0), 32);
    QCOMPARE(BitRate::LadderValue(27), 12288);
    // Index 28 is the "Custom" entry and -1 is what an empty selection commonly gives; both must
    // yield 0 instead of reading past the table.
    QCOMPARE(BitRate::LadderValue(28), 0);
    QCOMPARE(BitRate::LadderValue(-1), 0);
}

// The rows fit a step of a quarter of the highest power of two not above the value, with
// remainders of half a step or more going up. For 1151 the step is 1024 / 4 = 256 and the
// remainder 127 is below 128, so it falls to 1024; 1152 has remainder 128 and rises to 1280.
void TestBitRate::roundBitRate_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<uint>("expected");
    // Values below 4 have no quarter step to round to and come back unchanged.
    QTest::newRow("0 unrounded") << 0u << 0u;
    QTest::newRow("3 unrounded") << 3u << 3u;
    // Step 1 has a half of 0, so every remainder rounds up by one step.
    QTest::newRow("4 step 1") << 4u << 5u;
    QTest::newRow("7 step 1") << 7u << 8u;
    QTest::newRow("8 step 2 exact") << 8u << 8u;
    QTest::newRow("9 step 2 half") << 9u << 10u;
    QTest::newRow("17 below half") << 17u << 16u;
    QTest::newRow("18 at half") << 18u << 20u;
    // Rounding up may cross into the next power of two: 1023 has step 128 and remainder 127 above
    // 896, so it becomes 1024.
    QTest::newRow("1023 up to 1024") << 1023u << 1024u;
    QTest::newRow("1151 just below half") << 1151u << 1024u;
    QTest::newRow("1152 at half") << 1152u << 1280u;
    QTest::newRow("2240 down") << 2240u << 2048u;
    // The top bit alone is already a multiple of its step. The row guards the unsigned arithmetic,
    // since the value does not fit a signed 32-bit integer.
    QTest::newRow("0x80000000 exact") << 0x80000000u << 0x80000000u;
}

void TestBitRate::roundBitRate()
{
    QFETCH(uint, value);
    QFETCH(uint, expected);
    // QCOMPARE wants the same type on both sides, hence the cast.
    QCOMPARE(uint(BitRate::RoundBitRate(value)), expected);
}

// The limits are rounded numbers but need not be ladder rates: 2560, 10240 and 28 are not in the
// ladder. A box for D1 at 30 frames would thus end at 2048, the last ladder rate inside 448..2560.
void TestBitRate::workedRanges_data()
{
    QTest::addColumn<int>("res");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("D1 25") << 0 << 25 << 384 << 2048;
    QTest::newRow("D1 30") << 0 << 30 << 448 << 2560;
    QTest::newRow("CIF 25") << 3 << 25 << 192 << 1024;
    QTest::newRow("QCIF 25") << 4 << 25 << 48 << 256;
    QTest::newRow("720p 25") << 17 << 25 << 1792 << 10240;
    QTest::newRow("1080p 1") << 18 << 1 << 1024 << 8192;
    QTest::newRow("1080p 25") << 18 << 25 << 1024 << 8192;
    QTest::newRow("WD1 7") << 20 << 7 << 512 << 3072;
    QTest::newRow("WD1 25") << 20 << 25 << 512 << 3072;
    QTest::newRow("CIF 1") << 3 << 1 << 28 << 160;
    // Without frames there is no range at all, and 0..0 is the mark of that. The box then offers
    // only "Custom", and LocalCustomRange falls back to the whole field.
    QTest::newRow("fps 0") << 0 << 0 << 0 << 0;
}

void TestBitRate::workedRanges()
{
    QFETCH(int, res);
    QFETCH(int, fps);
    QFETCH(int, low);
    QFETCH(int, high);
    // The third argument is the quality figure, here twice the frame rate: 50 at 25 frames, 2 at 1
    // frame. The last two select video standard 0 and the ordinary, not per-channel, calculation.
    const BitRate::Range r = BitRate::CalcBitRateRange(res, fps, 2 * fps, 0, false);
    QCOMPARE(r.low, low);
    QCOMPARE(r.high, high);
}

void TestBitRate::channelModeRanges_data()
{
    QTest::addColumn<int>("res");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // Video standard 0, 25 frames, per-channel mode (D1 and WD1 count their 480-line pixels).
    QTest::newRow("D1") << 0 << 320 << 1792;
    QTest::newRow("1080p") << 18 << 2048 << 12288;
    QTest::newRow("720p") << 17 << 1280 << 7168;
    QTest::newRow("CIF") << 3 << 640 << 1024;
    QTest::newRow("QCIF") << 4 << 640 << 896;
    QTest::newRow("WD1") << 20 << 896 << 1792;
}

// Uses the same 25 frames and quality 50 as the 25-frame rows of workedRanges, so only the mode
// flag accounts for the difference. The change goes both ways: 720p drops from 1792..10240 to
// 1280..7168, while QCIF climbs from 48..256 to 640..896.
void TestBitRate::channelModeRanges()
{
    QFETCH(int, res);
    QFETCH(int, low);
    QFETCH(int, high);
    const BitRate::Range r = BitRate::CalcBitRateRange(res, 25, 50, 0, true);
    QCOMPARE(r.low, low);
    QCOMPARE(r.high, high);
}

// Too low a figure is raised to 1, but one above 149 is replaced by 50, not cut to 149. That is
// why the upper limit goes from 40 at 149 back up to 48 at 150.
void TestBitRate::qualityClamp_data()
{
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // CIF at 1 frame.
    QTest::newRow("q 0 becomes 1") << 0 << 48 << 256;
    QTest::newRow("q -3 becomes 1") << -3 << 48 << 256;
    QTest::newRow("q 1") << 1 << 48 << 256;
    QTest::newRow("q 149 kept") << 149 << 8 << 40;
    QTest::newRow("q 150 becomes 50") << 150 << 8 << 48;
    QTest::newRow("q 300 becomes 50") << 300 << 8 << 48;
}

void TestBitRate::qualityClamp()
{
    QFETCH(int, q);
    QFETCH(int, low);
    QFETCH(int, high);
    const BitRate::Range r = BitRate::CalcBitRateRange(3, 1, q, 0, false);
    QCOMPARE(r.low, low);
    QCOMPARE(r.high, high);
}

// This overload takes neither video standard nor mode as arguments, so they have to come from the
// record. The same call is made before and after the switch, and the expected limits are those of
// the 1080p rows at 25 frames in the two range tables.
void TestBitRate::rangeFromRecordFollowsMode()
{
    EncodeRecord rec;
    BitRate::Range r = BitRate::CalcBitRateRange(rec, 18, 25, 50);
    QCOMPARE(r.low, 1024);
    QCOMPARE(r.high, 8192);
    makeChannelMode(rec);
    r = BitRate::CalcBitRateRange(rec, 18, 25, 50);
    QCOMPARE(r.low, 2048);
    QCOMPARE(r.high, 12288);
}

void TestBitRate::showBitRate_data()
{
    QTest::addColumn<bool>("channelMode");
    QTest::addColumn<bool>("main");
    QTest::addColumn<int>("res");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("ladder");
    // The marker has to be -1 because "Custom" itself carries data 0, which is also a rate a
    // record can store.
    QTest::addColumn<int>("selectedData");   // -1: "Custom"

    QTest::newRow("D1 25 stored 1000 -> Custom") << false << true << 0 << 25 << 1000 << ladderBetween(384, 2048) << -1;
    // A stored rate outside the range is shown as stored, under "Custom", not as the nearest rate.
    QTest::newRow("stored 0 shown as Custom") << false << true << 0 << 25 << 0 << ladderBetween(384, 2048) << -1;
    QTest::newRow("below low on the ladder shown as Custom") << false << true << 0 << 25 << 256 << ladderBetween(384, 2048) << -1;
    QTest::newRow("stored on ladder") << false << true << 0 << 25 << 1024 << ladderBetween(384, 2048) << 1024;
    QTest::newRow("above high shown as Custom") << false << true << 0 << 25 << 5000 << ladderBetween(384, 2048) << -1;
    QTest::newRow("1080p 20000 shown as Custom") << false << true << 18 << 25 << 20000 << ladderBetween(1024, 8192) << -1;
    QTest::newRow("high itself") << false << true << 0 << 25 << 2048 << ladderBetween(384, 2048) << 2048;
    QTest::newRow("fps 0 only Custom") << false << true << 0 << 0 << 1000 << QList<int>() << -1;
    // The main stream's box stops at 8192 outside per-channel mode although the calculated range
    // goes on to 12288. The sub stream row with the same size and frame rate keeps 12288, and so
    // does a main stream in per-channel mode.
    QTest::newRow("main 720p 30 capped at 8192") << false << true << 17 << 30 << 12288 << ladderBetween(2048, 8192) << -1;
    QTest::newRow("main 720p 30 at the cap") << false << true << 17 << 30 << 8192 << ladderBetween(2048, 8192) << 8192;
    QTest::newRow("sub 720p 30 not capped") << false << false << 17 << 30 << 12288 << ladderBetween(2048, 12288) << 12288;
    QTest::newRow("sub stored 0 shown as Custom") << false << false << 3 << 25 << 0 << ladderBetween(192, 1024) << -1;
    QTest::newRow("main 1080p channel mode cap 12288") << true << true << 18 << 25 << 12288 << ladderBetween(2048, 12288) << 12288;
}

void TestBitRate::showBitRate()
{
    QFETCH(bool, channelMode);
    QFETCH(bool, main);
    QFETCH(int, res);
    QFETCH(int, fps);
    QFETCH(int, stored);
    QFETCH(QList<int>, ladder);
    QFETCH(int, selectedData);

    // The other stream gets values that would give a different list.
    EncodeRecord rec = main ? localRecord(res, fps, stored, 4, 1, 32) : localRecord(4, 1, 32, res, fps, stored);
    // The mode has to be set before the box is built, since the list is worked out from the record
    // at that moment.
    if (channelMode) makeChannelMode(rec);
    const ChoiceList list = BitRate::ShowBitRate(rec, 0, main);

    QList<int> expected = ladder;
    expected << 0;
    QCOMPARE(dataOf(list), expected);
    QCOMPARE(list.textAt(list.count() - 1), QStringLiteral("Custom"));
    // "Custom" is recognised by its place at the end of the list; a ladder rate is recognised by
    // its data.
    if (selectedData < 0) QCOMPARE(list.selected, list.count() - 1);
    else QCOMPARE(list.dataAt(list.selected), selectedData);
}

// Building a box must not write to the record, or merely looking at a channel would change what is
// saved. Stored rates of 0 lie outside both streams' ranges, the case where a correction would be
// most tempting, and the whole record is compared byte for byte.
void TestBitRate::showBitRateLeavesRecordAlone()
{
    EncodeRecord rec = localRecord(0, 25, 0, 3, 25, 0);
    const EncodeRecord before = rec;
    BitRate::ShowBitRate(rec, 0, true);
    BitRate::ShowBitRate(rec, 0, false);
    QVERIFY(std::memcmp(rec.data(), before.data(), EncodeRecord::Size) == 0);
}

// Channels without local stream settings get an entirely empty list, without even the "Custom"
// entry, so callers can tell "no such box" from "no ladder rate fits".
void TestBitRate::showBitRateIgnoresOtherChannels()
{
    EncodeRecord rec = localRecord(0, 25, 1024, 3, 25, 512);
    QVERIFY(BitRate::ShowBitRate(rec, -1, true).isEmpty());
    QVERIFY(BitRate::ShowBitRate(rec, 32, true).isEmpty());
    rec.setNetworkFlag(1);
    rec.setLocalChannelCount(0);   // channel 0 is now network index 0
    QVERIFY(BitRate::ShowBitRate(rec, 0, true).isEmpty());
}

// A camera's box has an upper limit only, so it starts at 32 whatever the size of the picture. A
// maximum between two rates cuts at the lower one: 1000 ends the list at 896. Zero or a negative
// maximum leaves "Custom" alone.
void TestBitRate::netBitRate_data()
{
    QTest::addColumn<int>("maxBitRate");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("ladder");
    QTest::addColumn<int>("selectedData");   // -1: "Custom"
    QTest::newRow("default maximum") << 16384 << 2048 << ladderBetween(0, 16384) << 2048;
    QTest::newRow("maximum 8192, stored above") << 8192 << 20000 << ladderBetween(0, 8192) << -1;
    QTest::newRow("maximum between ladder values") << 1000 << 896 << ladderBetween(0, 1000) << 896;
    QTest::newRow("stored off ladder") << 4096 << 1000 << ladderBetween(0, 4096) << -1;
    QTest::newRow("maximum 0") << 0 << 0 << QList<int>() << -1;
    QTest::newRow("negative maximum") << -5 << 32 << QList<int>() << -1;
}

void TestBitRate::netBitRate()
{
    QFETCH(int, maxBitRate);
    QFETCH(int, stored);
    QFETCH(QList<int>, ladder);
    QFETCH(int, selectedData);
    const ChoiceList list = BitRate::ShowNetBitRate(maxBitRate, stored);
    QList<int> expected = ladder;
    expected << 0;
    QCOMPARE(dataOf(list), expected);
    if (selectedData < 0) QCOMPARE(list.selected, list.count() - 1);
    else QCOMPARE(list.dataAt(list.selected), selectedData);
}

// What a typed "Custom" rate is kept within: the box's range from 1 up, the whole 16-bit field
// where the range holds nothing, never 0.
void TestBitRate::customRanges_data()
{
    QTest::addColumn<int>("res");
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("main");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // For the D1 and 720p rows the limits are the calculated ones with the main stream's cap
    // applied. A typed rate may use the range between ladder rates too: the sub stream accepts up
    // to 10240 although its last ladder rate is 8192.
    QTest::newRow("D1 at 25") << 0 << 25 << true << 384 << 2048;
    QTest::newRow("main 720p capped") << 17 << 25 << true << 1792 << 8192;
    QTest::newRow("sub 720p uncapped") << 17 << 25 << false << 1792 << 10240;
    QTest::newRow("code 23: one pixel") << 23 << 25 << true << 1 << 65535;
    QTest::newRow("code 31: one pixel") << 31 << 25 << false << 1 << 65535;
    QTest::newRow("frame rate 0") << 0 << 0 << true << 1 << 65535;
    QTest::newRow("frame rate 0, sub") << 3 << 0 << false << 1 << 65535;
}

void TestBitRate::customRanges()
{
    QFETCH(int, res);
    QFETCH(int, fps);
    QFETCH(bool, main);
    QFETCH(int, low);
    QFETCH(int, high);
    // Both streams get the same size and frame rate, so the two 720p rows can differ only through
    // the main flag.
    const EncodeRecord rec = localRecord(res, fps, 0, res, fps, 0);
    const BitRate::Range r = BitRate::LocalCustomRange(rec, 0, main);
    QCOMPARE(QList<int>({r.low, r.high}), QList<int>({low, high}));
}

// Nothing known of the stream: a channel without a local block, a camera naming no maximum.
void TestBitRate::customRangesWithoutALimit()
{
    const EncodeRecord rec = localRecord(0, 25, 0, 3, 25, 0);
    // Channel 32 is one past the last local block, so there is nothing to calculate from and the
    // full 16-bit field is allowed.
    const BitRate::Range none = BitRate::LocalCustomRange(rec, 32, true);
    QCOMPARE(QList<int>({none.low, none.high}), QList<int>({1, 65535}));
    const BitRate::Range camera = BitRate::NetCustomRange(4096);
    QCOMPARE(QList<int>({camera.low, camera.high}), QList<int>({1, 4096}));
    // A maximum of 0 or less counts as not given, and 16384 takes its place. ShowNetBitRate, by
    // contrast, takes such a maximum literally and lists no rate.
    for (int maximum : {0, -5}) {
        const BitRate::Range unnamed = BitRate::NetCustomRange(maximum);
        QCOMPARE(QList<int>({unnamed.low, unnamed.high}), QList<int>({1, 16384}));
    }
}

void TestBitRate::customRateCheck_data()
{
    QTest::addColumn<int>("rate0");   // local channel 0's main rate to be sent (read: 1024)
    QTest::addColumn<int>("rate1");   // local channel 1's main rate to be sent (read: 1024)
    QTest::addColumn<int>("camera");  // camera channel 3's main rate to be sent (read: 1024)
    QTest::addColumn<int>("left");    // its rate when it was left with 1..4096, -1: never left
    QTest::addColumn<int>("shown");
    QTest::addColumn<QList<int>>("problem"); // channel, main, low, high; empty for none
    // Local channels at D1 and 25 frames take 384..2048.
    // The sub streams' rates as read lie outside their ranges.
    QTest::newRow("the rates as read") << 1024 << 1024 << 1024 << -1 << 0 << QList<int>();
    QTest::newRow("typed inside") << 2000 << 384 << 1024 << -1 << 0 << QList<int>();
    // 2049 and, in the next row, 383 each miss the range by one. The second also shows that a
    // local channel is checked even when another channel is on screen.
    QTest::newRow("typed above") << 2049 << 1024 << 1024 << -1 << 0 << QList<int>({0, 1, 384, 2048});
    QTest::newRow("typed below, another channel shown") << 383 << 1024 << 1024 << -1 << 1 << QList<int>({0, 1, 384, 2048});
    // Both local rates are wrong here, and the one of the channel on screen is reported, not the
    // one with the lower number.
    QTest::newRow("the channel shown first") << 5000 << 100 << 1024 << -1 << 1 << QList<int>({1, 1, 384, 2048});
    QTest::newRow("camera shown, outside its size's range") << 1024 << 1024 << 5000 << -1 << 3 << QList<int>({3, 1, 1, 2000});
    QTest::newRow("camera shown, inside") << 1024 << 1024 << 1500 << -1 << 3 << QList<int>();
    // A camera that was never on screen has no known range, so its 5000 passes.
    QTest::newRow("camera never shown") << 1024 << 1024 << 5000 << -1 << 0 << QList<int>();
    QTest::newRow("camera left outside") << 1024 << 1024 << 5000 << 5000 << 0 << QList<int>({3, 1, 1, 4096});
    // The outcome follows the rate the camera had when it was left, 3000 within 1..4096. The 5000
    // in the outgoing record is not measured against that range again.
    QTest::newRow("camera left inside") << 1024 << 1024 << 5000 << 3000 << 0 << QList<int>();
}

// A Save's typed rates outside their stream's range, with the channel and range to name; the
// rate the record arrived with is never refused, and a camera only by the range it showed.
void TestBitRate::customRateCheck()
{
    QFETCH(int, rate0);
    QFETCH(int, rate1);
    QFETCH(int, camera);
    QFETCH(int, left);
    QFETCH(int, shown);
    QFETCH(QList<int>, problem);
    constexpr int M = EncodeRecord::MainStream;
    // The record as read has four channels: 0 and 1 are local, 2 and 3 are cameras with network
    // indexes 0 and 1. Its sub stream rates, 9999 and 20000, are out of range on purpose and
    // travel unchanged into the outgoing record, so a check that ignored what was read would
    // report them in the rows expecting no problem.
    EncodeRecord read;
    read.setChannelCount(4);
    read.setLocalChannelCount(2);
    read.setNetworkFlag(1);
    read.setNetworkChannelCount(2);
    for (int ch = 0; ch < 2; ++ch) {
        read.setResolution(ch, M, 0);
        read.setFrameRate(ch, M, 25);
        read.setBitRate(ch, M, 1024);
        read.setResolution(ch, 0, 3);
        read.setFrameRate(ch, 0, 25);
        read.setBitRate(ch, 0, 9999); // the recorder's, outside its range
    }
    for (int i = 0; i < 2; ++i)
        for (bool main : {true, false})
            read.setNetBitRate(main, i, main ? 1024 : 20000);
    CustomRateCheck check;
    // The pair holds the main stream's range first and the sub stream's second.
    const CustomRateCheck::CameraRanges cameraRanges{{1, 4096}, {1, 1024}};
    if (left >= 0) {
        EncodeRecord leaving = read;
        // Network index 1 is channel 3, that is 3 minus the two local channels. leaveCamera takes
        // the channel number, while the record's setter takes the index.
        leaving.setNetBitRate(true, 1, left);
        check.leaveCamera(leaving, 3, cameraRanges);
    }
    EncodeRecord outgoing = read;
    outgoing.setBitRate(0, M, uint16_t(rate0));
    outgoing.setBitRate(1, M, uint16_t(rate1));
    outgoing.setNetBitRate(true, 1, camera);
    CustomRateCheck::Problem found;
    // The ranges handed in belong to the channel on screen. Their upper limit of 2000 differs from
    // the 4096 used on leaving, so the reported range tells which of the two was applied.
    const bool any = check.find(outgoing, read, shown, {{1, 2000}, {1, 1024}}, &found);
    QCOMPARE(any, !problem.isEmpty());
    if (any)
        QCOMPARE(QList<int>({found.ch, int(found.main), found.range.low, found.range.high}), problem);
    // A new record forgets the cameras left.
    if (left >= 0) {
        check.clear();
        // The rows with a left camera show channel 0 and keep the local rates as read, so only the
        // remembered camera could still cause a refusal. After clear() nothing may be left of it.
        QVERIFY(!check.find(outgoing, read, shown, cameraRanges, &found));
    }
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file is
// included after it because a class with Q_OBJECT inside a .cpp file needs its generated code in
// the same translation unit.
QTEST_GUILESS_MAIN(TestBitRate)
#include "tst_bitrate.moc"
