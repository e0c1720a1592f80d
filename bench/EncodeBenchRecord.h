// A realistic 32-channel encode record shared by the encode benchmarks: eight groups of four
// local channels alternating the two sharing modes, main and sub streams on.
#ifndef ENCODEBENCHRECORD_H
#define ENCODEBENCHRECORD_H

#include "records/EncodeRecord.h"

inline EncodeRecord realisticRecord()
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

#endif
