#ifndef FOCUSRING_H
#define FOCUSRING_H

#include <QPointer>
#include <QWidget>

// The keyboard focus made plain: a dark ring two pixels wide drawn just outside the focused
// control, whatever the control's own style sheet draws. A window (or page) that follows the
// focus has one ring, its own child, for the controls inside it.
class FocusRing : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 2;
    static constexpr int Gap = 1;

    // Gives SCOPE its ring; the focus on any control inside it is ringed.
    static FocusRing* follow(QWidget* scope);
    // The ring goes around CONTROL when the focus is on one of the fields inside it.
    static void markWhole(QWidget* control);
    // The ring of SCOPE, or null when it follows no focus.
    static FocusRing* of(const QWidget* scope);
    // The control the ring goes around, or null while it is hidden.
    QWidget* target() const { return m_target; }
    // Dark blue: over 6:1 against the white and pale blue around the controls.
    static QColor colour();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRing(QWidget* scope);
    void focusMoved(QWidget* now);
    void place();
    // The control that is seen as one: an address editor's fields, a spin box's line.
    static QWidget* outermost(QWidget* focus);

    QPointer<QWidget> m_target;
};

#endif
