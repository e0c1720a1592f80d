// The writable stream settings of an encode record as document fields, by channel number
// as the console counts them (local channels first, then network channels):
//   {"channels": {"1": {"main": {...}, "sub": {...}}, ...}}
// A local stream has on, rateControl, fps, compression (main only), resolution, quality,
// bitRate, audio; a network stream has compression, width, height, fps, quality,
// rateControl, bitRate. Streams the recorder locks, or whose channel cannot be set, are left out.
#ifndef ENCODESETTINGS_H
#define ENCODESETTINGS_H

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class JsonCheck;

class EncodeSettings
{
public:
    static constexpr int MaxChannelNumber = 64;   // 32 local and 32 network channels

    static QJsonObject decode(const QByteArray& record);
    static void apply(const QJsonObject& settings, const QString& path, QByteArray* record, JsonCheck& check);
    // The local channel blocks and the network streams the recorder does not lock.
    static void restoreRaw(const QByteArray& raw, QByteArray* record);
};

#endif
