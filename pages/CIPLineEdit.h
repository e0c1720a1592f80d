#ifndef CIPLINEEDIT_H
#define CIPLINEEDIT_H

#include <QLineEdit>

class COneIPLineEdit;
class QKeyEvent;

// Dotted-quad IPv4 input: four borderless octet fields inside one framed line edit, with a
// dot painted in the gap between neighbours. The control's own text is not used.
//
// Typing runs across the fields as through one address: "." or "," (main or keypad) moves to
// the next field, a field that can take no further digit moves on by itself, Backspace in an
// empty field goes back to the previous one, and Left or Right at a field's edge go on into
// its neighbour. The address is one Tab stop: Tab enters at the first field and leaves from any.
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
    // The address as the recorder takes it: each number without leading zeros ("001" is 1),
    // and an empty text when all four fields are empty; a field left empty beside others
    // stays an empty part.
    QString canonicalAddress() const;
    // True when every field holds a number.
    bool isComplete() const;
    // True when some fields hold a number and others are empty.
    bool hasGap() const;
    // Puts the typing position into the first empty field, if there is one.
    void editFirstEmpty();
    // The name a screen reader gives the address, and with it each of its four fields.
    void setAddressName(const QString& name);

    // Wide enough for "255" in every field with air on both sides, whatever room the
    // captions beside it leave: the editor looks the same in every language.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Keys that reach the frame itself go to the field being edited.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int indexOf(const QObject* field) const;
    // Handles the keys that move between fields; true when the key was used up.
    bool moveKey(int k, const QKeyEvent* event);
    void fieldEdited(int k, const QString& text);
    // A field's number shown without leading zeros once it is typed in full or left.
    void dropLeadingZeros(int k);
    // No digit typed at the end could give a number the field accepts.
    bool isFull(int k, const QString& text) const;
    void moveTo(int k, bool selectAll);

    COneIPLineEdit* m_fields[FieldCount] = {};
    int m_current = 0;           // the field that typing goes to
    bool m_movedByItself = false; // the last move was a full field moving on
};

#endif
