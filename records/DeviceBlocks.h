// Commands, sizes, timeouts and the offsets inside the device library's blocks.
// Shared by the device client, the substitute library and the recorder simulator.
#ifndef DEVICEBLOCKS_H
#define DEVICEBLOCKS_H

#include <cstdint>

namespace DeviceBlocks {

// GetDeviceConfig / SetDeviceConfig commands and block sizes.
constexpr int32_t CmdDeviceConfig = 1;   constexpr int32_t DeviceConfigSize = 592;
constexpr int32_t CmdNetwork = 2;        constexpr int32_t NetworkSize = 1928;
constexpr int32_t CmdLocalEncode = 3;    constexpr int32_t LocalEncodeSize = 12288;
constexpr int32_t CmdRecordPlan = 5;     constexpr int32_t RecordPlanSize = 37888;
constexpr int32_t CmdDns = 28;           constexpr int32_t DnsSize = 288;

// QueryDeviceState queries and block sizes.
constexpr int32_t QueryDisks = 4;        constexpr int32_t DiskListSize = 3076;
constexpr int32_t QueryNetDisks = 10;
constexpr int32_t QueryDeviceInfo = 15;  constexpr int32_t DeviceInfoSize = 1000;
constexpr int32_t QueryEncodeAbility = 17; constexpr int32_t EncodeAbilitySize = 660;
constexpr int32_t QueryModelText = 20;   constexpr int32_t ModelTextSize = 32;

// ControlDevice commands; the parameter block is a DiskCommand.
constexpr int32_t CtrlDisk = 2;
constexpr int32_t CtrlNetDisk = 103;
constexpr int32_t DiskCommandSize = 12;

// Fixed-size query blocks.
constexpr int32_t ChannelCountsSize = 16;
constexpr int32_t DeviceTypeSize = 832;
constexpr int32_t ChannelLimitsSize = 392;
constexpr int32_t AddressSetsSize = 200;
constexpr int32_t NetEncodeAbilitySize = 20748;
constexpr int32_t NetEncodeConfigSize = 1164;
constexpr int32_t NetAbilityBlockSize = 32;
constexpr int32_t NetAbilityWordOffset = 16;   // bytes 16..23 of the 32-byte block
constexpr int32_t NetAbilityWordSize = 8;

// Timeouts in milliseconds.
constexpr int32_t TimeoutConfig = 3000;
constexpr int32_t TimeoutLocalEncodeSave = 5000;
constexpr int32_t TimeoutDisks = 5000;
constexpr int32_t TimeoutDeviceInfo = 3000;
constexpr int32_t TimeoutEncodeAbility = 3000;
constexpr int32_t TimeoutModelText = 1000;
constexpr int32_t TimeoutControl = 50000;

constexpr int32_t AllChannels = -1;

// Device-configuration block (command 1).
namespace DeviceConfig {
constexpr int SerialOffset = 460;  constexpr int SerialSize = 48;
constexpr int VideoInputs = 557;
constexpr int AudioInputs = 558;
constexpr int AlarmInputs = 562;
constexpr int AlarmOutputs = 563;
constexpr int NetworkCards = 564;
constexpr int VideoStandard = 586;
}

// Device-information block (query 15).
namespace DeviceInfo {
constexpr int VersionOffset = 88;  constexpr int VersionSize = 128;  // NUL-terminated text
constexpr int BuildDate = 216;     // uint32: year << 16 | month << 8 | day
}

// Network block (command 2): 92-byte card entries from block offset 32.
namespace Network {
constexpr int CardsOffset = 32;
constexpr int CardSize = 92;
constexpr int MaxCards = 20;       // (1928 - 32) / 92
constexpr int CardIp = 0;       constexpr int CardMask = 16;   constexpr int CardGateway = 32;
constexpr int CardPort = 48;    constexpr int CardFlags = 50;  constexpr int CardMac = 52;
constexpr int AddressSize = 16; constexpr int MacSize = 40;
constexpr uint8_t FlagDhcp = 0x02;
constexpr uint8_t FlagKeep = 0x04;
}

// DNS block (command 28).
namespace Dns {
constexpr int First = 0;  constexpr int Alternate = 16;  constexpr int AddressSize = 16;
}

// Address-set block (QueryAddressSets): per card 0 and 1 a 96-byte pair from offset 8.
namespace AddressSets {
constexpr int PairsOffset = 8;  constexpr int PairSize = 96;  constexpr int Pairs = 2;
constexpr int ManualIp = 0, ManualMask = 16, ManualGateway = 32, DhcpIp = 48, DhcpMask = 64, DhcpGateway = 80;
}

// Disk list (queries 4 and 10): count, then 256 twelve-byte entries.
namespace DiskList {
constexpr int Count = 0;  constexpr int EntriesOffset = 4;  constexpr int EntrySize = 12;  constexpr int MaxEntries = 256;
constexpr int Total = 0, Free = 4, Status = 8, Number = 9;
}

// DiskCommand (ControlDevice parameter).
namespace DiskCommand {
constexpr int Reserved = 0, DiskIndex = 4, Operation = 8;
constexpr int32_t OpFormat = 0, OpReadWrite = 1, OpReadOnly = 2, OpRedundant = 3;
}

} // namespace DeviceBlocks

#endif
