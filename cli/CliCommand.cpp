#include "cli/CliCommand.h"

#include "cli/ApplyPlan.h"
#include "cli/DeviceFacts.h"
#include "cli/FieldList.h"
#include "cli/RecordSet.h"
#include "output/CommittedFile.h"

#include <QJsonArray>

namespace {

// The caller names the two sides, since their meaning changes: recorder and file in diff, was and
// sent or sent and stored in apply.
QJsonObject changeJson(const FieldList::Change& c, const char* beforeKey, const char* afterKey)
{
    // QJsonObject leaves out a key whose value is undefined. Turning an undefined before into null
    // keeps the key, so a reader of the JSON finds it in each change.
    return QJsonObject{{QStringLiteral("field"), c.field},
                       {QLatin1String(beforeKey), c.before.isUndefined() ? QJsonValue() : c.before},
                       {QLatin1String(afterKey), c.after}};
}

// Records a command that ended before it had a result. The message goes to the lines, the JSON and
// the summary, because printResult shows the summary for a text failure and the JSON otherwise.
// run later puts the recorder's name and the status word in front of the summary; the JSON message
// stays as given.
void fail(CliCommand::Result* out, int exit, const QString& message)
{
    out->exit = exit;
    out->failedEarly = true;
    out->lines << message;
    out->json.insert(QStringLiteral("message"), message);
    out->summary = message;
}

void factLines(const QJsonObject& facts, QStringList* lines)
{
    const QMap<QString, QJsonValue> flat = FieldList::flatten(facts, QStringLiteral("device"));
    for (const QString& key : FieldList::ordered(flat)) {
        const QJsonValue value = flat.value(key);
        // A fact that is an array is taken as a list of disks and gets one line per entry, so an
        // empty array prints nothing.
        if (!value.isArray()) {
            *lines << QStringLiteral("%1: %2").arg(key, FieldList::text(value));
            continue;
        }
        for (const QJsonValue& d : value.toArray()) {
            // The sizes below go through double to qint64, because toInt() would give 0 for a
            // number beyond the int range.
            const QJsonObject disk = d.toObject();
            *lines << QStringLiteral("%1: list %2 disk %3 %4, mode %5, %6 of %7 MB free")
                          .arg(key)
                          .arg(disk.value(QLatin1String("list")).toInt())
                          .arg(disk.value(QLatin1String("disk")).toInt())
                          .arg(FieldList::text(disk.value(QLatin1String("status"))))
                          .arg(FieldList::text(disk.value(QLatin1String("mode"))))
                          .arg(qint64(disk.value(QLatin1String("freeMB")).toDouble()))
                          .arg(qint64(disk.value(QLatin1String("totalMB")).toDouble()));
        }
    }
}

// A backup of one recorder applied to another must not hand it the first one's address.
QString foreignAddress(const QJsonObject& file, const QJsonObject& recorder, const QVector<ApplyPlan::PageChange>& plan)
{
    // An empty return means there is no objection. That is so when the file names no serial number
    // or the recorder's own, as when a backup goes back to where it came from.
    const QString serial = file.value(QLatin1String("serial")).toString();
    if (serial.isEmpty() || serial == recorder.value(QLatin1String("serial")).toString())
        return QString();
    // The plan lists only fields that would change, so a file whose card addresses already match
    // the recorder's raises nothing. The first changed address is enough to refuse and is the one
    // named in the message.
    for (const ApplyPlan::PageChange& p : plan)
        for (const FieldList::Change& c : p.changes)
            if (c.field.startsWith(QLatin1String("tcpip.cards.")) && c.field.endsWith(QLatin1String(".ip")))
                return QStringLiteral("%1 would become %2, the address of recorder %3")
                    .arg(c.field, FieldList::text(c.after), serial);
    return QString();
}

} // namespace

// Gives the word used in the JSON and in the summary line. A code without a case of its own,
// ExitFailed included, becomes "failed".
QString CliCommand::statusWord(int exit)
{
    switch (exit) {
    case Cli::ExitOk: return QStringLiteral("ok");
    case Cli::ExitDiffers: return QStringLiteral("differs");
    case Cli::ExitBadInput: return QStringLiteral("bad-input");
    case Cli::ExitAdapted: return QStringLiteral("adapted");
    case Cli::ExitMismatch: return QStringLiteral("mismatch");
    case Cli::ExitRefused: return QStringLiteral("refused");
    case Cli::ExitUnreachable: return QStringLiteral("unreachable");
    default: return QStringLiteral("failed");
    }
}

