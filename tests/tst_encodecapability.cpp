// Kept as one file: the capability tables are read together, one model row against its limits and lists.
// Model and mode tests, group capacity limits and the resolution / frame-rate lists of the
// encode page's local channels.
#include "records/EncodeCapability.h"

#include <QtTest>
#include <cstring>

namespace {

// Both constants are the stream argument of the record setters used below, so a call such as
// setResolution(ch, M, 17) touches the main stream and setResolution(ch, S, 3) the first sub
// stream.
constexpr int M = EncodeRecord::MainStream;
constexpr int S = 0;   // sub-stream entry 0

constexpr uint32_t D1Pixels = 405504;   // 704 x 576
// Capacities are counted in pixels per second: 4 * 405504 * 25 = 40550400, exactly what four main
// streams at D1 and 25 frames use up. Many expected values below are derived from this figure.
constexpr uint32_t FourD1At25 = 4 * D1Pixels * 25;

// Each code is a bit position, so codes must stay within 0..31; a larger one would be an undefined
// shift. For example bits({0, 1, 3}) is 1 + 2 + 8 = 11.
uint32_t bits(std::initializer_list<int> codes)
{
    uint32_t mask = 0;
    for (int c : codes) mask |= 1u << c;
    return mask;
}

// Keeps the list's own order and any duplicates, so comparing the result checks the sequence of
// the choices as well as which ones are there.
QList<int> dataOf(const ChoiceList& list)
{
    QList<int> out;
    for (const ChoiceList::Item& item : list.items) out << item.data;
    return out;
}

// The expected frame-rate list 1..n. With n = 0 the loop does not run and the list is empty.
QList<int> oneTo(int n)
{
    QList<int> out;
    for (int i = 1; i <= n; ++i) out << i;
    return out;
}

// One group of local channels, every main stream on at D1 and 25 frames, sub streams off at CIF.
// Main mask: D1, HD1, CIF, QCIF, 720p, WD1.
EncodeRecord groupRecord(int standard, uint32_t capacity, int channels, int sharing)
{
    EncodeRecord rec;
    rec.setVideoStandard(standard);
    rec.setChannelCount(channels);
    rec.setLocalChannelCount(channels);
    rec.setGroupCount(1);
    // All channels go into group 0, so whatever one channel uses is taken from the same capacity
    // as the others.
    rec.setGroup(0, capacity, uint16_t(channels), uint16_t(sharing));
    rec.setMainResolutionMask(bits({0, 1, 3, 4, 17, 20}));
    // The first argument is the main resolution code this sub mask belongs to. D1 allows HD1, CIF
    // and QCIF below it, CIF only CIF and QCIF, and 720p also D1. WD1 (20) is in the main mask but
    // gets no sub mask here; the last but one row of fitSubResolution depends on that.
    rec.setSubResolutionMask(0, bits({1, 3, 4}));
    rec.setSubResolutionMask(3, bits({3, 4}));
    rec.setSubResolutionMask(17, bits({0, 1, 3, 4}));
    for (int ch = 0; ch < channels; ++ch) {
        rec.setStreamOn(ch, M, 1);
        rec.setResolution(ch, M, 0);
        rec.setFrameRate(ch, M, 25);
        // With the sub streams off, the capacity sums in the main-stream tests contain main
        // streams only. Tests that need a sub stream switch it on themselves.
        rec.setStreamOn(ch, S, 0);
        rec.setResolution(ch, S, 3);
        rec.setFrameRate(ch, S, 25);
    }
    return rec;
}

// IsChannelMode needs all three settings at once; the rows of channelMode drop them one at a time
// and expect false. 0x200 is bit 9 of the device flags.
void makeChannelMode(EncodeRecord& rec)
{
    rec.setDeviceTypeValid(1);
    rec.setModeText("CHANNEL");
    rec.setDeviceFlags(0x200);
}

} // namespace

// Qt Test runs every private slot as a test, except that a slot named like another plus _data is
// called first to supply its rows. The two names must match exactly, and a new test has to be
// declared here to run. Each test builds its own EncodeRecord, so the tests do not depend on each
// other's order.
class TestEncodeCapability : public QObject
{
    Q_OBJECT

private slots:
    void subStreamFlagAndCompressions();
    void clampFrameRate_data();
    void clampFrameRate();
    void channelMode_data();
    void channelMode();
    void modelFamilies_data();
    void modelFamilies();
    void findChannelGroup_data();
    void findChannelGroup();
    void stepUpResolution_data();
    void stepUpResolution();

    void fourChannelGroupAllD1();
    void raisedResolutionShrinksOtherChannel();
    void streamThatDoesNotFit_data();
    void streamThatDoesNotFit();
    void limitSwitchLowersSubResolution();
    void frameRateLimits();
    void dvr7208OffersD1ToFirstTwo_data();
    void dvr7208OffersD1ToFirstTwo();
    void subFrameRates_data();
    void subFrameRates();
    void videoStandardMainLists_data();
    void videoStandardMainLists();
    void topBitCapacity();
    void sharingModeOne_data();
    void sharingModeOne();
    void otherSharingModeHasNoResolutionLimit();
    void sharedGroupResolution_data();
    void sharedGroupResolution();
    void perChannelMode_data();
    void perChannelMode();
    void badChannelsComputeNothing();
    void oversizedGroupStaysInsideLocalBlocks();

    void selections();
    void fitSubResolution_data();
    void fitSubResolution();
};

