#ifndef DROPSHADOWWIDGET_H
#define DROPSHADOWWIDGET_H

#include <QDialog>
#include <QPoint>

// Frameless translucent dialog that paints a white panel with a ten-pixel shadow and can
// be dragged with the left mouse button when it was built movable.
class DropShadowWidget : public QDialog
{
    Q_OBJECT
public:
    explicit DropShadowWidget(QWidget* parent = nullptr, bool movable = true);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_dragOffset;     // global press position minus window position
    bool m_pressed = false;  // left button held since the last press
    bool m_movable = true;   // dragging allowed at all
};

#endif
