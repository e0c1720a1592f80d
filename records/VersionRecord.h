// Layout of the 1296-byte version record.
#ifndef VERSIONRECORD_H
#define VERSIONRECORD_H

#include <QtGlobal>

namespace VersionRecord {
constexpr int Size = 1296;
constexpr int VideoInputs = 0;
constexpr int AudioInputs = 4;
constexpr int AlarmInputs = 8;
constexpr int AlarmOutputs = 12;
constexpr int Serial = 16;      constexpr int SerialSize = 128;
constexpr int Version = 144;    constexpr int VersionSize = 128;
constexpr int Reserved = 272;   constexpr int ReservedSize = 1024;

// The fields a reader shows, by their names in orvconfig-cli's device facts: a text that ends
// at its first NUL or at the field's end, or an int32.
struct Field {
    const char* name;
    int offset;
    int size;
    bool text;
    const char* label; // the caption the page shows it under (LabelContext)
};
// The translation context of the labels: the page's own.
constexpr const char* LabelContext = "VersionDlg";
constexpr int FieldCount = 6;
inline constexpr Field Fields[FieldCount] = {
    {"serial", Serial, SerialSize, true, QT_TRANSLATE_NOOP("VersionDlg", "SN")},
    {"version", Version, VersionSize, true, QT_TRANSLATE_NOOP("VersionDlg", "Software Version")},
    {"videoInputs", VideoInputs, 4, false, QT_TRANSLATE_NOOP("VersionDlg", "Video In")},
    {"audioInputs", AudioInputs, 4, false, QT_TRANSLATE_NOOP("VersionDlg", "Audio In")},
    {"alarmInputs", AlarmInputs, 4, false, QT_TRANSLATE_NOOP("VersionDlg", "Alarm In")},
    {"alarmOutputs", AlarmOutputs, 4, false, QT_TRANSLATE_NOOP("VersionDlg", "Alarm Out")},
};
}

#endif