void TestEncodeCapability::subStreamFlagAndCompressions()
{
    EncodeRecord rec;
    // The value 4 has a bit set but not bit 1, so the flag must read 0; the value 2 is bit 1 alone
    // and gives 1.
    rec.setStreamFlags(4);
    QCOMPARE(EncodeCapability::SubStreamFlag(rec), 0);
    rec.setStreamFlags(2);
    QCOMPARE(EncodeCapability::SubStreamFlag(rec), 1);

    // With all 32 bits set, only the nine known codes may come back, which shows that unknown bits
    // are dropped and not listed without a name.
    rec.setCompressionMask(0xFFFFFFFFu);
    const ChoiceList all = EncodeCapability::CompressionChoices(rec);
    QCOMPARE(dataOf(all), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 11}));
    // textAt takes a position in the list, not a code: position 8 holds code 11.
    QCOMPARE(all.textAt(8), QStringLiteral("H265"));
    // Code 9 is set but has no entry, so the list shrinks to code 7, now at position 0.
    rec.setCompressionMask(bits({7, 9}));
    const ChoiceList some = EncodeCapability::CompressionChoices(rec);
    QCOMPARE(dataOf(some), QList<int>({7}));
    QCOMPARE(some.textAt(0), QStringLiteral("H264"));
}

void TestEncodeCapability::clampFrameRate_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("expected");
    QTest::newRow("0 counts as 1") << 0 << 0 << 1;
    // The upper limit depends on the standard: 25 for standard 0 and 30 for standard 1. Other
    // standards have no such cap, so 200 passes through in the row for standard 2.
    QTest::newRow("25 std 0") << 0 << 25 << 25;
    QTest::newRow("26 std 0") << 0 << 26 << 25;
    QTest::newRow("30 std 1") << 1 << 30 << 30;
    QTest::newRow("31 std 1") << 1 << 31 << 30;
    QTest::newRow("26 std 1") << 1 << 26 << 26;
    QTest::newRow("other std keeps") << 2 << 200 << 200;
    // The value is cut to 16 bits before the other checks: 65539 keeps only 3. The next row fixes
    // the order of the steps, since 65536 becomes 0 and must then be raised to 1.
    QTest::newRow("16-bit narrowing") << 0 << 65536 + 3 << 3;
    QTest::newRow("narrowed to 0 counts as 1") << 2 << 65536 << 1;
}

void TestEncodeCapability::clampFrameRate()
{
    QFETCH(int, standard);
    QFETCH(int, fps);
    QFETCH(int, expected);
    EncodeRecord rec;
    rec.setVideoStandard(standard);
    QCOMPARE(EncodeCapability::ClampFrameRate(rec, fps), expected);
}

void TestEncodeCapability::channelMode_data()
{
    QTest::addColumn<int>("valid");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("expected");
    QTest::newRow("all set") << 1 << QByteArray("CHANNEL") << 0x200u << true;
    // Any nonzero valid value counts, here 5, and further flag bits do no harm as long as bit 9 is
    // among them.
    QTest::newRow("other flags too") << 5 << QByteArray("CHANNEL") << 0xFFFFu << true;
    QTest::newRow("not valid") << 0 << QByteArray("CHANNEL") << 0x200u << false;
    // The mode text must match in full and in case; a longer text that starts with CHANNEL is
    // refused.
    QTest::newRow("longer mode") << 1 << QByteArray("CHANNELS") << 0x200u << false;
    QTest::newRow("lower case") << 1 << QByteArray("channel") << 0x200u << false;
    QTest::newRow("flag bit 9 clear") << 1 << QByteArray("CHANNEL") << 0x100u << false;
}

void TestEncodeCapability::channelMode()
{
    QFETCH(int, valid);
    QFETCH(QByteArray, mode);
    QFETCH(uint, flags);
    QFETCH(bool, expected);
    EncodeRecord rec;
    rec.setDeviceTypeValid(valid);
    rec.setModeText(mode);
    rec.setDeviceFlags(flags);
    QCOMPARE(EncodeCapability::IsChannelMode(rec), expected);
    // Per-channel mode counts D1 with its 480-line pixels.
    QCOMPARE(EncodeCapability::ResolutionPixels(rec, 0), expected ? 337920u : 405504u);
}

void TestEncodeCapability::modelFamilies_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("valid");
    QTest::addColumn<bool>("dvr72");
    QTest::addColumn<bool>("tvr");
    // The model text is searched for the family name whether or not the type is valid, so a valid
    // value of 0 still gives true here.
    QTest::newRow("KV_DVR_7208 model") << QByteArray("KV_DVR_7208") << QByteArray() << 0 << true << false;
    QTest::newRow("model contains KV_DVR_72") << QByteArray("X-KV_DVR_7216") << QByteArray() << 0 << true << false;
    QTest::newRow("KV_DVR_82") << QByteArray("KV_DVR_8208") << QByteArray() << 1 << false << false;
    // A type text containing TVR puts the device in both families, but only while the valid value
    // is nonzero; the row with valid 0 turns both results to false.
    QTest::newRow("type KV_TVR_72") << QByteArray() << QByteArray("KV_TVR_7204") << 1 << true << true;
    QTest::newRow("type TVR inside") << QByteArray() << QByteArray("XTVRX") << 1 << true << true;
    QTest::newRow("type ignored when not valid") << QByteArray() << QByteArray("KV_TVR_7204") << 0 << false << false;
    // Model and type differ here: TVR in the model text makes a TVR device but does not add it to
    // the DVR72 family. Code that treats the two families as one would fail on this row.
    QTest::newRow("model TVR is not DVR72") << QByteArray("MY_TVR") << QByteArray() << 0 << false << true;
    QTest::newRow("lower-case tvr") << QByteArray("tvr") << QByteArray("tvr") << 1 << false << false;
}

void TestEncodeCapability::modelFamilies()
{
    QFETCH(QByteArray, model);
    QFETCH(QByteArray, type);
    QFETCH(int, valid);
    QFETCH(bool, dvr72);
    QFETCH(bool, tvr);
    EncodeRecord rec;
    rec.setModelText(model);
    rec.setDeviceTypeText(type);
    rec.setDeviceTypeValid(valid);
    QCOMPARE(EncodeCapability::IsDvr72Family(rec), dvr72);
    QCOMPARE(EncodeCapability::IsTvrDevice(rec), tvr);
}

