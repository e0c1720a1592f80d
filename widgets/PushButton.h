#ifndef PUSHBUTTON_H
#define PUSHBUTTON_H

#include <QPushButton>
#include <QString>

// Button drawn entirely from three images: NAME, NAME_hover and NAME_pressed.
// It takes the size of the normal image and emits the inherited clicked(false).
class PushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr);

    // Stores the normal image's resource name and fixes the button to that image's size.
    void setPicName(const QString& name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_status = 0;        // 0 normal, 1 hover, 2 pressed
    QString m_picName;
    bool m_pressed = false;  // a left press is waiting for its release
};

#endif
