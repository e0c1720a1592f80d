#ifndef CIPLINEEDIT_H
#define CIPLINEEDIT_H

#include <QLineEdit>

class COneIPLineEdit;

// Dotted-quad IPv4 input: four borderless octet fields inside one framed line edit, with a
// dot painted in the gap between neighbours. The control's own text is not used.
class CIPLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int FieldCount = 4;

    explicit CIPLineEdit(QWidget* parent = nullptr);

    // The four field texts joined by "."; empty fields give empty parts.
    QString address() const;
    // Splits text at its first three dots into the fields; false (nothing changed) when
    // text has no dot at all.
    bool setAddress(const QString& text);

    // Field k (0 = most significant), or null outside 0..3.
    COneIPLineEdit* field(int k) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COneIPLineEdit* m_fields[FieldCount] = {};
};

#endif
