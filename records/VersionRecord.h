// Layout of the 1296-byte version record.
#ifndef VERSIONRECORD_H
#define VERSIONRECORD_H

namespace VersionRecord {
constexpr int Size = 1296;
constexpr int VideoInputs = 0;
constexpr int AudioInputs = 4;
constexpr int AlarmInputs = 8;
constexpr int AlarmOutputs = 12;
constexpr int Serial = 16;      constexpr int SerialSize = 128;
constexpr int Version = 144;    constexpr int VersionSize = 128;
constexpr int Reserved = 272;   constexpr int ReservedSize = 1024;
}

#endif
