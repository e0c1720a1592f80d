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

void ColorLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // QColor(QRgb) drops the alpha byte: the swatch is always opaque.
    painter.setBrush(QBrush(QColor(QRgb(m_color)), Qt::SolidPattern));
    // The whole label, so that even a one-pixel-high dash shows.
    painter.drawRect(rect());
}
