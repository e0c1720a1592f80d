// The TCP/IP record's settings described once: their names in orvconfig-cli's documents
// ("cards.N.<name>", "dns.<name>"), where they lie in the record and what they hold. The
// document codec, its checks and its documentation follow this table.
#ifndef TCPIPFIELDS_H
#define TCPIPFIELDS_H

#include <array>

namespace TcpIpFields {

enum class Scope { Card, Dns };            // one per network card, or one for the record
enum class Type { Flag, Address, Mask };   // a bit of a byte, or a NUL-terminated dotted quad

// When an address may be left empty: never, only with DHCP on (the recorder then takes it
// from the server), or always (an unset address).
enum class Empty { Never, WithDhcp, Always };

struct Field
{
    Scope scope;
    const char* name;
    Type type;
    int (*offset)(int card);   // in the record; a DNS field ignores CARD
    int width;                 // bytes
    unsigned char bit;         // of a flag
    Empty empty;               // of an address
    const char* deviceName;    // in the recorder's refusals
    const char* label;         // the caption the page shows it under (LabelContext)
};

// The translation context of the labels: the page's own.
constexpr const char* LabelContext = "TcpIpDlg";

constexpr int Count = 6;
// Cards' fields first, each group in the order the document is checked in.
const std::array<Field, Count>& all();

}

#endif
