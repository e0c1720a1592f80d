// The tool's settings document (JSON), format "orvconfig-settings" version 1:
//   format, formatVersion   identify the document; a newer version is refused
//   exportedAt, recorder    when and from where it was exported (informative)
//   device                  read-only facts: model, serial, version, counts, disks
//   settings                writable settings by page: tcpip, encode, recordplan
//   raw                     every record read, base64, so nothing undecoded is lost
// A document may hold only some pages, or only some fields of a page.
#ifndef SETTINGSDOCUMENT_H
#define SETTINGSDOCUMENT_H

#include "cli/CliTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct RecordSet;
class JsonCheck;

class SettingsDocument
{
public:
    // A settings document nests some eight levels; far deeper is refused before it is built.
    static constexpr int MaxDepth = 32;

    // Reads and checks a whole document; the error names the file, the field and the reason,
    // and field, when given, gets the field alone. Path "-" is standard input.
    static bool load(const QString& path, SettingsDocument* out, QString* error, QString* field = nullptr);
    // A UTF-8 byte-order mark before the text is dropped first.
    static bool parse(const QByteArray& data, SettingsDocument* out, QString* error, QString* field = nullptr);
    static SettingsDocument fromRecorder(const RecordSet& records, const QString& address, int port);

    QByteArray toJson() const;
    const QJsonObject& root() const { return m_root; }
    QJsonObject device() const;
    bool hasSettings(PageKind page) const;
    QJsonObject settings(PageKind page) const;
    // The page's raw record, or empty when the document has none.
    QByteArray raw(PageKind page) const;
    // What the settings of these pages hold that is applied as it is but was hardly meant,
    // each as "field: reason".
    QStringList warnings(const QList<PageKind>& pages) const;

    // The page's settings decoded from its record (writable pages only).
    static QJsonObject decodeSettings(PageKind page, const QByteArray& record);
    // Checks settings of a writable page and, with a record, writes them into it.
    static void applySettings(PageKind page, const QJsonObject& settings, const QString& path, QByteArray* record,
                              JsonCheck& check);
    static void restoreRaw(PageKind page, const QByteArray& raw, QByteArray* record);

private:
    QJsonObject m_root;
};

#endif
