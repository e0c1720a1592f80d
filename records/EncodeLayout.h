// Offsets of the 58336-byte encode record and of the blocks inside it. The device client
// assembles the record from these; EncodeRecord gives typed access on top of them.
#ifndef ENCODELAYOUT_H
#define ENCODELAYOUT_H

#include "records/DeviceBlocks.h"

namespace EncodeLayout {
namespace B = DeviceBlocks;
constexpr int Size = 58336;
constexpr int VideoStandard = 0;
constexpr int ChannelCount = 4;
constexpr int AudioCount = 8;
constexpr int DeviceTypeValid = 12;
constexpr int DeviceType = 16;            constexpr int DeviceTypeSize = B::DeviceTypeSize;      // 832
constexpr int ChannelLimitsValid = 848;
constexpr int ChannelLimits = 852;        constexpr int ChannelLimitsSize = B::ChannelLimitsSize; // 392
constexpr int ChannelCountsValid = 1244;
constexpr int ChannelCounts = 1248;       constexpr int ChannelCountsSize = B::ChannelCountsSize; // 16
constexpr int EncodeAbilityValid = 1264;
constexpr int EncodeAbility = 1268;       constexpr int EncodeAbilitySize = B::EncodeAbilitySize; // 660
constexpr int LocalSettingsFlag = 1928;
constexpr int LocalChannels = 1932;       constexpr int LocalChannelsSize = B::LocalEncodeSize;   // 12288
constexpr int LocalChannelSize = 384;     constexpr int MaxLocalChannels = 32;
constexpr int NetworkFlag = 14220;
constexpr int NetAbilityMain = 14224;     constexpr int NetAbilitySize = B::NetEncodeAbilitySize; // 20748
constexpr int NetAbilitySub = 34972;
constexpr int NetConfigMain = 55720;      constexpr int NetConfigSize = B::NetEncodeConfigSize;   // 1164
constexpr int NetConfigSub = 56884;
constexpr int ModelText = 58048;          constexpr int ModelTextSize = B::ModelTextSize;         // 32
constexpr int NetAbilityWords = 58080;    constexpr int NetAbilityWordSize = B::NetAbilityWordSize; // 8
constexpr int MaxNetChannels = 32;

// Inside DeviceTypeInfo.
constexpr int DevTypeText = 4;    constexpr int DevTypeTextSize = 32;
constexpr int DevModeText = 36;   constexpr int DevModeTextSize = 512;
constexpr int DevFlags = 548;
constexpr uint32_t DevFlagChannelLimits = 0x200;
// Inside ChannelLimitTable: int32 at 12 + 12 * ch.
constexpr int LimitFirst = 12;    constexpr int LimitStride = 12;
// Inside ChannelCounts.
constexpr int CountsLocal = 4;    constexpr int CountsNetwork = 8;
// Inside EncodeAbility.
constexpr int AbMainResMask = 4;
constexpr int AbCompressionMask = 8;
constexpr int AbStreamFlags = 12;
constexpr int AbSubResMasks = 16;         // 32 x uint32
constexpr int AbGroupCount = 144;
constexpr int AbGroups = 148;             constexpr int GroupSize = 12;  constexpr int MaxGroups = 32;
constexpr int AbFpsLimits = 532;          // 32 x uint8
constexpr int AbLimitSwitch = 564;
// Inside ChannelGroup.
constexpr int GroupCapacity = 0;  constexpr int GroupChannels = 4;  constexpr int GroupSharing = 6;
// Inside LocalChannelBlock.
constexpr int ChMainStream = 36;  constexpr int ChSubStreams = 108;  constexpr int StreamSize = 24;  constexpr int SubStreamEntries = 3;
// Inside StreamBlock.
constexpr int StOn = 0, StRateControl = 1, StFrameRate = 2, StCompression = 3, StResolution = 4, StQuality = 5,
              StBitRate = 6, StAudio = 8;
// Inside NetEncodeAbility.
constexpr int NaNoChoices = 12;           // 32 x int32
constexpr int NaEntries = 140;            constexpr int NaEntrySize = 644;  constexpr int NaChoiceSize = 20;  constexpr int NaMaxChoices = 32;
constexpr int NcCompression = 0, NcWidth = 4, NcHeight = 8, NcMaxFps = 12, NcMaxBitRate = 16;
// Inside NetEncodeConfig.
constexpr int NeLocked = 12;              // 32 x int32
constexpr int NeBlocks = 140;             constexpr int NetStreamSize = 32;
constexpr int NsCompression = 0, NsWidth = 4, NsHeight = 8, NsFrameRate = 12, NsReserved = 16, NsQuality = 20,
              NsRateControl = 24, NsBitRate = 28;

static_assert(LocalChannels + LocalChannelsSize == NetworkFlag, "local blocks end at the network flag");
static_assert(NetAbilityMain + NetAbilitySize == NetAbilitySub, "ability blocks");
static_assert(NetAbilitySub + NetAbilitySize == NetConfigMain, "config blocks");
static_assert(NetConfigSub + NetConfigSize == ModelText, "model text");
static_assert(NetAbilityWords + MaxNetChannels * NetAbilityWordSize == Size, "record size");
static_assert(NaEntries + MaxNetChannels * NaEntrySize == NetAbilitySize, "ability entries");
static_assert(NeBlocks + MaxNetChannels * NetStreamSize == NetConfigSize, "config entries");
}

#endif
