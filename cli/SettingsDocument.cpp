/*
 * Turns recorder pages into one JSON document and back, and checks a document before any of it is
 * used. On import, load reads a bounded amount of bytes and hands them to parse, which fills the
 * caller's object only once every check has passed. On export, fromRecorder builds the same tree
 * from records and toJson prints it. Both ways meet in three dispatchers that pick a page's codec:
 * its flat field table if it has one, else a row of kCodecs. The accessors read the one shared
 * state, the JSON root, and give empty results for absent pages.
 */
#include "cli/SettingsDocument.h"

#include "cli/DeviceFacts.h"
#include "cli/EncodeSettings.h"
#include "cli/FlatSettings.h"
#include "cli/JsonCheck.h"
#include "cli/JsonDepth.h"
#include "cli/JsonDuplicates.h"
#include "cli/RecordPlanSettings.h"
#include "cli/RecordSet.h"
#include "cli/TcpIpSettings.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace {

const QString SettingsKey = QStringLiteral("settings");
const QString RawKey = QStringLiteral("raw");
const QString DeviceKey = QStringLiteral("device");

// The names double as the JSON keys of pages, so this list is what parse passes as the keys
// allowed under "settings" and "raw".
QStringList pageNames(const QList<PageKind>& pages)
{
    QStringList out;
    for (PageKind p : pages)
        out << QLatin1String(PageRegistry::name(p));
    return out;
}

// The pattern is tested first because fromBase64 by default skips characters outside the alphabet
// and would decode damaged text to something. Text of 4 characters such as "QUJD" gives 3 bytes;
// "QUJ" is refused since 3 is no multiple of 4. On refusal out is left alone. The decoded length
// is the caller's to check.
bool strictBase64(const QString& text, QByteArray* out)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    if (text.size() % 4 != 0 || !re.match(text).hasMatch())
        return false;
    *out = QByteArray::fromBase64(text.toLatin1());
    return true;
}

} // namespace

namespace {

// The settings codec of each backed-up page.
struct PageCodec
{
    PageKind kind;
    QJsonObject (*decode)(const QByteArray& record);
    // A null record means check only; parse and warnings call it that way.
    void (*apply)(const QJsonObject& settings, const QString& path, QByteArray* record, JsonCheck& check);
    void (*restoreRaw)(const QByteArray& raw, QByteArray* record);
};
// Consulted only for pages that flatTable turns down. A page whose layout is more than a flat list
// of fields needs a row here, or its settings decode to an empty object and are applied as
// nothing.
const PageCodec kCodecs[] = {
    {PageKind::TcpIp, &TcpIpSettings::decode, &TcpIpSettings::apply, &TcpIpSettings::restoreRaw},
    {PageKind::Encode, &EncodeSettings::decode, &EncodeSettings::apply, &EncodeSettings::restoreRaw},
    {PageKind::RecordPlan, &RecordPlanSettings::decode, &RecordPlanSettings::apply, &RecordPlanSettings::restoreRaw},
};

const PageCodec* codecFor(PageKind page)
{
    for (const PageCodec& c : kCodecs)
        if (c.kind == page)
            return &c;
    return nullptr;
}

// A backed-up flat page has no codec of its own: its field table is its codec.
const RecordFieldTable* flatTable(PageKind page)
{
    // Both conditions count: a page that has fields but is not backed up yields null here, as does
    // a backed-up page with an empty table, and the dispatchers then go on to codecFor.
    const RecordFieldTable& table = PageRegistry::fields(page);
    return PageRegistry::isBackedUp(page) && !table.isEmpty() ? &table : nullptr;
}

} // namespace

QJsonObject SettingsDocument::decodeSettings(PageKind page, const QByteArray& record)
{
    if (const RecordFieldTable* table = flatTable(page))
        return FlatSettings::decode(*table, record);
    const PageCodec* c = codecFor(page);
    return c ? c->decode(record) : QJsonObject();
}

// A page with neither a field table nor a codec is passed over without a failure in check, so the
// caller picks pages from the backed-up ones.
void SettingsDocument::applySettings(PageKind page, const QJsonObject& settings, const QString& path, QByteArray* record,
                                     JsonCheck& check)
{
    if (const RecordFieldTable* table = flatTable(page))
        FlatSettings::apply(*table, settings, path, record, check);
    else if (const PageCodec* c = codecFor(page))
        c->apply(settings, path, record, check);
}