CliCommand::Result CliCommand::run(const Request& r)
{
    Result out;
    out.json.insert(QStringLiteral("recorder"), r.target.name());
    out.json.insert(QStringLiteral("command"), r.command);
    {
        RecorderSession session;
        QString message;
        RecordSet records;
        int status = session.login(r.target, r.password, &message);
        const bool show = r.command == QLatin1String("show");
        if (status == Cli::ExitOk && !show)
            status = session.read(&records, PageRegistry::kinds(), &message);
        if (status != Cli::ExitOk)
            fail(&out, status, message);
        else if (show)
            CliCommand::show(r, session, &out);
        else if (r.command == QLatin1String("export"))
            exportTo(r, records, &out);
        else if (r.command == QLatin1String("diff"))
            diff(r, records, &out);
        else
            apply(r, records, session, &out);
    }
    out.json.insert(QStringLiteral("status"), statusWord(out.exit));
    out.json.insert(QStringLiteral("exit"), out.exit);
    out.summary = QStringLiteral("%1 %2 %3").arg(r.target.name(), statusWord(out.exit), out.summary).trimmed();
    return out;
}

QList<PageKind> CliCommand::shownPages(const QString& text)
{
    QList<PageKind> named;
    for (const QString& name : text.split(QLatin1Char(','))) {
        const PageKind p = PageRegistry::fromName(name.trimmed());
        if (p == PageKind::None)
            return {};
        named << p;
    }
    QList<PageKind> out;
    for (PageKind p : PageRegistry::kinds())
        if (named.contains(p))
            out << p;
    return out;
}

void CliCommand::show(const Request& r, RecorderSession& s, Result* out)
{
    // Only the pages asked for are read: one alone shows just its own, several the device
    // facts they give besides their settings.
    const QList<PageKind> pages = r.page.isEmpty() ? PageRegistry::kinds() : shownPages(r.page);
    const bool one = pages.size() == 1;
    const PageKind page = pages.value(0, PageKind::Version);
    RecordSet records;
    QString message;
    const int status = s.read(&records, pages, &message);
    if (status != Cli::ExitOk)
        return fail(out, status, message);
    QJsonObject facts = DeviceFacts::decode(records);
    if (one && page == PageKind::Version)
        facts = DeviceFacts::versionPage(records[PageKind::Version]);
    else if (one && page == PageKind::Storage)
        facts = DeviceFacts::storagePage(records[PageKind::Storage]);
    QJsonObject settings;
    for (PageKind p : PageRegistry::backedUp())
        if (pages.contains(p) && records.has(p))
            settings.insert(QLatin1String(PageRegistry::name(p)), SettingsDocument::decodeSettings(p, records[p]));
    if (!r.page.isEmpty())
        for (PageKind p : pages)
            if (!records.has(p))
                return fail(out, Cli::ExitRefused,
                            QStringLiteral("the recorder does not answer the %1 page").arg(QLatin1String(PageRegistry::name(p))));
    if (!one || !PageRegistry::isBackedUp(page)) {
        out->json.insert(QStringLiteral("device"), facts);
        factLines(facts, &out->lines);
    }
    if (!settings.isEmpty()) {
        out->json.insert(QStringLiteral("settings"), settings);
        const QMap<QString, QJsonValue> flat = FieldList::flatten(settings, QString());
        for (const QString& key : FieldList::ordered(flat))
            out->lines << QStringLiteral("%1: %2").arg(key, FieldList::text(flat.value(key)));
    }
    out->summary = QStringLiteral("%1 %2 %3")
                       .arg(facts.value(QLatin1String("model")).toString(), facts.value(QLatin1String("serial")).toString(),
                            facts.value(QLatin1String("version")).toString())
                       .simplified();
}

void CliCommand::exportTo(const Request& r, const RecordSet& records, Result* out)
{
    const SettingsDocument doc = SettingsDocument::fromRecorder(records, r.target.address, r.target.port);
    QStringList pages;
    for (PageKind p : PageRegistry::kinds())
        if (records.has(p))
            pages << QLatin1String(PageRegistry::name(p));
    if (r.outPath == QLatin1String("-")) {
        out->exported = doc.toJson();
    } else {
        QString why;
        if (!CommittedFile::write(r.outPath, doc.toJson(), &why))
            return fail(out, Cli::ExitBadInput, QStringLiteral("%1: cannot write: %2").arg(r.outPath, why));
    }
    out->json.insert(QStringLiteral("file"), r.outPath);
    out->json.insert(QStringLiteral("pages"), QJsonArray::fromStringList(pages));
    out->lines << QStringLiteral("exported %1 (%2) to %3").arg(r.target.name(), pages.join(QStringLiteral(", ")), r.outPath);
    out->summary = QStringLiteral("exported to %1").arg(r.outPath);
}

