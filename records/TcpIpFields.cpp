#include "records/TcpIpFields.h"

#include "records/TcpIpRecord.h"

namespace TcpIpFields {

namespace {

namespace T = TcpIpRecord;

int dnsFirst(int) { return T::dnsFirst(); }
int dnsAlternate(int) { return T::dnsAlternate(); }

const std::array<Field, Count> kFields = {{
    {Scope::Card, "dhcp", Type::Flag, &T::cardFlags, 1, T::FlagDhcp, Empty::Never, "DHCP"},
    {Scope::Card, "ip", Type::Address, &T::cardIp, T::AddressSize, 0, Empty::WithDhcp, "IP address"},
    {Scope::Card, "mask", Type::Mask, &T::cardMask, T::AddressSize, 0, Empty::WithDhcp, "subnet mask"},
    {Scope::Card, "gateway", Type::Address, &T::cardGateway, T::AddressSize, 0, Empty::Always, "gateway"},
    {Scope::Dns, "first", Type::Address, &dnsFirst, T::AddressSize, 0, Empty::Always, "DNS server"},
    {Scope::Dns, "alternate", Type::Address, &dnsAlternate, T::AddressSize, 0, Empty::Always, "DNS server"},
}};

} // namespace

const std::array<Field, Count>& all()
{
    return kFields;
}

}
