#include "widgets/DropShadowWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

DropShadowWidget::DropShadowWidget(QWidget* parent, bool movable)
    : QDialog(parent), m_movable(movable)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool DropShadowWidget::isFreeArea(const QPoint& pos) const
{
    // A disabled child hands its presses to us; they are still presses on that child.
    for (QWidget* w = childAt(pos); w && w != this; w = w->parentWidget())
        if (!w->isEnabled())
            return false;
    return true;
}

void DropShadowWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = isFreeArea(event->pos());
    m_dragOffset = event->globalPos() - pos();
}

void DropShadowWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
}

void DropShadowWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed && m_movable)
        move(event->globalPos() - m_dragOffset);
    else
        event->ignore();
}

void DropShadowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int w = width();
    const int h = height();

    QPainterPath panel;
    panel.setFillRule(Qt::WindingFill);
    panel.addRect(10, 10, w - 20, h - 20);
    painter.fillPath(panel, QBrush(Qt::white));

    QColor color(0, 0, 0);
    for (int i = 0; i < 10; ++i) {
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        outline.addRect(10 - i, 10 - i, w - 20 + 2 * i, h - 20 + 2 * i);
        color.setAlpha(int(150 - std::sqrt(double(i)) * 50));
        painter.setPen(color);
        painter.drawPath(outline);
    }
}
