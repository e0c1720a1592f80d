/*
 * Fills a small label, 14 by 14 unless resized later, with one stored colour, or with a grey
 * derived from it while the widget is disabled.
 */
#include "widgets/ColorLabel.h"

#include <QColor>
#include <QPainter>

ColorLabel::ColorLabel(QWidget* parent)
    : QLabel(parent)
{
    m_color = 0xFF000000u;
    setMinimumSize(14, 14);
    setMaximumSize(14, 14);
}

void ColorLabel::SetColor(unsigned int color)
{
    m_color = color;
}

QColor ColorLabel::shown(unsigned int color, bool enabled)
{
    // QColor(QRgb) drops the alpha byte.
    if (enabled)
        return QColor(QRgb(color));
    // Averaging with 235 keeps the order of lightness within 117 to 245: black gives (0 + 235) / 2
    // = 117, white (255 + 235) / 2 = 245.
    const int pale = (qGray(QRgb(color)) + 235) / 2;
    return QColor(pale, pale, pale);
}

void ColorLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(shown(m_color, isEnabled()), Qt::SolidPattern));
    // The whole label, so that even a one-pixel-high dash shows.
    painter.drawRect(rect());
}
