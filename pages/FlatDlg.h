#ifndef FLATDLG_H
#define FLATDLG_H

#include "pages/OrvDlg.h"
#include "records/PageRegistry.h"

#include <QByteArray>
#include <QVector>

// The page of a flat record (PageRegistry): one caption and editor per field of its table, a
// number box within the field's range, a tick for a flag, a line for a text.
class FlatDlg : public OrvDlg
{
    Q_OBJECT
public:
    FlatDlg(const PageInfo& page, QWidget* parent, int buttons, bool movable = false);

    void SetConfig(void* data, int size) override;
    // Every field as its editor holds it; a number the recorder holds outside the box's
    // range goes back as read unless the user changed it.
    int GetConfig(void* out, int size) override;
    int RecordSize() const override { return m_record.size(); }

private:
    RecordFieldTable m_fields;
    QVector<QWidget*> m_editors; // in the table's order
    QByteArray m_record;
    QByteArray m_shown;          // the record as SetConfig showed it
};

#endif
