/*
 * Builds a form from a table of record fields and moves values between its editors and a raw byte
 * record. The constructor adds one editor per field, and SetConfig and GetConfig walk the same
 * table beside m_editors, so position alone pairs a field with its widget. SetConfig also keeps
 * the bytes it displayed, which GetConfig compares with flags and numbers to leave untouched ones
 * alone.
 */
#include "pages/FlatDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstring>

using Type = RecordField::Type;

// The record starts zero-filled at its full size, which SetConfig and GetConfig then demand
// exactly. m_shown copies m_record, so it must stay declared after it.
FlatDlg::FlatDlg(const PageInfo& page, QWidget* parent, int buttons, bool movable)
    : OrvDlg(parent, buttons, movable), m_fields(page.fields), m_record(page.recordSize, '\0'), m_shown(m_record)
{
    auto* grid = new QGridLayout;
    int row = 0;
    for (const RecordField& f : m_fields) {
        auto* caption = new QLabel(QCoreApplication::translate(m_fields.labelContext, f.label));
        QWidget* editor = nullptr;
        if (f.type == Type::Flag) {
            editor = new QCheckBox(this);
        } else if (f.type == Type::Text) {
            auto* edit = new QLineEdit(this);
            // Printable ASCII, so the field's bytes are its characters.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ -~]*")), edit));
            // For a text field max limits the number of characters, not a value.
            edit->setMaxLength(int(f.max));
            editor = edit;
        } else {
            auto* spin = new QSpinBox(this);
            spin->setRange(int(f.min), int(f.max));
            editor = spin;
        }
        editor->setObjectName(QString::fromLatin1(f.name));
        editor->setAccessibleName(caption->text());
        caption->setBuddy(editor);
        m_editors << editor;
        grid->addWidget(caption, row, 0);
        grid->addWidget(editor, row, 1);
        ++row;
    }
    grid->setContentsMargins(80, 40, 40, 40);
    grid->setSpacing(12);
    contentLayout()->addLayout(grid);
}

void FlatDlg::SetConfig(void* data, int size)
{
    if (!data || size != m_record.size())
        return;
    std::memcpy(m_record.data(), data, size_t(size));
    m_shown = m_record;
    int i = 0;
    for (const RecordField& f : m_fields) {
        QWidget* editor = m_editors.at(i++);
        if (auto* box = qobject_cast<QCheckBox*>(editor))
            box->setChecked(f.value(m_record) != 0);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(f.text(m_record));
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(int(qBound(f.min, f.value(m_record), f.max)));
    }
}

int FlatDlg::GetConfig(void* out, int size)
{
    if (!out || size != m_record.size())
        return 0;
    // Starting from the held record carries over bytes that no field covers.
    QByteArray outgoing = m_record;
    int i = 0;
    for (const RecordField& f : m_fields) {
        QWidget* editor = m_editors.at(i++);
        if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            // Compared as on or off: a held 2 shows ticked, and if left ticked stays 2 instead of
            // becoming 1.
            if ((f.value(m_shown) != 0) != box->isChecked())
                f.setValue(&outgoing, box->isChecked() ? 1 : 0);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            f.setText(&outgoing, edit->text());
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // With a range of 1 to 10, a held 50 shows as 10; a box still at 10 matches the
            // clamped value, so 50 stays.
            if (qBound(f.min, f.value(m_shown), f.max) != spin->value())
                f.setValue(&outgoing, spin->value());
        }
    }
    m_record = outgoing;
    std::memcpy(out, m_record.constData(), size_t(size));
    return 1;
}