void TestEncodeCapability::findChannelGroup_data()
{
    // A group's first channel is the sum of the channel counts before it, so groups of 2, 3 and 4
    // cover channels 0..1, 2..4 and 5..8.
    QTest::addColumn<int>("groupCount");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("first");
    // Groups of 2, 3 and 4 channels.
    QTest::newRow("ch 0") << 3 << 0 << 0 << 0;
    QTest::newRow("ch 1") << 3 << 1 << 0 << 0;
    QTest::newRow("ch 2 starts group 1") << 3 << 2 << 1 << 2;
    QTest::newRow("ch 4") << 3 << 4 << 1 << 2;
    QTest::newRow("ch 5 starts group 2") << 3 << 5 << 2 << 5;
    QTest::newRow("ch 8") << 3 << 8 << 2 << 5;
    // A channel that no group covers falls back to entry 0, so index 0 alone does not prove that
    // the channel belongs to group 0.
    QTest::newRow("ch 9 outside: first entry") << 3 << 9 << 0 << 0;
    QTest::newRow("ch -1: first entry") << 3 << -1 << 0 << 0;
    // With a count of 2 only channels 0..4 are covered. Channel 5 would be in group 2, but that
    // entry must not be read, so the fallback applies.
    QTest::newRow("count limits the walk") << 2 << 5 << 0 << 0;
    // Even with no groups counted, the result carries the contents of entry 0, which is why the
    // test can still expect capacity 1000 and 2 channels.
    QTest::newRow("empty table") << 0 << 3 << 0 << 0;
    QTest::newRow("negative count") << -4 << 3 << 0 << 0;
}

void TestEncodeCapability::findChannelGroup()
{
    QFETCH(int, groupCount);
    QFETCH(int, ch);
    QFETCH(int, index);
    QFETCH(int, first);
    EncodeRecord rec;
    rec.setGroupCount(groupCount);
    // Capacities and channel counts grow with the index, so each entry can be told apart: index 1
    // must give capacity 1000 * 2 = 2000 and 1 + 2 = 3 channels.
    rec.setGroup(0, 1000, 2, 0);
    rec.setGroup(1, 2000, 3, 1);
    rec.setGroup(2, 3000, 4, 7);
    const EncodeCapability::Group g = EncodeCapability::FindChannelGroup(rec, ch);
    QCOMPARE(g.index, index);
    QCOMPARE(g.firstChannel, first);
    QCOMPARE(g.capacity, uint32_t(1000 * (index + 1)));
    QCOMPARE(int(g.channels), index + 2);
}

void TestEncodeCapability::stepUpResolution_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("stepped");
    QTest::addColumn<int>("to");
    QTest::newRow("CIF to D1") << 0 << bits({0, 3}) << 3 << true << 0;
    // WD1 (20) has fewer pixels than 720p (17) though its code is higher, so the next step up from
    // D1 is 20 and not 17.
    QTest::newRow("pixel order, not code order") << 0 << bits({0, 3, 20, 17}) << 0 << true << 20;
    QTest::newRow("largest has no next") << 0 << bits({0, 3, 17}) << 17 << false << 17;
    // Code 15 is refused as a starting point even when the mask holds every code.
    QTest::newRow("never from 15") << 0 << 0xFFFFFFFFu << 15 << false << 15;
    // The starting code must itself be in the mask; 3 is missing from it, so there is no step even
    // though larger sizes are on offer.
    QTest::newRow("not in mask") << 0 << bits({0, 17}) << 3 << false << 3;
    // QCIF has 25344 pixels and D1 has 405504, which is 16 times as many. That is the widest jump
    // allowed. Under standard 1 both sizes shrink alike and the ratio stays 16.
    QTest::newRow("ratio exactly 16 allowed") << 0 << bits({4, 0}) << 4 << true << 0;
    QTest::newRow("ratio above 16 refused") << 0 << bits({8, 0}) << 8 << false << 8;
    QTest::newRow("std 1 ratio 16") << 1 << bits({4, 0}) << 4 << true << 0;
    // Sizes with equal pixels are visited in code order, 1, then 2, then 0. A search for strictly
    // more pixels would jump over code 2 and never offer it.
    QTest::newRow("equal pixels: HD1 to BCIF") << 0 << bits({1, 2, 0}) << 1 << true << 2;
    QTest::newRow("equal pixels: BCIF to D1") << 0 << bits({1, 2, 0}) << 2 << true << 0;
    QTest::newRow("equal pixels: 12 to 21") << 0 << bits({12, 21, 18}) << 12 << true << 21;
    QTest::newRow("equal pixels: 21 to next") << 0 << bits({12, 21, 18}) << 21 << true << 18;
    QTest::newRow("one-pixel codes come first") << 0 << bits({23, 24, 4}) << 23 << true << 24;
    QTest::newRow("one pixel to QCIF is too far") << 0 << bits({23, 24, 4}) << 24 << false << 24;
}

void TestEncodeCapability::stepUpResolution()
{
    QFETCH(int, standard);
    QFETCH(uint, mask);
    QFETCH(int, from);
    QFETCH(bool, stepped);
    QFETCH(int, to);
    EncodeRecord rec;
    rec.setVideoStandard(standard);
    // The code is passed by reference and replaced only when the step succeeds; in every row that
    // expects false it must come back unchanged.
    int res = from;
    QCOMPARE(EncodeCapability::StepUpResolution(rec, res, mask), stepped);
    QCOMPARE(res, to);
}

