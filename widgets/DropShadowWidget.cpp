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
// side band is the same, and so is every column of a top or bottom band.
constexpr int Band = 24;               // wider than the shadow and its antialiasing
constexpr int Prototype = 2 * Band + 1;

const QImage& prototypeFrame(int ratio)
{
    static QImage frames[4];
    QImage& frame = frames[ratio - 1];
    if (frame.isNull()) {
        frame = QImage(Prototype * ratio, Prototype * ratio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        DropShadowWidget::paintFrame(painter, Prototype, Prototype);
    }
    return frame;
}

} // namespace

void DropShadowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const qreal scale = devicePixelRatioF();
    const int ratio = int(scale);
    // Fractional scales would resample the pieces; small windows have no middle to stretch.
    if (scale != ratio || ratio < 1 || ratio > 4 || w < Prototype || h < Prototype) {
        paintFrame(painter, w, h);
        return;
    }
    const QImage& frame = prototypeFrame(ratio);
    const int b = Band * ratio; // source rectangles are in the image's pixels
    const int s = Prototype * ratio;
    const int midW = w - 2 * Band;
    const int midH = h - 2 * Band;
    auto piece = [&](int x, int y, int tw, int th, int sx, int sy, int sw, int sh) {
        painter.drawImage(QRectF(x, y, tw, th), frame, QRectF(sx, sy, sw, sh));
    };
    piece(0, 0, Band, Band, 0, 0, b, b);
    piece(w - Band, 0, Band, Band, s - b, 0, b, b);
    piece(0, h - Band, Band, Band, 0, s - b, b, b);
    piece(w - Band, h - Band, Band, Band, s - b, s - b, b, b);
    piece(Band, 0, midW, Band, b, 0, ratio, b);
    piece(Band, h - Band, midW, Band, b, s - b, ratio, b);
    piece(0, Band, Band, midH, 0, b, b, ratio);
    piece(w - Band, Band, Band, midH, s - b, b, b, ratio);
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
