/*
 * Builds, reads and checks the JSON document that carries a recorder's settings, as readable
 * fields and as raw base64 records side by side. fromRecorder makes one from records; load and
 * parse take one from a file or from bytes and store it only after every check has passed. Work on
 * a single page goes through the switches to that page's settings class. parse calls applySettings
 * with a null record, so the code that changes a record is also the code that validates the
 * document.
 */
#include "cli/SettingsDocument.h"

#include "cli/DeviceFacts.h"
#include "cli/EncodeSettings.h"
#include "cli/JsonCheck.h"
#include "cli/JsonDuplicates.h"
#include "cli/RecordPlanSettings.h"
#include "cli/RecordSet.h"
#include "cli/TcpIpSettings.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

using Cli::Page;

namespace {

const QString SettingsKey = QStringLiteral("settings");
const QString RawKey = QStringLiteral("raw");
const QString DeviceKey = QStringLiteral("device");

// QByteArray::fromBase64 skips characters it does not know, so damaged text would decode to other
// bytes without an error. "QUI=" passes and gives 2 bytes; "QUI" fails, as its length is no
// multiple of 4. Empty text passes with zero bytes, and the size check in parse then refuses it.
bool strictBase64(const QString& text, QByteArray* out)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    if (text.size() % 4 != 0 || !re.match(text).hasMatch())
        return false;
    *out = QByteArray::fromBase64(text.toLatin1());
    return true;
}

} // namespace

// Version and storage have no settings form and give an empty object.
QJsonObject SettingsDocument::decodeSettings(Page page, const QByteArray& record)
{
    switch (page) {
    case Page::TcpIp: return TcpIpSettings::decode(record);
    case Page::Encode: return EncodeSettings::decode(record);
    case Page::RecordPlan: return RecordPlanSettings::decode(record);
    default: return QJsonObject();
    }
}

// A null record means check only: errors and warnings still reach check, and nothing is written.
void SettingsDocument::applySettings(Page page, const QJsonObject& settings, const QString& path, QByteArray* record,
                                     JsonCheck& check)
{
    switch (page) {
    case Page::TcpIp: TcpIpSettings::apply(settings, path, record, check); break;
    case Page::Encode: EncodeSettings::apply(settings, path, record, check); break;
    case Page::RecordPlan: RecordPlanSettings::apply(settings, path, record, check); break;
    default: break;
    }
}

// Has no JsonCheck, so a copy that is not made goes unreported; the record plan, for one, leaves
// record alone when a size is wrong.
void SettingsDocument::restoreRaw(Page page, const QByteArray& raw, QByteArray* record)
{
    switch (page) {
    case Page::TcpIp: TcpIpSettings::restoreRaw(raw, record); break;
    case Page::Encode: EncodeSettings::restoreRaw(raw, record); break;
    case Page::RecordPlan: RecordPlanSettings::restoreRaw(raw, record); break;
    default: break;
    }
}