void TestEncodeCapability::fourChannelGroupAllD1()
{
    for (int ch = 0; ch < 4; ++ch) {
        // The record is rebuilt for each channel because FillMainLists may write to it, as later
        // tests show.
        EncodeRecord rec = groupRecord(0, FourD1At25, 4, 0);
        const EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(rec, ch, 0);
        QVERIFY(lists.valid);
        QVERIFY(lists.limits.fits);
        QCOMPARE(dataOf(lists.frameRates), oneTo(25));
        // Positions start at 0 and frame rates at 1, so the rate 25 sits at position 24.
        QCOMPARE(lists.frameRates.textAt(24), QStringLiteral("25"));
        QVERIFY(lists.resolutions.indexOfData(0) >= 0);
        QCOMPARE(lists.resolutions.textAt(lists.resolutions.indexOfData(0)), QStringLiteral("D1(704*576)"));
        // A quarter of the capacity is left, far more than any one picture.
        QCOMPARE(dataOf(lists.resolutions), QList<int>({0, 1, 3, 4, 17, 20}));
        // The three other channels use 30412800, which leaves 10137600 for this one. The limit is
        // the size with the most pixels, so it is 17 (720p) although WD1 has the higher code 20.
        QCOMPARE(int(lists.limits.maxRes), 17);
    }
}

void TestEncodeCapability::raisedResolutionShrinksOtherChannel()
{
    // Channels 2 and 3 at D1 and 21 frames leave channel 1 little room once channel 0 grows.
    EncodeRecord rec = groupRecord(0, FourD1At25, 4, 0);
    // At 21 frames each of these channels uses 8515584 instead of 10137600. With channel 0 still
    // at D1, 13381632 remains for channel 1, enough for every size in the mask.
    rec.setFrameRate(2, M, 21);
    rec.setFrameRate(3, M, 21);
    EncodeCapability::StreamLists before = EncodeCapability::FillMainLists(rec, 1, 0);
    QCOMPARE(dataOf(before.resolutions), QList<int>({0, 1, 3, 4, 17, 20}));

    rec.setResolution(0, M, 17);
    // Left for channel 1: 40550400 - 921600*25 - 2*405504*21 = 479232 pixels, room for D1 only.
    const EncodeCapability::StreamLists after = EncodeCapability::FillMainLists(rec, 1, 0);
    QVERIFY(after.limits.fits);
    QCOMPARE(int(after.limits.maxRes), 0);
    QCOMPARE(dataOf(after.resolutions), QList<int>({0, 1, 3, 4}));
    // The remaining room limits the resolutions here but not the main frame rates: 479232 pixels
    // hold a single D1 picture, yet the list still runs to 25 because the stream fits.
    QCOMPARE(dataOf(after.frameRates), oneTo(25));
}

void TestEncodeCapability::streamThatDoesNotFit_data()
{
    QTest::addColumn<int>("subStreamFlag");
    QTest::addColumn<int>("streamOnAfter");
    QTest::newRow("no sub stream: stream stays on") << 0 << 1;
    QTest::newRow("sub stream: main stream switched off") << 1 << 0;
}

void TestEncodeCapability::streamThatDoesNotFit()
{
    QFETCH(int, subStreamFlag);
    QFETCH(int, streamOnAfter);
    EncodeRecord rec = groupRecord(0, FourD1At25, 4, 0);
    rec.setStreamFlags(subStreamFlag ? 2 : 0);
    rec.setResolution(0, M, 17);   // 720p at 25 takes more than two D1 channels' share
    const EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(rec, 1, subStreamFlag);
    // Channel 0 needs 921600 * 25 = 23040000 and channels 2 and 3 together 20275200. That is
    // 43315200 against a capacity of 40550400, so nothing is left for channel 1.
    QVERIFY(!lists.limits.fits);
    QCOMPARE(dataOf(lists.frameRates), QList<int>({1}));
    QCOMPARE(lists.frameRates.textAt(0), QStringLiteral("1"));
    QCOMPARE(dataOf(lists.resolutions), QList<int>({0, 1, 3, 4}));
    QCOMPARE(int(rec.streamOn(1, M)), streamOnAfter);
    // Only the channel being computed may be switched off; its neighbours stay on.
    QCOMPARE(int(rec.streamOn(2, M)), 1);

    // With the sub stream present, the switched-off channel no longer counts for the others.
    const EncodeCapability::StreamLists next = EncodeCapability::FillMainLists(rec, 2, subStreamFlag);
    // The same record is used again on purpose. With channel 1 off, channels 0 and 3 use 33177600
    // and leave 7372800 for channel 2, so it fits. With channel 1 still on, the sum is 43315200
    // again and it does not.
    QCOMPARE(next.limits.fits, subStreamFlag == 1);
}

void TestEncodeCapability::limitSwitchLowersSubResolution()
{
    for (int limitSwitch : {0, 1}) {
        EncodeRecord rec = groupRecord(0, FourD1At25, 4, 0);
        rec.setLimitSwitch(uint8_t(limitSwitch));
        rec.setResolution(2, M, 3);   // main CIF ...
        rec.setResolution(2, S, 0);   // ... sub D1
        rec.setResolution(3, S, 4);   // smaller sub stays
        // The lists are ignored; the call matters for what it writes to the record. It is made for
        // channel 0, yet the sub streams of channels 2 and 3 are checked, because the lowering
        // covers the whole group.
        EncodeCapability::FillMainLists(rec, 0, 0);
        // With the switch on, the D1 sub stream takes the code of its CIF main stream, 3; with it
        // off, the stored 0 stays.
        QCOMPARE(int(rec.resolution(2, S)), limitSwitch ? 3 : 0);
        QCOMPARE(int(rec.resolution(3, S)), 4);
    }

    // The sub-stream computation lowers too, including the channel's own sub stream.
    EncodeRecord rec = groupRecord(0, FourD1At25, 4, 0);
    rec.setLimitSwitch(1);
    rec.setResolution(1, M, 4);
    rec.setResolution(1, S, 3);
    EncodeCapability::FillSubLists(rec, 1, 0, 1);
    // The sub stream was CIF above a QCIF main stream, so it comes down to code 4.
    QCOMPARE(int(rec.resolution(1, S)), 4);
}