void SettingsDocument::restoreRaw(PageKind page, const QByteArray& raw, QByteArray* record)
{
    if (const RecordFieldTable* table = flatTable(page))
        FlatSettings::restoreRaw(*table, raw, record);
    else if (const PageCodec* c = codecFor(page))
        c->restoreRaw(raw, record);
}

// On failure out stays as it was, and error starts with the file's name or "standard input". Field
// is set only when parse can tie the problem to one field, so read errors leave it untouched.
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
    // An ordinary file that is too large is turned away before a byte is read. Standard input can
    // only be measured by the loop below.
    if (!fromStdin && f.size() > MaxDocumentBytes) {
        *error = QStringLiteral("%1: %2 bytes, larger than any settings document").arg(path).arg(f.size());
        return false;
    }
    // A pipe gives what has been written so far on each read: read to its end.
    QByteArray data;
    for (;;) {
        // Each read asks for no more than what is left up to one byte past the limit of 16777216:
        // first 16777217 bytes and, if 10 arrive, then 16777207. The request cannot drop to zero,
        // as the loop ends once that extra byte is in.
        const QByteArray chunk = f.read(MaxDocumentBytes + 1 - data.size());
        if (chunk.isEmpty())
            break;
        data += chunk;
        if (data.size() > MaxDocumentBytes)
            break;
    }
    // An empty chunk ends the loop both at the end of input and on a read error; only the error
    // state tells them apart. Without this test a half-read document would be reported as bad
    // JSON.
    if (f.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: cannot read: %2").arg(name, f.errorString());
        return false;
    }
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