// When the file cannot be read or is too large, only error is set; field is left to parse, for
// faults tied to a place in the document.
bool SettingsDocument::load(const QString& path, SettingsDocument* out, QString* error, QString* field)
{
    const bool fromStdin = path == QLatin1String("-");
    const QString name = fromStdin ? QStringLiteral("standard input") : path;
    QFile f(path);
    const bool opened = fromStdin ? f.open(stdin, QIODevice::ReadOnly) : f.open(QIODevice::ReadOnly);
    if (!opened) {
        *error = QStringLiteral("%1: cannot read: %2").arg(name, f.errorString());
        return false;
    }
    // Far above any export (a few hundred KiB), far below what could exhaust memory. A pipe
    // has no size: one byte past the limit tells.
    constexpr qint64 MaxDocumentBytes = 16 * 1024 * 1024;
    // Refuses a large file before reading it, with its real size in the message. The test after
    // the read still covers pipes and files that report a smaller size than they deliver.
    if (!fromStdin && f.size() > MaxDocumentBytes) {
        *error = QStringLiteral("%1: %2 bytes, larger than any settings document").arg(path).arg(f.size());
        return false;
    }
    // The limit is 16777216 bytes and the read asks for 16777217: a document of exactly the limit
    // is accepted, and one byte more shows that it is too long.
    const QByteArray data = f.read(MaxDocumentBytes + 1);
    if (data.size() > MaxDocumentBytes) {
        *error = QStringLiteral("%1: more than %2 bytes, larger than any settings document").arg(name).arg(MaxDocumentBytes);
        return false;
    }
    QString why;
    if (!parse(data, out, &why, field)) {
        *error = name + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

// The checks run from the outside in, and the later ones rely on the earlier: format and version
// come before the sections, whose meaning depends on them. *out is assigned at the very end, so a
// refused document leaves it unchanged. field may be null, and is not set for a syntax error,
// which has an offset instead.
bool SettingsDocument::parse(const QByteArray& data, SettingsDocument* out, QString* error, QString* field)
{
    // Which of two values was meant cannot be told, so neither is taken. Looked for first:
    // Qt's parser loses memory on an object or list given twice under one key.
    QString twice;
    if (JsonDuplicates::find(data, &twice)) {
        *error = QStringLiteral("%1: given twice; a field may be given once").arg(twice);
        if (field)
            *field = twice;
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
    if (pe.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not valid JSON (damaged or truncated?) at offset %1: %2").arg(pe.offset).arg(pe.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    // A list at the top level gives an empty root and is refused here as well.
    if (!doc.isObject() || root.value(QLatin1String("format")) != QLatin1String(Cli::FormatName)) {
        *error = QStringLiteral("format: not a settings document of orvconfig-cli (expected \"format\": \"%1\")")
                     .arg(QLatin1String(Cli::FormatName));
        if (field)
            *field = QStringLiteral("format");
        return false;
    }
    JsonCheck check;
    const QString vkey = QStringLiteral("formatVersion");
    if (!root.contains(vkey)) {
        check.fail(vkey, QStringLiteral("missing"));
    } else {
        // The range catches nonsense such as 0 or -1, and the next test gives a newer version its
        // own advice. Versions from 1 up to the tool's own pass.
        const qint64 version = check.integer(root.value(vkey), vkey, 1, 1000000);
        if (!check.failed() && version > Cli::FormatVersion)
            check.fail(vkey, QStringLiteral("version %1 is newer than this tool's version %2; use a newer orvconfig-cli")
                                 .arg(version)
                                 .arg(Cli::FormatVersion));
    }
    check.keys(root, QString(), {"format", "formatVersion", "exportedAt", "recorder", "device", "settings", "raw"});
    if (root.contains(DeviceKey))
        DeviceFacts::check(check.object(root.value(DeviceKey), DeviceKey), DeviceKey, check);
    if (root.contains(SettingsKey) && !check.failed()) {
        const QJsonObject settings = check.object(root.value(SettingsKey), SettingsKey);
        check.keys(settings, SettingsKey, {"tcpip", "encode", "recordplan"});
        for (Page p : Cli::WritablePages) {
            const QString key = QLatin1String(Cli::pageName(p));
            if (settings.contains(key) && !check.failed()) {
                const QString path = JsonCheck::at(SettingsKey, key);
                // No recorder is known yet, so limits that depend on one, such as its channel
                // count, are tested only when the settings are applied to a real record.
                applySettings(p, check.object(settings.value(key), path), path, nullptr, check);
            }
        }
    }
    if (root.contains(RawKey) && !check.failed()) {
        const QJsonObject raw = check.object(root.value(RawKey), RawKey);
        check.keys(raw, RawKey, {"version", "tcpip", "encode", "recordplan", "storage"});
        // Raw records may be there for all pages, while settings exist only for the writable ones.
        for (Page p : Cli::AllPages) {
            const QString key = QLatin1String(Cli::pageName(p));
            if (!raw.contains(key) || check.failed())
                continue;
            const QString path = JsonCheck::at(RawKey, key);
            // Decoded for its length alone and then dropped; raw() decodes the text again when it
            // is wanted.
            QByteArray bytes;
            if (!raw.value(key).isString() || !strictBase64(raw.value(key).toString(), &bytes))
                check.fail(path, QStringLiteral("expected base64 text"));
            else if (bytes.size() != RecordSet::recordSize(p))
                check.fail(path, QStringLiteral("%1 bytes, a %2 record has %3").arg(bytes.size()).arg(key).arg(RecordSet::recordSize(p)));
        }
    }
    if (check.failed()) {
        *error = check.error();
        if (field)
            *field = check.errorField();
        return false;
    }
    out->m_root = root;
    return true;
}

// A page that was not read appears in neither section. Since has() demands the full size, the
// decoders get whole records, and the raw copy keeps what they leave out.
SettingsDocument SettingsDocument::fromRecorder(const RecordSet& records, const QString& address, int port)
{
    SettingsDocument doc;
    QJsonObject settings;
    QJsonObject raw;
    for (Page p : Cli::AllPages) {
        if (!records.has(p))
            continue;
        raw.insert(QLatin1String(Cli::pageName(p)), QString::fromLatin1(records[p].toBase64()));
        if (Cli::isWritable(p))
            settings.insert(QLatin1String(Cli::pageName(p)), decodeSettings(p, records[p]));
    }
    doc.m_root = QJsonObject{
        {QStringLiteral("format"), QLatin1String(Cli::FormatName)},
        {QStringLiteral("formatVersion"), Cli::FormatVersion},
        {QStringLiteral("exportedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("recorder"), QJsonObject{{QStringLiteral("address"), address}, {QStringLiteral("port"), port}}},
        {DeviceKey, DeviceFacts::decode(records)},
        {SettingsKey, settings},
        {RawKey, raw}};
    return doc;
}

QByteArray SettingsDocument::toJson() const
{
    return QJsonDocument(m_root).toJson(QJsonDocument::Indented);
}

QJsonObject SettingsDocument::device() const
{
    return m_root.value(DeviceKey).toObject();
}

// Tells a page that is absent from one given as an empty object; settings() returns an empty
// object for both.
bool SettingsDocument::hasSettings(Page page) const
{
    return m_root.value(SettingsKey).toObject().contains(QLatin1String(Cli::pageName(page)));
}

QJsonObject SettingsDocument::settings(Page page) const
{
    return m_root.value(SettingsKey).toObject().value(QLatin1String(Cli::pageName(page))).toObject();
}

// A missing page, a value that is not text and a wrong length all give an empty array, so a caller
// has one case to test and otherwise holds a full record.
QByteArray SettingsDocument::raw(Page page) const
{
    const QJsonValue v = m_root.value(RawKey).toObject().value(QLatin1String(Cli::pageName(page)));
    const QByteArray bytes = v.isString() ? QByteArray::fromBase64(v.toString().toLatin1()) : QByteArray();
    return bytes.size() == RecordSet::recordSize(page) ? bytes : QByteArray();
}

// The JsonCheck that parse used is gone along with its warnings, so the settings are run through
// once more without a record. Warnings come in the order of WritablePages, not of pages; errors
// are not looked at here.
QStringList SettingsDocument::warnings(const QList<Page>& pages) const
{
    QStringList out;
    for (Page p : Cli::WritablePages) {
        if (!pages.contains(p) || !hasSettings(p))
            continue;
        JsonCheck check;
        applySettings(p, settings(p), JsonCheck::at(SettingsKey, QLatin1String(Cli::pageName(p))), nullptr, check);
        out << check.warnings();
    }
    return out;
}
