#include "widgets/PushButton.h"

#include "widgets/DensePixmap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
enum Status { Normal = 0, Hover = 1, Pressed = 2 };
constexpr qreal DisabledOpacity = 0.35;
}

PushButton::PushButton(QWidget* parent)
    : QPushButton(parent)
{
}

void PushButton::setPicName(const QString& name)
{
    m_picName = name;
    setFixedSize(QPixmap(name).size());
}

void PushButton::enterEvent(QEvent*)
{
    m_status = Hover;
    update();
}

void PushButton::leaveEvent(QEvent*)
{
    m_status = Normal;
    update();
}

void PushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_status = Pressed;
    update();
}

void PushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the button cancels nothing: the click simply does not happen.
    if (!m_pressed || !rect().contains(event->pos()))
        return;
    m_pressed = false;
    m_status = Hover;
    update();
    emit clicked(false);
}

void PushButton::paintEvent(QPaintEvent*)
{
    // A disabled button shows neither hover nor press, and its image is faded, as a disabled
    // widget's text is.
    const bool enabled = isEnabled();
    QString name = m_picName;
    if (enabled && m_status == Hover)
        name += QStringLiteral("_hover");
    else if (enabled && m_status == Pressed)
        name += QStringLiteral("_pressed");

    // Loaded afresh each time so a missing variant simply paints nothing.
    const QPixmap pixmap = DensePixmap::load(name, devicePixelRatioF());
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    if (!enabled)
        painter.setOpacity(DisabledOpacity);
    painter.drawPixmap(rect(), pixmap);
    painter.setOpacity(1);
    // An image button has no style sheet of its own to show the keyboard focus: a thin frame.
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0, 110, 200), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
