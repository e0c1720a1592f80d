// Layout of the 2424-byte TCP/IP record: card count, network block, DNS block, address sets.
#ifndef TCPIPRECORD_H
#define TCPIPRECORD_H

#include "records/DeviceBlocks.h"

namespace TcpIpRecord {
namespace B = DeviceBlocks;
constexpr int Size = 2424;
constexpr int CardCount = 0;
constexpr int NetworkBlock = 4;                        constexpr int NetworkBlockSize = B::NetworkSize;
// The offsets chain: each block starts where the one before it ends, so a size changed in
// DeviceBlocks moves everything after it.
constexpr int DnsBlock = NetworkBlock + B::NetworkSize; // 1932
constexpr int DnsBlockSize = B::DnsSize;
constexpr int AddressSetFlag = DnsBlock + B::DnsSize;   // 2220
// The flag takes four bytes, so the sets start at 2220 + 4 = 2224.
constexpr int AddressSetBlock = AddressSetFlag + 4;      // 2224
constexpr int AddressSetBlockSize = B::AddressSetsSize;
constexpr int AddressSize = B::Network::AddressSize;
constexpr int MacSize = B::Network::MacSize;
constexpr int MaxCards = B::Network::MaxCards;
constexpr int CardSize = B::Network::CardSize;
constexpr int SetPairs = B::AddressSets::Pairs;

// Start of the entry of card c, counted from 0 and not checked against MaxCards. Entries are 92
// bytes apart, so the MAC of card 1 is at 88 + 92 = 180.
constexpr int card(int c) { return NetworkBlock + B::Network::CardsOffset + c * B::Network::CardSize; }
constexpr int cardIp(int c) { return card(c) + B::Network::CardIp; }          // 36 + 92c
constexpr int cardMask(int c) { return card(c) + B::Network::CardMask; }      // 52 + 92c
constexpr int cardGateway(int c) { return card(c) + B::Network::CardGateway; } // 68 + 92c
constexpr int cardFlags(int c) { return card(c) + B::Network::CardFlags; }    // 86 + 92c
constexpr int cardMac(int c) { return card(c) + B::Network::CardMac; }        // 88 + 92c
constexpr int dnsFirst() { return DnsBlock + B::Dns::First; }                 // 1932
constexpr int dnsAlternate() { return DnsBlock + B::Dns::Alternate; }         // 1948

// Start of pair c, again from 0 and unchecked. Pairs are 96 bytes apart, and the DHCP half lies 48
// bytes after the manual one: for pair 1 the addresses are at 2328 and 2376.
constexpr int pair(int c) { return AddressSetBlock + B::AddressSets::PairsOffset + c * B::AddressSets::PairSize; }
constexpr int manualIp(int c) { return pair(c) + B::AddressSets::ManualIp; }      // 2232 + 96c
constexpr int manualMask(int c) { return pair(c) + B::AddressSets::ManualMask; }
constexpr int manualGateway(int c) { return pair(c) + B::AddressSets::ManualGateway; }
constexpr int dhcpIp(int c) { return pair(c) + B::AddressSets::DhcpIp; }          // 2280 + 96c
constexpr int dhcpMask(int c) { return pair(c) + B::AddressSets::DhcpMask; }
constexpr int dhcpGateway(int c) { return pair(c) + B::AddressSets::DhcpGateway; }

constexpr unsigned char FlagDhcp = B::Network::FlagDhcp;
constexpr unsigned char FlagKeep = B::Network::FlagKeep;

// The offsets are sums of sizes defined elsewhere, so these stop the build when a size changes
// instead of letting fields shift silently. Index 1 is used as well as 0 because only it tests the
// distance between entries.
static_assert(cardIp(0) == 36 && cardFlags(0) == 86 && cardMac(1) == 180, "card entry layout");
static_assert(dnsAlternate() == 1948 && AddressSetFlag == 2220 && dhcpGateway(1) == 2408, "record layout");
}

#endif