void CliCommand::diff(const Request& r, const RecordSet& records, Result* out)
{
    QVector<ApplyPlan::PageChange> plan;
    QString error;
    if (!ApplyPlan::build(records, r.document, r.only, &plan, &error))
        return fail(out, Cli::ExitBadInput, r.filePath + QStringLiteral(": ") + error);

    // The device facts are shown for orientation; only settings make a difference.
    const QMap<QString, QJsonValue> fileFacts = FieldList::flatten(r.document.device(), QStringLiteral("device"));
    const QMap<QString, QJsonValue> nowFacts = FieldList::flatten(DeviceFacts::decode(records), QStringLiteral("device"));
    QJsonArray facts;
    for (const QString& key : {QStringLiteral("device.model"), QStringLiteral("device.serial"), QStringLiteral("device.version"),
                               QStringLiteral("device.channels")})
        if (fileFacts.contains(key) && fileFacts.value(key) != nowFacts.value(key)) {
            out->lines << QStringLiteral("%1: recorder %2, file %3 (read only)")
                              .arg(key, FieldList::text(nowFacts.value(key)), FieldList::text(fileFacts.value(key)));
            facts.append(changeJson(FieldList::Change{key, nowFacts.value(key), fileFacts.value(key)}, "recorder", "file"));
        }
    out->json.insert(QStringLiteral("facts"), facts);
    QJsonArray differences;
    int count = 0;
    for (const ApplyPlan::PageChange& p : plan) {
        for (const FieldList::Change& c : p.changes) {
            out->lines << QStringLiteral("%1: recorder %2, file %3").arg(c.field, FieldList::text(c.before), FieldList::text(c.after));
            differences.append(changeJson(c, "recorder", "file"));
            ++count;
        }
        if (p.changes.isEmpty() && p.needsWrite()) {
            out->lines << QStringLiteral("%1: %2 undecoded byte(s) of the raw record differ").arg(QLatin1String(PageRegistry::name(p.page))).arg(p.bytes);
            differences.append(QJsonObject{{QStringLiteral("field"), QLatin1String(PageRegistry::name(p.page)) + QStringLiteral(".raw")},
                                           {QStringLiteral("bytes"), p.bytes}});
            ++count;
        }
    }
    if (count == 0)
        out->lines << QStringLiteral("no differences");
    out->json.insert(QStringLiteral("differences"), differences);
    out->exit = count ? Cli::ExitDiffers : Cli::ExitOk;
    out->summary = count ? QStringLiteral("%1 difference(s)").arg(count) : QStringLiteral("no differences");
}

