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

namespace {

// Stroking the ten antialiased outlines costs more than the rest of a repaint, so the frame
// is drawn once, small, and laid out in nine pieces: away from the corners every row of a
// side band is the same, and so is every column of a top or bottom band. Each band is filled
// one line of one colour at a time: a tiled image brush costs the first paint of a window
// several milliseconds, solid lines almost nothing.
constexpr int Band = 24;               // wider than the shadow and its antialiasing
constexpr int Prototype = 2 * Band + 1;

struct FramePieces {
    QImage frame;
    // By distance from the outer edge.
    QColor top[Band], bottom[Band], left[Band], right[Band];
};

const FramePieces& framePieces()
{
    static FramePieces pieces;
    if (pieces.frame.isNull()) {
        QImage frame(Prototype, Prototype, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        {
            QPainter painter(&frame);
            DropShadowWidget::paintFrame(painter, Prototype, Prototype);
        }
        for (int i = 0; i < Band; ++i) {
            pieces.top[i] = frame.pixelColor(Band, i);
            pieces.bottom[i] = frame.pixelColor(Band, Prototype - Band + i);
            pieces.left[i] = frame.pixelColor(i, Band);
            pieces.right[i] = frame.pixelColor(Prototype - Band + i, Band);
        }
        pieces.frame = frame;
    }
    return pieces;
}

} // namespace

void DropShadowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // Scaled screens would resample the pieces; small windows have no middle to fill.
    if (devicePixelRatioF() != 1.0 || w < Prototype || h < Prototype) {
        paintFrame(painter, w, h);
        return;
    }
    const FramePieces& p = framePieces();
    const int far = Prototype - Band;
    painter.drawImage(QPoint(0, 0), p.frame, QRect(0, 0, Band, Band));
    painter.drawImage(QPoint(w - Band, 0), p.frame, QRect(far, 0, Band, Band));
    painter.drawImage(QPoint(0, h - Band), p.frame, QRect(0, far, Band, Band));
    painter.drawImage(QPoint(w - Band, h - Band), p.frame, QRect(far, far, Band, Band));
    const int midW = w - 2 * Band;
    const int midH = h - 2 * Band;
    for (int i = 0; i < Band; ++i) {
        painter.fillRect(QRect(Band, i, midW, 1), p.top[i]);
        painter.fillRect(QRect(Band, h - Band + i, midW, 1), p.bottom[i]);
        painter.fillRect(QRect(i, Band, 1, midH), p.left[i]);
        painter.fillRect(QRect(w - Band + i, Band, 1, midH), p.right[i]);
    }
    painter.fillRect(QRect(Band, Band, midW, midH), Qt::white);
}

void DropShadowWidget::paintFrame(QPainter& painter, int w, int h)
{
    painter.setRenderHint(QPainter::Antialiasing, true);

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