bool SettingsDocument::parse(const QByteArray& bytes, SettingsDocument* out, QString* error, QString* field)
{
    // A byte-order mark (some editors write one) would make the duplicate search below see no
    // JSON at all while Qt's parser skips it: it goes first, so every check reads the same.
    const QByteArray data = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // A negative result means the depth is within bounds; otherwise it is the offset of the
    // trouble, counted after a dropped byte-order mark. This runs before the other passes so that
    // neither of them has to deal with extreme nesting.
    const int tooDeep = JsonDepth::beyond(data, MaxDepth);
    if (tooDeep >= 0) {
        *error = QStringLiteral("nested deeper than %1 levels at offset %2; no settings document nests that deep")
                     .arg(MaxDepth)
                     .arg(tooDeep);
        return false;
    }
    // Which of two values was meant cannot be told, so neither is taken. Looked for first:
    // Qt's parser loses memory on an object or list given twice under one key.
    QString twice;
    if (JsonDuplicates::find(data, &twice)) {
        *error = QStringLiteral("%1: given twice; a field may be given once").arg(twice);
        if (field)
            *field = twice;
        return false;
    }
    // A syntax error belongs to no field, so field is not set here, just as for nesting that is
    // too deep.
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
    if (pe.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not valid JSON (damaged or truncated?) at offset %1: %2").arg(pe.offset).arg(pe.errorString());
        return false;
    }
    // A top-level array gives an empty root and is refused with the same message as a wrong format
    // name.
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QLatin1String("format")) != QLatin1String(Cli::FormatName)) {
        *error = QStringLiteral("format: not a settings document of orvconfig-cli (expected \"format\": \"%1\")")
                     .arg(QLatin1String(Cli::FormatName));
        if (field)
            *field = QStringLiteral("format");
        return false;
    }
    // One check object goes through all that follows. Later sections look at failed() before they
    // start, so the error handed back at the end is not buried under ones that follow from it.
    JsonCheck check;
    const QString vkey = QStringLiteral("formatVersion");
    if (!root.contains(vkey)) {
        check.fail(vkey, QStringLiteral("missing"));
    } else {
        // The range is tested first, then the tool's own version: for a tool at version 1, 1
        // passes, 2 is refused as newer and 0 as out of range.
        const qint64 version = check.integer(root.value(vkey), vkey, 1, 1000000);
        if (!check.failed() && version > Cli::FormatVersion)
            check.fail(vkey, QStringLiteral("version %1 is newer than this tool's version %2; use a newer orvconfig-cli")
                                 .arg(version)
                                 .arg(Cli::FormatVersion));
    }
    // Of these, "exportedAt" and "recorder" are only allowed by name; their contents are not
    // looked at here.
    check.keys(root, QString(), {"format", "formatVersion", "exportedAt", "recorder", "device", "settings", "raw"});
    if (root.contains(DeviceKey))
        DeviceFacts::check(check.object(root.value(DeviceKey), DeviceKey), DeviceKey, check);
    if (root.contains(SettingsKey) && !check.failed()) {
        const QJsonObject settings = check.object(root.value(SettingsKey), SettingsKey);
        check.keys(settings, SettingsKey, pageNames(PageRegistry::backedUp()));
        // Pages are visited in the registry's order, not the document's, which decides whose
        // problem is reported when several pages have one.
        for (PageKind p : PageRegistry::backedUp()) {
            const QString key = QLatin1String(PageRegistry::name(p));
            if (settings.contains(key) && !check.failed()) {
                const QString path = JsonCheck::at(SettingsKey, key);
                // No record is at hand, so this only checks. Limits that depend on the recorder,
                // such as how many network cards it has, are met when the settings are applied to
                // a real record.
                applySettings(p, check.object(settings.value(key), path), path, nullptr, check);
            }
        }
    }
    if (root.contains(RawKey) && !check.failed()) {
        const QJsonObject raw = check.object(root.value(RawKey), RawKey);
        // Raw records may come from every page kind, while "settings" takes only the backed-up
        // ones; this matches what fromRecorder writes.
        check.keys(raw, RawKey, pageNames(PageRegistry::kinds()));
        for (PageKind p : PageRegistry::kinds()) {
            const QString key = QLatin1String(PageRegistry::name(p));
            if (!raw.contains(key) || check.failed())
                continue;
            const QString path = JsonCheck::at(RawKey, key);
            // Hides the parameter of the same name. The record is decoded just to be measured and
            // then dropped; raw() decodes it again from the stored text.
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
    // The only write to out, reached when nothing has failed, so a caller never sees a
    // half-checked document.
    out->m_root = root;
    return true;
}

SettingsDocument SettingsDocument::fromRecorder(const RecordSet& records, const QString& address, int port)
{
    SettingsDocument doc;
    QJsonObject settings;
    QJsonObject raw;
    // A page missing from the record set is missing from the document too, not written as empty.
    // Each page that was read goes into "raw", and the backed-up ones are decoded into "settings"
    // as well.
    for (PageKind p : PageRegistry::kinds()) {
        if (!records.has(p))
            continue;
        raw.insert(QLatin1String(PageRegistry::name(p)), QString::fromLatin1(records[p].toBase64()));
        if (PageRegistry::isBackedUp(p))
            settings.insert(QLatin1String(PageRegistry::name(p)), decodeSettings(p, records[p]));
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

// True also for a page given as an empty object. settings() returns an empty object in that case
// and for an absent page alike, so this is the way to tell them apart.
bool SettingsDocument::hasSettings(PageKind page) const
{
    return m_root.value(SettingsKey).toObject().contains(QLatin1String(PageRegistry::name(page)));
}

QJsonObject SettingsDocument::settings(PageKind page) const
{
    return m_root.value(SettingsKey).toObject().value(QLatin1String(PageRegistry::name(page))).toObject();
}

QByteArray SettingsDocument::raw(PageKind page) const
{
    const QJsonValue v = m_root.value(RawKey).toObject().value(QLatin1String(PageRegistry::name(page)));
    const QByteArray bytes = v.isString() ? QByteArray::fromBase64(v.toString().toLatin1()) : QByteArray();
    // A document built by fromRecorder has not been through parse, so the size is tested here too;
    // a caller gets a full-size record or nothing.
    return bytes.size() == RecordSet::recordSize(page) ? bytes : QByteArray();
}

QStringList SettingsDocument::warnings(const QList<PageKind>& pages) const
{
    QStringList out;
    for (PageKind p : PageRegistry::backedUp()) {
        if (!pages.contains(p) || !hasSettings(p))
            continue;
        // Runs the checks once more without a record, just to collect their warnings. Each page
        // gets a fresh check, so the state of one page does not carry over to the next.
        JsonCheck check;
        applySettings(p, settings(p), JsonCheck::at(SettingsKey, QLatin1String(PageRegistry::name(p))), nullptr, check);
        out << check.warnings();
    }
    return out;
}
