#ifndef DROPSHADOWWIDGET_H
#define DROPSHADOWWIDGET_H

#include <QDialog>
#include <QPoint>

// Frameless translucent dialog that paints a white panel with a ten-pixel shadow and can
// be dragged with the left mouse button when it was built movable.
class QPainter;

class DropShadowWidget : public QDialog
{
    Q_OBJECT
public:
    explicit DropShadowWidget(QWidget* parent = nullptr, bool movable = true);

    // The panel and its shadow drawn directly, for a widget of width w and height h.
    static void paintFrame(QPainter& painter, int w, int h);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // True when a press at pos lands on this widget itself or on a child that passed the
    // press on while enabled (a label), not on a disabled child.
    bool isFreeArea(const QPoint& pos) const;

    QPoint m_dragOffset;     // global press position minus window position
    bool m_pressed = false;  // left button held since the last press
    bool m_movable = true;   // dragging allowed at all
};

#endif
