// Checks a written block the way a recorder would before taking it. Each check returns an
// empty text when the block may be taken, else the reason for refusing it.
#ifndef SIM_BLOCKVALIDATOR_H
#define SIM_BLOCKVALIDATOR_H

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace sim {

struct DeviceImage;

class BlockValidator
{
public:
    // A dotted quad of four decimal octets 0..255 (one to three digits each).
    static bool isDottedQuad(const QByteArray& text);
    // No address: an empty text, or the three dots of an editor with empty fields.
    static bool isEmptyAddress(const QByteArray& text);
    // Contiguous ones followed by zeros.
    static bool isSubnetMask(const QByteArray& text);

    static QString network(const QByteArray& block, int cardCount);
    static QString dns(const QByteArray& block);
    static QString localEncode(const QByteArray& block, const DeviceImage& device);
    // current: the recorder's block now; ability: the matching NetEncodeAbility.
    static QString netEncodeConfig(const QByteArray& block, const QByteArray& current,
                                   const QByteArray& ability, int networkChannels);
    static QString recordPlan(const QByteArray& block);
    // Every settings block of device, family by family (SimFamily). reference: the device whose
    // blocks device's are compared with (current of netEncodeConfig).
    static QString settings(const DeviceImage& device, const DeviceImage& reference);
};

}

#endif