void CliCommand::apply(const Request& r, const RecordSet& records, RecorderSession& s, Result* out)
{
    const QString mismatch = DeviceFacts::mismatch(r.document.device(), DeviceFacts::decode(records));
    if (!mismatch.isEmpty() && !r.force)
        return fail(out, Cli::ExitMismatch, mismatch + QStringLiteral("; nothing written (--force writes it anyway)"));
    QVector<ApplyPlan::PageChange> plan;
    QString error;
    if (!ApplyPlan::build(records, r.document, r.only, &plan, &error))
        return fail(out, Cli::ExitBadInput, r.filePath + QStringLiteral(": ") + error + QStringLiteral("; nothing written"));
    const QString borrowed = foreignAddress(r.document.device(), DeviceFacts::decode(records), plan);
    if (!borrowed.isEmpty() && !r.force)
        return fail(out, Cli::ExitMismatch, borrowed + QStringLiteral("; nothing written (--only encode,recordplan leaves the "
                                                                     "addresses alone, --force writes them anyway)"));

    QJsonArray pages;
    int exit = Cli::ExitOk;
    int adapted = 0;
    int toWrite = 0;
    bool stopped = false;
    QString failure;
    for (const ApplyPlan::PageChange& p : plan) {
        const QString name = QLatin1String(PageRegistry::name(p.page));
        QJsonObject page{{QStringLiteral("page"), name}};
        QJsonArray fields;
        for (const FieldList::Change& c : p.changes)
            fields.append(changeJson(c, "was", "sent"));
        if (stopped) {
            page.insert(QStringLiteral("outcome"), QStringLiteral("not attempted"));
            out->lines << name + QStringLiteral(": not attempted");
        } else if (!p.needsWrite()) {
            page.insert(QStringLiteral("outcome"), QStringLiteral("unchanged"));
            out->lines << name + QStringLiteral(": unchanged, not written");
        } else if (r.dryRun) {
            page.insert(QStringLiteral("outcome"), QStringLiteral("would write"));
            page.insert(QStringLiteral("fields"), fields);
            out->lines << name + QStringLiteral(": would write %1 changed field(s)").arg(p.changes.size());
            for (const FieldList::Change& c : p.changes)
                out->lines << QStringLiteral("  %1: %2 -> %3").arg(c.field, FieldList::text(c.before), FieldList::text(c.after));
            exit = Cli::ExitDiffers;
            ++toWrite;
        } else {
            QString why;
            const int written = s.write(p.page, p.target, &why);
            QByteArray stored;
            QString readWhy;
            const int readBack = s.loggedIn() ? s.readPage(p.page, &stored, &readWhy) : int(Cli::ExitUnreachable);
            if (written != Cli::ExitOk) {
                stopped = true;
                exit = qMax(exit, written);
                // What the recorder holds now tells how much of the page got through.
                QJsonArray through;
                if (readBack == Cli::ExitOk)
                    for (const FieldList::Change& c : ApplyPlan::compare(p.page, records[p.page], stored))
                        through.append(c.field);
                const QString outcome = readBack != Cli::ExitOk ? QStringLiteral("unknown")
                                        : through.isEmpty()      ? QStringLiteral("not written")
                                                                 : QStringLiteral("partly written");
                page.insert(QStringLiteral("outcome"), outcome);
                page.insert(QStringLiteral("message"), why);
                page.insert(QStringLiteral("written"), through);
                out->lines << QStringLiteral("%1: %2 (%3)").arg(name, outcome, why);
                failure = QStringLiteral("%1 %2: %3").arg(name, outcome, why);
                for (const QJsonValue& f : through)
                    out->lines << QStringLiteral("  written: %1").arg(f.toString());
            } else if (readBack != Cli::ExitOk) {
                stopped = true;
                exit = qMax(exit, readBack);
                page.insert(QStringLiteral("outcome"), QStringLiteral("written, not read back"));
                page.insert(QStringLiteral("message"), readWhy);
                out->lines << QStringLiteral("%1: written, but not read back (%2)").arg(name, readWhy);
                failure = QStringLiteral("%1 written, not read back: %2").arg(name, readWhy);
            } else {
                const QVector<FieldList::Change> differ = ApplyPlan::compare(p.page, p.target, stored);
                QJsonArray adaptedFields;
                for (const FieldList::Change& c : differ)
                    adaptedFields.append(changeJson(c, "sent", "stored"));
                page.insert(QStringLiteral("outcome"), differ.isEmpty() ? QStringLiteral("written") : QStringLiteral("adapted"));
                page.insert(QStringLiteral("fields"), fields);
                page.insert(QStringLiteral("adapted"), adaptedFields);
                out->lines << (differ.isEmpty()
                                   ? QStringLiteral("%1: written, %2 changed field(s), stored as sent").arg(name).arg(p.changes.size())
                                   : QStringLiteral("%1: written, but the recorder stored %2 field(s) otherwise:").arg(name).arg(differ.size()));
                for (const FieldList::Change& c : differ)
                    out->lines << QStringLiteral("  %1: sent %2, stored %3").arg(c.field, FieldList::text(c.before), FieldList::text(c.after));
                adapted += differ.size();
                if (!differ.isEmpty())
                    exit = qMax(exit, int(Cli::ExitAdapted));
            }
        }
        pages.append(page);
    }
    if (plan.isEmpty())
        out->lines << QStringLiteral("nothing to apply: the file holds none of the pages asked for");
    out->json.insert(QStringLiteral("pages"), pages);
    if (!mismatch.isEmpty())
        out->json.insert(QStringLiteral("forced"), mismatch);
    out->exit = exit;
    out->summary = exit == Cli::ExitOk        ? QStringLiteral("stored as sent")
                   : exit == Cli::ExitAdapted ? QStringLiteral("%1 field(s) adapted").arg(adapted)
                   : exit == Cli::ExitDiffers ? QStringLiteral("would change %1 page(s)").arg(toWrite)
                                              : failure;
}