void TestEncodeCapability::frameRateLimits()
{
    // One channel with a very large capacity, so that only the per-resolution limits can shorten
    // the lists.
    EncodeRecord rec = groupRecord(0, 0x7FFFFFFF, 1, 0);
    rec.setLimitSwitch(1);
    // Limits are looked up by resolution code, not by channel: the main stream at D1 reads entry 0
    // and the sub stream at CIF reads entry 3.
    rec.setFpsLimit(0, 10);   // D1
    rec.setFpsLimit(3, 12);   // CIF
    rec.setStreamOn(0, S, 1);
    // The main list keeps 1 .. limit + 1, the sub list 1 .. limit.
    QCOMPARE(dataOf(EncodeCapability::FillMainLists(rec, 0, 1).frameRates), oneTo(11));
    QCOMPARE(dataOf(EncodeCapability::FillSubLists(rec, 0, 0, 1).frameRates), oneTo(12));
    // The limits stay stored in the record but must be ignored once the switch is off.
    rec.setLimitSwitch(0);
    QCOMPARE(dataOf(EncodeCapability::FillMainLists(rec, 0, 1).frameRates), oneTo(25));
    QCOMPARE(dataOf(EncodeCapability::FillSubLists(rec, 0, 0, 1).frameRates), oneTo(25));
}

void TestEncodeCapability::dvr7208OffersD1ToFirstTwo_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("ch");
    QTest::addColumn<bool>("d1");
    QTest::newRow("7208 ch 0") << QByteArray("KV_DVR_7208") << 0 << true;
    QTest::newRow("7208 ch 1") << QByteArray("KV_DVR_7208") << 1 << true;
    QTest::newRow("7208 ch 2") << QByteArray("KV_DVR_7208") << 2 << false;
    QTest::newRow("7208 ch 3") << QByteArray("KV_DVR_7208") << 3 << false;
    // The rule needs the exact model text KV_DVR_7208. One extra letter lifts it, so channel 2 is
    // offered D1 again.
    QTest::newRow("longer text ch 2") << QByteArray("KV_DVR_7208A") << 2 << true;
    QTest::newRow("other model ch 3") << QByteArray("KV_DVR_7204") << 3 << true;
}

void TestEncodeCapability::dvr7208OffersD1ToFirstTwo()
{
    QFETCH(QByteArray, model);
    QFETCH(int, ch);
    QFETCH(bool, d1);
    EncodeRecord rec = groupRecord(0, FourD1At25, 4, 0);
    rec.setModelText(model);
    const ChoiceList res = EncodeCapability::FillMainLists(rec, ch, 0).resolutions;
    QCOMPARE(res.indexOfData(0) >= 0, d1);
    // Only D1 is withheld from the later channels; HD1 must remain in every row.
    QVERIFY(res.indexOfData(1) >= 0);
}

void TestEncodeCapability::subFrameRates_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<bool>("tvr");
    QTest::addColumn<uint>("capacity");
    QTest::addColumn<int>("last");
    // Own main stream at D1/25 plus room for ten sub pictures (CIF).
    const uint tight0 = 405504u * 25 + 101376u * 10;
    const uint tight1 = 337920u * 25 + 84480u * 10;
    QTest::newRow("std 0, room for 10") << 0 << false << tight0 << 10;
    // For a TVR device the sub list is a fixed 1..25: it is not shortened to 10 when room is
    // tight, nor does it reach 30 under standard 1 with plenty of room.
    QTest::newRow("std 0 TVR, room for 10") << 0 << true << tight0 << 25;
    QTest::newRow("std 1, room for 10") << 1 << false << tight1 << 10;
    QTest::newRow("std 1 TVR, room for 10") << 1 << true << tight1 << 25;
    QTest::newRow("std 0, plenty") << 0 << false << 0x7FFFFFFFu << 25;
    QTest::newRow("std 1, plenty") << 1 << false << 0x7FFFFFFFu << 30;
    QTest::newRow("std 1 TVR, plenty") << 1 << true << 0x7FFFFFFFu << 25;
}

void TestEncodeCapability::subFrameRates()
{
    QFETCH(int, standard);
    QFETCH(bool, tvr);
    QFETCH(uint, capacity);
    QFETCH(int, last);
    EncodeRecord rec = groupRecord(standard, capacity, 1, 0);
    rec.setStreamOn(0, S, 1);
    if (tvr) {
        // The type text is only read while the valid value is nonzero, so both calls are needed to
        // make this a TVR device.
        rec.setDeviceTypeValid(1);
        rec.setDeviceTypeText("NVR-TVR-04");
    }
    const EncodeCapability::StreamLists lists = EncodeCapability::FillSubLists(rec, 0, 0, 1);
    QVERIFY(lists.valid);
    QCOMPARE(dataOf(lists.frameRates), oneTo(last));
    // Sub choices come from the mask of the main resolution (D1: HD1, CIF, QCIF), the last selected.
    QCOMPARE(dataOf(lists.resolutions), QList<int>({1, 3, 4}));
    // The selection is a position, not a code: position 2 is QCIF, the last of the three choices.
    QCOMPARE(lists.resolutions.selected, 2);
    QCOMPARE(lists.resolutions.textAt(1), standard == 0 ? QStringLiteral("CIF(352*288)") : QStringLiteral("CIF(352*240)"));
}

void TestEncodeCapability::videoStandardMainLists_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<QList<int>>("frameRates");
    QTest::addColumn<QString>("d1Text");
    QTest::newRow("std 0") << 0 << oneTo(25) << "D1(704*576)";
    // The main list stops at 25 even for standard 1, unlike ClampFrameRate, which accepts 30, and
    // unlike the sub list, which reaches 30 when there is room.
    QTest::newRow("std 1 still ends at 25") << 1 << oneTo(25) << "D1(704*480)";
    // An unknown standard empties the frame rates but still lists resolutions, with their 480-line
    // text.
    QTest::newRow("other standard: no frame rates") << 2 << QList<int>() << "D1(704*480)";
}

