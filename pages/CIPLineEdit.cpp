#include "pages/CIPLineEdit.h"

#include "pages/COneIPLineEdit.h"
#include "pages/FocusChain.h"
#include "pages/IpAddressAccessible.h"
#include "widgets/AccessibleFactory.h"
#include "widgets/FocusRing.h"

#include <QAccessible>

#include <QKeyEvent>
#include <QPainter>
#include <QRegExp>
#include <QRegExpValidator>
#include <QStringList>

namespace {
// 0..255 in up to three digits, leading zeros included while typing: "001" is typed as three
// digits, so that an address typed without dots fills each field, and is then shown as 1.
const char* const OctetPattern = "(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])";

QString withoutLeadingZeros(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? QString::number(n) : text;
}

void showWithoutLeadingZeros(QLineEdit* field)
{
    const QString shown = withoutLeadingZeros(field->text());
    if (shown != field->text())
        field->setText(shown);
}
const char* const FieldStyle = "QLineEdit{border-width:0;border-style:outset}";
// Room beside a field's widest number, both sides together: the line edit's own text margins
// and a few pixels so that no digit meets the frame or a dot.
constexpr int FieldAir = 7;

QAccessibleInterface* addressInterface(QObject* object)
{
    auto* edit = qobject_cast<CIPLineEdit*>(object);
    return edit ? new IpAddressAccessible(edit) : nullptr;
}

bool isModifierOnly(int key)
{
    return (key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock) || key == Qt::Key_AltGr;
}
}

CIPLineEdit::CIPLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    AccessibleFactory::add("CIPLineEdit", &addressInterface);
    // The focus ring goes around the whole address, not the field being typed in.
    FocusRing::markWhole(this);
    for (int k = 0; k < FieldCount; ++k) {
        auto*& f = m_fields[k];
        f = new COneIPLineEdit(this);
        f->setAlignment(Qt::AlignHCenter);
        f->setMaxLength(3);
        f->setValidator(new QRegExpValidator(
            QRegExp(QString::fromLatin1(OctetPattern), Qt::CaseSensitive, QRegExp::RegExp), f));
        f->setStyleSheet(QString::fromLatin1(FieldStyle));
        f->setFrame(false);
        f->installEventFilter(this);
        // Tab passes over the fields: the address is entered at its frame and left from any field.
        f->setFocusPolicy(Qt::ClickFocus);
        // Only typing moves on; setAddress must leave the typing position alone.
        connect(f, &QLineEdit::textEdited, this, [this, k](const QString& text) { fieldEdited(k, text); });
        // The field's own context: a field losing the focus while the editor is destroyed
        // must not call into the editor.
        connect(f, &QLineEdit::editingFinished, f, [f] { showWithoutLeadingZeros(f); });
    }
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

QSize CIPLineEdit::sizeHint() const
{
    const int fw = fontMetrics().horizontalAdvance(QStringLiteral("888")) + FieldAir;
    // The paint lays out fields of (width - 5) / 4: four fields, three gaps, the frame.
    return QSize(FieldCount * fw + 5, QLineEdit::sizeHint().height());
}

QSize CIPLineEdit::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QLineEdit::minimumSizeHint().height());
}

COneIPLineEdit* CIPLineEdit::field(int k) const
{
    return (k >= 0 && k < FieldCount) ? m_fields[k] : nullptr;
}

QString CIPLineEdit::canonicalAddress() const
{
    QStringList parts;
    bool anyNumber = false;
    for (const COneIPLineEdit* f : m_fields) {
        parts << withoutLeadingZeros(f->text());
        anyNumber = anyNumber || !f->text().isEmpty();
    }
    return anyNumber ? parts.join(QLatin1Char('.')) : QString();
}

bool CIPLineEdit::hasGap() const
{
    int empty = 0;
    for (const COneIPLineEdit* f : m_fields)
        empty += f->text().isEmpty() ? 1 : 0;
    return empty > 0 && empty < FieldCount;
}

void CIPLineEdit::dropLeadingZeros(int k)
{
    showWithoutLeadingZeros(m_fields[k]);
}

bool CIPLineEdit::isComplete() const
{
    for (const COneIPLineEdit* f : m_fields)
        if (f->text().isEmpty())
            return false;
    return true;
}

void CIPLineEdit::editFirstEmpty()
{
    for (int k = 0; k < FieldCount; ++k) {
        if (m_fields[k]->text().isEmpty()) {
            moveTo(k, false);
            return;
        }
    }
}

void CIPLineEdit::setAddressName(const QString& name)
{
    setAccessibleName(name);
    for (int k = 0; k < FieldCount; ++k)
        m_fields[k]->setAccessibleName(tr("%1, part %2 of %3").arg(name).arg(k + 1).arg(FieldCount));
}

void CIPLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The frame is only the way in; typing goes to a field. By Tab from either side the
    // address starts at its first field, whole, so that typing replaces it.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        moveTo(0, true);
    else if (reason == Qt::MouseFocusReason)
        moveTo(m_current, false);
}

