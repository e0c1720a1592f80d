#ifndef FOCUSRINGPROBE_H
#define FOCUSRINGPROBE_H

#include <QString>

class QWidget;

// How plain the focus is: CONTROL is given the focus, its window is grabbed at the screen's
// density, and the ring around it is measured against what lies beside it on both sides.
class FocusRingProbe
{
public:
    // The contrast ratio (WCAG) below which a focus mark is too faint.
    static constexpr double Needed = 3.0;

    static double contrast(unsigned int rgbA, unsigned int rgbB);
    // Empty when CONTROL, focused, has a ring all round that reaches the needed contrast
    // against the pixels just outside it and just inside it; otherwise what falls short.
    static QString problem(QWidget* control);
};

#endif