void TestEncodeCapability::videoStandardMainLists()
{
    QFETCH(int, standard);
    QFETCH(QList<int>, frameRates);
    QFETCH(QString, d1Text);
    EncodeRecord rec = groupRecord(standard, 0x7FFFFFFF, 4, 0);
    const EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(rec, 0, 0);
    QCOMPARE(dataOf(lists.frameRates), frameRates);
    QCOMPARE(lists.resolutions.textAt(0), d1Text);
    const EncodeCapability::StreamLists sub = EncodeCapability::FillSubLists(rec, 0, 0, 0);
    QCOMPARE(sub.frameRates.isEmpty(), standard > 1);
}

void TestEncodeCapability::topBitCapacity()
{
    EncodeRecord rec = groupRecord(0, 0x80000000u, 4, 0);
    const EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(rec, 0, 0);
    QVERIFY(lists.limits.fits);
    // Computing the limits writes the reduced capacity back to the record: 0x80000000 becomes
    // 0x7FFFFFFF, the largest value without the top bit.
    QCOMPARE(rec.groupCapacity(0), 0x7FFFFFFFu);
    QByteArray out(EncodeRecord::Size, '\0');
    QVERIFY(rec.copyTo(out.data(), out.size()));
    // Checks the stored form too: the capacity of group 0 lies at byte 1416, lowest byte first, so
    // 0x7FFFFFFF reads FF FF FF 7F.
    QCOMPARE(out.mid(1416, 4), QByteArray("\xFF\xFF\xFF\x7F", 4));

    // A capacity without the top bit is left as it is.
    EncodeRecord plain = groupRecord(0, 0x7FFFFFF0u, 4, 0);
    EncodeCapability::CalcStreamLimits(plain, 0, false, 0);
    QCOMPARE(plain.groupCapacity(0), 0x7FFFFFF0u);
}

void TestEncodeCapability::sharingModeOne_data()
{
    QTest::addColumn<int>("subStreamFlag");
    QTest::addColumn<int>("othersFps");
    QTest::addColumn<int>("maxRes");
    QTest::addColumn<QList<int>>("resolutions");
    // Share = capacity / (1 + sum of the other channels' frame rates).
    // 40550400 / 76 = 533557: below WD1, so D1 is the limit.
    QTest::newRow("others at 25") << 0 << 25 << 0 << QList<int>({0, 1, 3, 4, 17, 20});
    // Same limit as in the row before, D1, but only with a sub stream is the list cut to it;
    // without one, WD1 and 720p stay on offer above the reported limit.
    QTest::newRow("others at 25, sub stream caps the list") << 1 << 25 << 0 << QList<int>({0, 1, 3, 4});
    // 40550400 / 4 = 10137600: up to 720p.
    QTest::newRow("others at 1") << 1 << 1 << 17 << QList<int>({0, 1, 3, 4, 17, 20});
}

void TestEncodeCapability::sharingModeOne()
{
    QFETCH(int, subStreamFlag);
    QFETCH(int, othersFps);
    QFETCH(int, maxRes);
    QFETCH(QList<int>, resolutions);
    EncodeRecord rec = groupRecord(0, FourD1At25, 4, 1);
    // The loop starts at channel 1 because channel 0's own rate does not enter the share; the 1 in
    // the divisor stands for it. Three others at 25 give 1 + 75 = 76, and at 1 they give 4.
    for (int ch = 1; ch < 4; ++ch) rec.setFrameRate(ch, M, uint8_t(othersFps));
    const EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(rec, 0, subStreamFlag);
    QVERIFY(lists.limits.hasResolution);
    QCOMPARE(int(lists.limits.maxRes), maxRes);
    QCOMPARE(dataOf(lists.resolutions), resolutions);
}

void TestEncodeCapability::sharedGroupResolution_data()
{
    QTest::addColumn<int>("sharing");
    QTest::addColumn<int>("subStreamFlag");
    QTest::addColumn<bool>("main");
    QTest::addColumn<QList<int>>("resolutions"); // channels 0..3 of the stream changed
    QTest::addColumn<QList<int>>("frameRates");
    // Channel 1 takes 720p (code 17, 921600 pixels): 4 x D1 at 25 / 921600 / 4 channels = 11.
    QTest::newRow("shared, no sub stream") << 1 << 0 << true << QList<int>({17, 17, 17, 17}) << QList<int>({11, 11, 11, 11});
    // With a sub stream the resolution is still copied to the whole group, but the frame rates are
    // left at 25.
    QTest::newRow("shared, with a sub stream") << 1 << 1 << true << QList<int>({17, 17, 17, 17}) << QList<int>({25, 25, 25, 25});
    // CIF (code 3, 101376 pixels) leaves 100 frames a channel: none is lowered.
    QTest::newRow("shared sub stream") << 1 << 0 << false << QList<int>({3, 3, 3, 3}) << QList<int>({25, 25, 25, 25});
    // Without sharing, the new size stays with channel 1 alone and no frame rate changes.
    QTest::newRow("not shared") << 0 << 0 << true << QList<int>({0, 17, 0, 0}) << QList<int>({25, 25, 25, 25});
}

// In a group that shares one resolution, one channel's new resolution is every channel's, and
// without a sub stream the capacity is split by frame rate.
void TestEncodeCapability::sharedGroupResolution()
{
    QFETCH(int, sharing);
    QFETCH(int, subStreamFlag);
    QFETCH(bool, main);
    QFETCH(QList<int>, resolutions);
    QFETCH(QList<int>, frameRates);
    EncodeRecord rec = groupRecord(0, FourD1At25, 4, sharing);
    const int stream = main ? M : S;
    // Only channel 1 is changed before the call, so the other three values in the expected list
    // must come from ShareGroupResolution itself.
    rec.setResolution(1, stream, uint8_t(resolutions[1]));
    EncodeCapability::ShareGroupResolution(rec, 1, main, subStreamFlag);
    QList<int> res, fps;
    for (int ch = 0; ch < 4; ++ch) {
        res << rec.resolution(ch, stream);
        fps << rec.frameRate(ch, stream);
    }
    QCOMPARE(res, resolutions);
    QCOMPARE(fps, frameRates);
}

