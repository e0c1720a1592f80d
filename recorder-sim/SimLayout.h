// Offsets the simulated recorder fills in the areas the client does not read. Their meaning
// is the recorder's own; the client carries them through unchanged.
#ifndef SIM_SIMLAYOUT_H
#define SIM_SIMLAYOUT_H

namespace sim {
namespace SimLayout {

// ChannelCounts: total channel count in the first word.
constexpr int CountsTotal = 0;
// EncodeAbility: local channel count in the first word.
constexpr int AbilityChannels = 0;
// Heads of the NetEncodeAbility and NetEncodeConfig blocks: stream (0 main, 1 sub) and the
// number of network channels.
constexpr int NetHeadStream = 0;
constexpr int NetHeadChannels = 4;
constexpr int NetHeadSize = 12;
// 32-byte ability-word block: the channel number it describes.
constexpr int AbilityBlockChannel = 0;
// LocalChannelBlock: the channel number.
constexpr int LocalChannelNumber = 0;
// DiskEntry: the disk's mode (1 read/write, 2 read only, 3 redundant) in a byte the page
// does not show.
constexpr int DiskMode = 10;

}
}

#endif
