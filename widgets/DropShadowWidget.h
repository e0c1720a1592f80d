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

    bool isMovable() const { return m_movable; }
    bool isPressed() const { return m_pressed; }
    QPoint dragOffset() const { return m_dragOffset; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_dragOffset;
    bool m_pressed = false;
    bool m_movable = true;
};

#endif