void TestEncodeCapability::otherSharingModeHasNoResolutionLimit()
{
    EncodeRecord rec = groupRecord(0, 0x7FFFFFFF, 4, 2);
    const EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(rec, 0, 0);
    QVERIFY(lists.limits.fits);
    // A maxRes of 0 is also the code of D1, so hasResolution must be checked before the value is
    // taken as a limit.
    QVERIFY(!lists.limits.hasResolution);
    QCOMPARE(int(lists.limits.maxRes), 0);
    // The list builder starts from code 0, so nothing above D1's pixels is offered.
    QCOMPARE(dataOf(lists.resolutions), QList<int>({0, 1, 3, 4}));
    QCOMPARE(dataOf(lists.frameRates), oneTo(25));
}

void TestEncodeCapability::perChannelMode_data()
{
    QTest::addColumn<int>("standard");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("mainRes");
    QTest::addColumn<QList<int>>("resolutions");
    QTest::addColumn<int>("lastFps");
    // Mask: D1, CIF, 720p, 1080p, WD1; one channel with all the capacity it wants.
    QTest::newRow("limit 17, 720p") << 0 << QByteArray() << 17 << 17 << QList<int>({0, 3, 17, 20}) << 30;
    // For the DVR72 family CIF disappears from the list and the frame rates end at 25 instead of
    // 30. The order of sizes is again by pixels: limit 17 keeps WD1 (20) and drops 1080p (18).
    QTest::newRow("limit 17, 720p, DVR72") << 0 << QByteArray("KV_DVR_7204") << 17 << 17 << QList<int>({0, 17, 20}) << 25;
    // The last frame rate follows the resolution in use and not just the limit: with the limit at
    // 18, a 1080p stream ends at 15 and the 720p stream of the next row at 30.
    QTest::newRow("limit 18, 1080p") << 0 << QByteArray() << 18 << 18 << QList<int>({0, 3, 17, 18, 20}) << 15;
    QTest::newRow("limit 18, 720p") << 0 << QByteArray() << 18 << 17 << QList<int>({0, 3, 17, 18, 20}) << 30;
    QTest::newRow("limit 18, 720p, DVR72") << 0 << QByteArray("KV_DVR_7204") << 18 << 17 << QList<int>({0, 17, 18, 20}) << 25;
    QTest::newRow("limit CIF") << 0 << QByteArray() << 3 << 3 << QList<int>({3}) << 25;
    QTest::newRow("limit D1, std 1") << 1 << QByteArray() << 0 << 0 << QList<int>({0, 3}) << 30;
    // A TVR model lowers the last rate from 30 to 25 but keeps CIF, since TVR in the model text
    // does not make it part of the DVR72 family.
    QTest::newRow("limit D1, std 1, TVR model") << 1 << QByteArray("TVR") << 0 << 0 << QList<int>({0, 3}) << 25;
}

void TestEncodeCapability::perChannelMode()
{
    QFETCH(int, standard);
    QFETCH(QByteArray, model);
    QFETCH(int, limit);
    QFETCH(int, mainRes);
    QFETCH(QList<int>, resolutions);
    QFETCH(int, lastFps);
    EncodeRecord rec = groupRecord(standard, 0x7FFFFFFF, 1, 0);
    makeChannelMode(rec);
    rec.setModelText(model);
    // Replaces the mask set by groupRecord, adding 1080p (18) so that a limit of 18 has something
    // to allow.
    rec.setMainResolutionMask(bits({0, 3, 17, 18, 20}));
    rec.setChannelLimit(0, limit);
    rec.setResolution(0, M, uint8_t(mainRes));
    const EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(rec, 0, 0);
    QCOMPARE(dataOf(lists.resolutions), resolutions);
    QCOMPARE(dataOf(lists.frameRates), oneTo(lastFps));
}

void TestEncodeCapability::badChannelsComputeNothing()
{
    // The top bit is set on purpose: a computation that got past the channel check would write
    // 0x7FFFFFFF back, and the byte comparison at the end would notice.
    EncodeRecord rec = groupRecord(0, 0x80000000u, 4, 0);
    const EncodeRecord before = rec;
    QVERIFY(!EncodeCapability::CalcStreamLimits(rec, -1, true, 0).valid);
    // Local channels are 0..31, so 32 is the first one past the end.
    QVERIFY(!EncodeCapability::CalcStreamLimits(rec, 32, false, 0).valid);
    QVERIFY(!EncodeCapability::FillMainLists(rec, -1, 0).valid);
    QVERIFY(!EncodeCapability::FillSubLists(rec, 0, -1, 0).valid);
    QVERIFY(EncodeCapability::FillSubLists(rec, 40, 0, 0).resolutions.isEmpty());
    QVERIFY(std::memcmp(rec.data(), before.data(), EncodeRecord::Size) == 0);
}

void TestEncodeCapability::oversizedGroupStaysInsideLocalBlocks()
{
    // One group claiming 65535 channels: the walk stops at local channel 31.
    EncodeRecord rec = groupRecord(0, 0x7FFFFFFF, 32, 0);
    // The stored count is far above the 32 local channels, so a walk that trusted it alone would
    // run past the last channel block.
    rec.setGroupChannels(0, 0xFFFF);
    rec.setLimitSwitch(1);
    // The main streams are at D1, so with the limit switch on each of these 720p sub streams has
    // to be lowered, which makes every step of the walk visible in the record.
    for (int ch = 0; ch < 32; ++ch) rec.setResolution(ch, S, 17);   // every sub larger than D1
    rec.setNetworkFlag(0x01020304);
    const EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(rec, 31, 0);
    QVERIFY(lists.valid);
    // Channel 31 was lowered to D1, so the walk does reach the last local channel; the unchanged
    // network flag then shows that this other field was not overwritten.
    QCOMPARE(int(rec.resolution(31, S)), 0);
    QCOMPARE(rec.networkFlag(), 0x01020304);
}

