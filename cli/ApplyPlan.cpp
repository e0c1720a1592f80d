/*
 * Works out, without talking to a recorder, the record each page would be sent. Every planned page
 * starts from the recorder's current record, takes the document's raw record if it has one, then
 * its decoded settings, and is compared with the current record both by field and by byte.
 */
#include "cli/ApplyPlan.h"

#include "cli/JsonCheck.h"
#include "cli/RecordSet.h"
#include "cli/SettingsDocument.h"

QMap<QString, QJsonValue> ApplyPlan::fields(PageKind page, const QByteArray& record)
{
    return FieldList::flatten(SettingsDocument::decodeSettings(page, record), QLatin1String(PageRegistry::name(page)));
}

int ApplyPlan::differingBytes(const QByteArray& a, const QByteArray& b)
{
    // Records of unequal length count as wholly different: 100 against 120 bytes gives 120. The
    // loop below can therefore index both by one size.
    if (a.size() != b.size())
        return qMax(a.size(), b.size());
    int n = 0;
    for (int i = 0; i < a.size(); ++i)
        n += a.at(i) != b.at(i);
    return n;
}

bool ApplyPlan::build(const RecordSet& current, const SettingsDocument& doc, const QList<PageKind>& pages,
                      QVector<PageChange>* out, QString* error)
{
    // On failure this list still holds the pages planned before the bad one, so callers must go by
    // the return value.
    out->clear();
    for (PageKind p : PageRegistry::applyOrder()) {
        if (!pages.contains(p))
            continue;
        const QByteArray raw = doc.raw(p);
        if (!doc.hasSettings(p) && raw.isEmpty())
            continue;
        if (!current.has(p)) {
            *error = QStringLiteral("%1: the recorder does not answer this page").arg(QLatin1String(PageRegistry::name(p)));
            return false;
        }
        PageChange change;
        change.page = p;
        change.target = current[p];
        if (!raw.isEmpty())
            SettingsDocument::restoreRaw(p, raw, &change.target);
        JsonCheck check;
        const QString path = QStringLiteral("settings.") + QLatin1String(PageRegistry::name(p));
        // Applied after the raw record, so the decoded settings have the last word.
        SettingsDocument::applySettings(p, doc.settings(p), path, &change.target, check);
        if (check.failed()) {
            *error = check.error();
            return false;
        }
        change.changes = FieldList::compare(fields(p, current[p]), fields(p, change.target));
        change.bytes = differingBytes(current[p], change.target);
        out->append(change);
    }
    return true;
}

QVector<FieldList::Change> ApplyPlan::compare(PageKind page, const QByteArray& sent, const QByteArray& stored)
{
    return FieldList::compare(fields(page, sent), fields(page, stored));
}
