/*
 * Binds each setting's name and caption to its place in the record, so code that walks the table
 * needs no offsets of its own. A field stores a function rather than a number, because a card's
 * offset depends on the card index.
 */
#include "records/TcpIpFields.h"

#include "records/TcpIpRecord.h"

#include <QtGlobal>

namespace TcpIpFields {

namespace {

namespace T = TcpIpRecord;

// Takes and ignores an index only to fit Field's int (*)(int) pointer.
int dnsFirst(int) { return T::dnsFirst(); }
int dnsAlternate(int) { return T::dnsAlternate(); }

// Count must match the rows: a missing row would still compile and leave a zeroed Field with null
// pointers at the end.
const std::array<Field, Count> kFields = {{
    {Scope::Card, "dhcp", Type::Flag, &T::cardFlags, 1, T::FlagDhcp, Empty::Never, "DHCP", QT_TRANSLATE_NOOP("TcpIpDlg", "DHCP")},
    {Scope::Card, "ip", Type::Address, &T::cardIp, T::AddressSize, 0, Empty::WithDhcp, "IP address", QT_TRANSLATE_NOOP("TcpIpDlg", "IP Address")},
    {Scope::Card, "mask", Type::Mask, &T::cardMask, T::AddressSize, 0, Empty::WithDhcp, "subnet mask", QT_TRANSLATE_NOOP("TcpIpDlg", "Subnet Mask")},
    {Scope::Card, "gateway", Type::Address, &T::cardGateway, T::AddressSize, 0, Empty::Always, "gateway", QT_TRANSLATE_NOOP("TcpIpDlg", "Gateway")},
    {Scope::Dns, "first", Type::Address, &dnsFirst, T::AddressSize, 0, Empty::Always, "DNS server",
     QT_TRANSLATE_NOOP("TcpIpDlg", "First DNS Server")},
    {Scope::Dns, "alternate", Type::Address, &dnsAlternate, T::AddressSize, 0, Empty::Always, "DNS server",
     QT_TRANSLATE_NOOP("TcpIpDlg", "Alternate DNS Server")},
}};

} // namespace

const std::array<Field, Count>& all()
{
    return kFields;
}

}