void TestEncodeCapability::selections()
{
    EncodeRecord rec = groupRecord(0, FourD1At25, 4, 0);
    ChoiceList fps;
    for (int v = 1; v <= 25; ++v) fps.append(QString::number(v), v);

    rec.setFrameRate(0, M, 30);
    // The stored 30 is first limited to 25 for standard 0 and written back; the result is the
    // position of 25 in the list, which is 24.
    QCOMPARE(EncodeCapability::SelectFrameRate(rec, 0, true, fps), 24);
    QCOMPARE(int(rec.frameRate(0, M)), 25);
    rec.setFrameRate(0, S, 12);
    QCOMPARE(EncodeCapability::SelectFrameRate(rec, 0, false, fps), 11);
    QCOMPARE(int(rec.frameRate(0, S)), 12);
    rec.setFrameRate(1, M, 30);
    // An empty list gives -1, and the record keeps its 30, so the clamped rate is not stored when
    // there is nothing to select.
    QCOMPARE(EncodeCapability::SelectFrameRate(rec, 1, true, ChoiceList()), -1);
    QCOMPARE(int(rec.frameRate(1, M)), 30);

    ChoiceList res;
    res.append("HD1", 1);
    res.append("CIF", 3);
    // A preset selection other than 0, so that the fallback of the sub stream can be told from
    // that of the main stream.
    res.selected = 1;
    rec.setResolution(0, M, 20);
    rec.setResolution(0, S, 20);
    // Code 20 is not in the list. The main stream then falls back to position 0 and the sub stream
    // to position 1, the preset selection; the stored main resolution is not changed to match.
    QCOMPARE(EncodeCapability::SelectResolution(rec, 0, true, res), 0);
    QCOMPARE(EncodeCapability::SelectResolution(rec, 0, false, res), 1);
    QCOMPARE(int(rec.resolution(0, M)), 20);
    rec.setResolution(0, S, 1);
    QCOMPARE(EncodeCapability::SelectResolution(rec, 0, false, res), 0);
    QCOMPARE(EncodeCapability::SelectResolution(rec, 0, true, ChoiceList()), -1);

    // Quality runs from 1 to 6. Values on either side, 0 and 7, both become 6, which is position
    // 5, and the corrected value is stored. A value in range is kept, so 3 gives position 2.
    for (int stored : {0, 7}) {
        rec.setQuality(2, S, uint8_t(stored));
        QCOMPARE(EncodeCapability::SelectQuality(rec, 2, false), 5);
        QCOMPARE(int(rec.quality(2, S)), 6);
    }
    rec.setQuality(2, M, 3);
    QCOMPARE(EncodeCapability::SelectQuality(rec, 2, true), 2);
    QCOMPARE(int(rec.quality(2, M)), 3);
}

// A sub size the main resolution's sub mask lacks becomes the largest one the sub list then
// offers; a size the mask holds, or a mask holding none, is left alone.
void TestEncodeCapability::fitSubResolution_data()
{
    QTest::addColumn<uint32_t>("capacity");
    QTest::addColumn<int>("limitSwitch");
    QTest::addColumn<int>("mainRes");
    QTest::addColumn<int>("subRes");
    QTest::addColumn<int>("fitted");
    QTest::newRow("held by the mask") << 0x7FFFFFFFu << 0 << 0 << 3 << 3;
    // The mask for a D1 main stream holds HD1, CIF and QCIF but not D1 itself, so the largest of
    // those is taken.
    QTest::newRow("D1 under D1: HD1") << 0x7FFFFFFFu << 0 << 0 << 0 << 1;
    QTest::newRow("720p under 720p: D1") << 0x7FFFFFFFu << 0 << 17 << 17 << 0;
    // Four main streams at D1 and 25 frames use the whole 40550400, so no larger sub size has room
    // and QCIF (4) is what remains.
    QTest::newRow("no capacity left: the smallest") << FourD1At25 << 0 << 0 << 0 << 4;
    QTest::newRow("limit switch: not above the main") << 0x7FFFFFFFu << 1 << 3 << 0 << 3;
    // The main stream is WD1, for which groupRecord sets no sub mask. There is nothing to choose
    // from, so the stored D1 stays.
    QTest::newRow("a mask holding none") << 0x7FFFFFFFu << 0 << 20 << 0 << 0;
    // Code 40 has no bit in a 32-bit mask, so it must count as missing without being used as a
    // shift, and the result is HD1 as for D1 above.
    QTest::newRow("a code above 31") << 0x7FFFFFFFu << 0 << 0 << 40 << 1;
}

void TestEncodeCapability::fitSubResolution()
{
    QFETCH(uint32_t, capacity);
    QFETCH(int, limitSwitch);
    QFETCH(int, mainRes);
    QFETCH(int, subRes);
    QFETCH(int, fitted);
    EncodeRecord rec = groupRecord(0, capacity, 4, 0);
    rec.setStreamFlags(2);
    rec.setLimitSwitch(uint8_t(limitSwitch));
    rec.setResolution(1, M, uint8_t(mainRes));
    rec.setResolution(1, S, uint8_t(subRes));
    // The return value tells whether the stored size was changed, so it must be true exactly when
    // the fitted code differs from the one set.
    QCOMPARE(EncodeCapability::FitSubResolution(rec, 1, 1), fitted != subRes);
    QCOMPARE(int(rec.resolution(1, S)), fitted);
    QVERIFY(!EncodeCapability::FitSubResolution(rec, -1, 1));
    QVERIFY(!EncodeCapability::FitSubResolution(rec, 32, 1));
}

// Provides a main function that runs without a GUI application. Because the Q_OBJECT class is
// defined in this .cpp, the moc output has to be included after it, or the slots would have no
// meta-object code to link against.
QTEST_GUILESS_MAIN(TestEncodeCapability)
#include "tst_encodecapability.moc"
