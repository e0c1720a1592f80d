// What a recorder does with a stream setting beyond its limits when its profile says it
// adapts: it stores the limit instead of refusing the block, and says nothing about it.
#ifndef SIM_SIMADAPT_H
#define SIM_SIMADAPT_H

#include <QByteArray>

namespace sim {

class SimAdapt
{
public:
    // 0: that setting is not adapted (the block is checked and refused as usual).
    int maxBitRate = 0;   // kbit/s
    int maxFps = 0;

    bool adapts() const { return maxBitRate > 0 || maxFps > 0; }
    // The local encode block with every stream of the first localChannels channels clamped.
    QByteArray localEncode(QByteArray block, int localChannels) const;
    // The network encode block with every stream that differs from current clamped.
    QByteArray netEncodeConfig(QByteArray block, const QByteArray& current) const;
};

}

#endif
