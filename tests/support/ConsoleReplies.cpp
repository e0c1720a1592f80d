/*
 * Builds the replies and raw data blocks that a test scripts into FakeSdk. Each block starts as
 * zeros at its full record size and then gets a few fields written at the offsets of DeviceBlocks,
 * so a field not set here reads as zero. The blocks become replies through ok, while loginReply
 * makes its own.
 */
#include "support/ConsoleReplies.h"

#include "records/DeviceBlocks.h"
#include "records/RecordBytes.h"

namespace B = DeviceBlocks;
namespace RB = RecordBytes;

namespace ConsoleReplies {

FakeSdk::Reply ok(const QByteArray& block)
{
    FakeSdk::Reply r;
    r.result = 1;
    r.block = block;
    return r;
}

FakeSdk::Reply fail()
{
    FakeSdk::Reply r;
    r.result = 0;
    // FakeSdk stores this code when it hands out the reply, so a GetSdkLastError that follows the
    // failed call returns it.
    r.lastError = KV_ERR_REFUSED;
    return r;
}

FakeSdk::Reply loginReply(int32_t handle, int32_t error)
{
    FakeSdk::Reply r;
    r.result = handle;
    r.loginError = error;
    r.block = QByteArray(KV_LOGININFO_SIZE, '\0');
    r.block[KV_LOGININFO_CHANNELS_OFFSET] = char(8);
    return r;
}

QByteArray deviceConfig(int videoInputs)
{
    QByteArray b(B::DeviceConfigSize, '\0');
    // The cast keeps the low eight bits, so counts must lie in 0 to 255; 256 would be stored as 0.
    RB::setU8(b.data(), b.size(), B::DeviceConfig::VideoInputs, uint8_t(videoInputs));
    RB::setU8(b.data(), b.size(), B::DeviceConfig::AudioInputs, 4);
    RB::setU8(b.data(), b.size(), B::DeviceConfig::AlarmInputs, 16);
    RB::setU8(b.data(), b.size(), B::DeviceConfig::AlarmOutputs, 2);
    RB::setU8(b.data(), b.size(), B::DeviceConfig::NetworkCards, 2);
    RB::setText(b.data(), b.size(), B::DeviceConfig::SerialOffset, B::DeviceConfig::SerialSize, "SN-CONSOLE-1");
    return b;
}

QByteArray deviceInfo(const QByteArray& version)
{
    QByteArray b(B::DeviceInfoSize, '\0');
    RB::setText(b.data(), b.size(), B::DeviceInfo::VersionOffset, B::DeviceInfo::VersionSize, version);
    // Year in the upper 16 bits, then month and day in one byte each, which gives 0x07EA030E.
    RB::setU32(b.data(), b.size(), B::DeviceInfo::BuildDate, (2026u << 16) | (3u << 8) | 14u);
    return b;
}

QByteArray networkBlock(const QByteArray& ip)
{
    QByteArray b(B::NetworkSize, '\0');
    // Field offsets count from the start of a card, so the card's own offset is added to each.
    const int card0 = B::Network::CardsOffset;
    RB::setText(b.data(), b.size(), card0 + B::Network::CardIp, B::Network::AddressSize, ip);
    RB::setText(b.data(), b.size(), card0 + B::Network::CardMask, B::Network::AddressSize, "255.255.255.0");
    RB::setText(b.data(), b.size(), card0 + B::Network::CardGateway, B::Network::AddressSize, "10.0.0.1");
    return b;
}

}
