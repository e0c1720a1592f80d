// Cost of computing one local channel's complete choice lists (main and sub resolutions and
// frame rates, both bit-rate lists) on a realistic 32-channel encode record.
#include "pages/encode/BitRate.h"
#include "pages/encode/EncodeCapability.h"

#include <chrono>
#include <cstdio>

namespace {

EncodeRecord realisticRecord()
{
    constexpr int Main = EncodeRecord::MainStream;
    EncodeRecord rec;
    rec.setVideoStandard(0);
    rec.setChannelCount(32);
    rec.setAudioCount(16);
    rec.setLocalChannelCount(32);
    rec.setDeviceTypeValid(1);
    rec.setDeviceTypeText("KV_DVR_8632");
    rec.setModeText("NORMAL");
    rec.setModelText("KV_DVR_8632");
    rec.setStreamFlags(2 | 4);
    rec.setCompressionMask((1u << 7) | (1u << 11));
    // D1, HD1, CIF, QCIF, 720p, 1080p, 960p, WD1.
    const uint32_t mainMask = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4) | (1u << 17) | (1u << 18) | (1u << 19) | (1u << 20);
    rec.setMainResolutionMask(mainMask);
    for (int res = 0; res < 32; ++res) rec.setSubResolutionMask(res, (1u << 3) | (1u << 4) | (1u << 1) | (1u << 0));
    rec.setLimitSwitch(1);
    rec.setFpsLimit(18, 15);
    rec.setFpsLimit(19, 20);
    // Eight groups of four channels, alternating the two sharing modes.
    rec.setGroupCount(8);
    for (int g = 0; g < 8; ++g) rec.setGroup(g, 4u * 921600u * 25u, 4, uint16_t(g % 2));
    const int mainRes[4] = {17, 0, 20, 3};
    for (int ch = 0; ch < 32; ++ch) {
        rec.setStreamOn(ch, Main, 1);
        rec.setResolution(ch, Main, uint8_t(mainRes[ch % 4]));
        rec.setFrameRate(ch, Main, uint8_t(ch % 3 == 0 ? 25 : 15));
        rec.setCompression(ch, Main, 7);
        rec.setQuality(ch, Main, 4);
        rec.setBitRate(ch, Main, 2048);
        rec.setStreamOn(ch, 0, 1);
        rec.setResolution(ch, 0, 3);
        rec.setFrameRate(ch, 0, 25);
        rec.setBitRate(ch, 0, 512);
    }
    return rec;
}

} // namespace

int main()
{
    EncodeRecord rec = realisticRecord();
    const int flag = EncodeCapability::SubStreamFlag(rec);
    constexpr int Rounds = 2000;
    long long sink = 0;

    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < Rounds; ++round) {
        for (int ch = 0; ch < 32; ++ch) {
            const EncodeCapability::StreamLists mainLists = EncodeCapability::FillMainLists(rec, ch, flag);
            const EncodeCapability::StreamLists subLists = EncodeCapability::FillSubLists(rec, ch, 0, flag);
            const ChoiceList mainRates = BitRate::ShowBitRate(rec, ch, true);
            const ChoiceList subRates = BitRate::ShowBitRate(rec, ch, false);
            sink += mainLists.resolutions.count() + mainLists.frameRates.count() + subLists.resolutions.count() +
                    subLists.frameRates.count() + mainRates.selected + subRates.selected;
        }
    }
    const auto end = std::chrono::steady_clock::now();

    const double totalUs = std::chrono::duration<double, std::micro>(end - start).count();
    const double perChannel = totalUs / (double(Rounds) * 32);
    std::printf("encode choice lists: %.2f us per channel (%d channels x %d rounds, checksum %lld)\n", perChannel, 32,
                Rounds, sink);
    return perChannel < 1000.0 ? 0 : 1;
}
