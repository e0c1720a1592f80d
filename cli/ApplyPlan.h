// What applying a document would change on a recorder, page by page: the record to send
// and the fields that change. diff, apply --dry-run and apply share it, so they agree.
#ifndef APPLYPLAN_H
#define APPLYPLAN_H

#include "cli/CliTypes.h"
#include "cli/FieldList.h"

#include <QByteArray>
#include <QList>
#include <QVector>

struct RecordSet;
class SettingsDocument;

class ApplyPlan
{
public:
    struct PageChange {
        PageKind page = PageKind::TcpIp;
        QByteArray target;                 // the record to write
        QVector<FieldList::Change> changes; // before: the recorder's, after: the file's
        int bytes = 0;                     // record bytes that change, decoded or not
        bool needsWrite() const { return bytes > 0; }
    };

    // The pages of pages that the document holds settings or a raw record for, in the order
    // they are written: the TCP/IP settings last, since they may cut the connection.
    // False with the field and the reason when a field does not fit this recorder.
    static bool build(const RecordSet& current, const SettingsDocument& doc, const QList<PageKind>& pages,
                      QVector<PageChange>* out, QString* error);
    // The fields the recorder stored otherwise than sent (before: sent, after: stored).
    static QVector<FieldList::Change> compare(PageKind page, const QByteArray& sent, const QByteArray& stored);
    static int differingBytes(const QByteArray& a, const QByteArray& b);
    static QMap<QString, QJsonValue> fields(PageKind page, const QByteArray& record);
};

#endif