bool CIPLineEdit::focusNextPrevChild(bool next)
{
    // From a field or the frame, on to the control before or after the whole address.
    QWidget* start = next ? static_cast<QWidget*>(m_fields[FieldCount - 1]) : this;
    if (QWidget* to = FocusChain::neighbour(start, next, this)) {
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QLineEdit::focusNextPrevChild(next);
}

QString CIPLineEdit::address() const
{
    return m_fields[0]->text() + QLatin1Char('.') + m_fields[1]->text() + QLatin1Char('.')
        + m_fields[2]->text() + QLatin1Char('.') + m_fields[3]->text();
}

bool CIPLineEdit::setAddress(const QString& text)
{
    const QChar dot = QLatin1Char('.');
    const int p0 = text.indexOf(dot);
    if (p0 < 0)
        return false;
    // A missing dot gives -1 and with it a negative length, which mid() takes as "to the end".
    const int p1 = text.indexOf(dot, p0 + 1);
    const int p2 = text.indexOf(dot, p1 + 1);
    const int p3 = text.indexOf(dot, p2 + 1);
    m_fields[0]->setText(text.left(p0));
    m_fields[1]->setText(text.mid(p0 + 1, p1 - p0 - 1));
    m_fields[2]->setText(text.mid(p1 + 1, p2 - p1 - 1));
    m_fields[3]->setText(text.mid(p2 + 1, p3 - p2 - 1));
    return true;
}

void CIPLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);

    const int w = width();
    const int h = height();
    const int fw = (w - 5) / 4;

    QPainter painter(this);
    painter.save();
    painter.setPen(QPen(Qt::black));
    // One pixel square, as wide as the gap at any scale (a point would be one device pixel).
    for (int i = 0; i < 3; ++i)
        painter.fillRect(QRect((i + 1) * (fw + 1), h / 2, 1, 1), painter.pen().color());
    painter.restore();

    // The fields are placed on every paint; there is no separate resize handling.
    for (int k = 0; k < FieldCount; ++k) {
        m_fields[k]->setMaximumHeight(h - 2);
        m_fields[k]->setGeometry(1 + k * (fw + 1), 1, fw, h - 2);
    }
}

void CIPLineEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typing = (!text.isEmpty() && text.at(0).isPrint()) || event->key() == Qt::Key_Backspace;
    if (!typing) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    COneIPLineEdit* f = m_fields[m_current];
    if (hasFocus())
        f->setFocus(Qt::OtherFocusReason);
    if (moveKey(m_current, event)) {
        event->accept();
        return;
    }
    // Straight to the field's own handling: sent as an event, a key the field leaves alone
    // would travel back up to this control.
    static_cast<QObject*>(f)->event(event);
}

bool CIPLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int k = indexOf(watched);
    if (k >= 0) {
        if (event->type() == QEvent::FocusIn) {
            m_current = k;
            m_movedByItself = false;
        } else if (event->type() == QEvent::KeyPress && moveKey(k, static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

int CIPLineEdit::indexOf(const QObject* field) const
{
    for (int k = 0; k < FieldCount; ++k)
        if (m_fields[k] == field)
            return k;
    return -1;
}

bool CIPLineEdit::moveKey(int k, const QKeyEvent* event)
{
    const int key = event->key();
    // Keypads of comma-decimal layouts send a comma, and a comma typed on the main keyboard
    // means the same: no address holds one.
    const bool dot = key == Qt::Key_Period || key == Qt::Key_Comma;
    if (dot) {
        // "192." types the dot after a field that has already moved on by itself.
        const bool alreadyMoved = m_movedByItself;
        m_movedByItself = false;
        if (!alreadyMoved && k + 1 < FieldCount)
            moveTo(k + 1, true);
        return true;
    }
    if (!isModifierOnly(key))
        m_movedByItself = false;
    if (key == Qt::Key_Backspace && k > 0 && m_fields[k]->text().isEmpty()) {
        moveTo(k - 1, false);
        return true;
    }
    const COneIPLineEdit* f = m_fields[k];
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && !f->hasSelectedText()) {
        if (key == Qt::Key_Left && k > 0 && f->cursorPosition() == 0) {
            moveTo(k - 1, false);
            return true;
        }
        if (key == Qt::Key_Right && k + 1 < FieldCount && f->cursorPosition() == f->text().size()) {
            moveTo(k + 1, false);
            m_fields[k + 1]->home(false);
            return true;
        }
    }
    return false;
}

void CIPLineEdit::fieldEdited(int k, const QString& text)
{
    if (isFull(k, text))
        dropLeadingZeros(k);
    if (k + 1 < FieldCount && isFull(k, text)) {
        moveTo(k + 1, true);
        m_movedByItself = true;
    }
}

bool CIPLineEdit::isFull(int k, const QString& text) const
{
    const COneIPLineEdit* f = m_fields[k];
    if (text.isEmpty())
        return false;
    if (text.size() >= f->maxLength())
        return true;
    const QValidator* validator = f->validator();
    if (!validator)
        return false;
    for (char d = '0'; d <= '9'; ++d) {
        QString longer = text + QLatin1Char(d);
        int pos = longer.size();
        if (validator->validate(longer, pos) != QValidator::Invalid)
            return false;
    }
    return true;
}

void CIPLineEdit::moveTo(int k, bool selectAll)
{
    COneIPLineEdit* f = m_fields[k];
    f->setFocus(Qt::OtherFocusReason);
    m_current = k; // also when the window is not active and no focus event comes
    if (selectAll) {
        // Typing on replaces what the field held.
        f->selectAll();
    } else {
        f->deselect();
        f->end(false);
    }
}
