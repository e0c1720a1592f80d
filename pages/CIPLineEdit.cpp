#include "pages/CIPLineEdit.h"

#include "pages/COneIPLineEdit.h"

#include <QPainter>
#include <QRegExp>
#include <QRegExpValidator>

namespace {
// 0..255: one or two digits, or three digits from 100 to 255.
const char* const OctetPattern = "(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})";
const char* const FieldStyle = "QLineEdit{border-width:0;border-style:outset}";
}

CIPLineEdit::CIPLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    for (auto*& f : m_fields) {
        f = new COneIPLineEdit(this);
        f->setAlignment(Qt::AlignHCenter);
        f->setMaxLength(3);
        f->setValidator(new QRegExpValidator(
            QRegExp(QString::fromLatin1(OctetPattern), Qt::CaseSensitive, QRegExp::RegExp), f));
        f->setStyleSheet(QString::fromLatin1(FieldStyle));
        f->setFrame(false);
    }
}

COneIPLineEdit* CIPLineEdit::field(int k) const
{
    return (k >= 0 && k < FieldCount) ? m_fields[k] : nullptr;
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
    for (int i = 0; i < 3; ++i)
        painter.drawPoint((i + 1) * (fw + 1), h / 2);
    painter.restore();

    // The fields are placed on every paint; there is no separate resize handling.
    for (int k = 0; k < FieldCount; ++k) {
        m_fields[k]->setMaximumHeight(h - 2);
        m_fields[k]->setGeometry(1 + k * (fw + 1), 1, fw, h - 2);
    }
}
