/*
 * Measures on real pixels whether a focused control's ring can be seen. It focuses the control,
 * grabs the widget that holds the ring, and samples each side's bar with its two neighbours. The
 * contrast of each pair is worked out from relative luminance, and shortfalls are gathered into
 * one message.
 */
#include "support/FocusRingProbe.h"

#include "widgets/FocusRing.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {

double luminance(unsigned int rgb)
{
    const auto channel = [](int c) {
        const double s = c / 255.0;
        // Undoes the sRGB curve, since luminance is a weighted sum of linear light; the weights
        // below add up to 1.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

FocusRing* ringAround(QWidget* w)
{
    // Starts at the control itself and climbs, so the nearest ring wins.
    for (; w; w = w->parentWidget())
        if (FocusRing* ring = FocusRing::of(w))
            return ring;
    return nullptr;
}

} // namespace

double FocusRingProbe::contrast(unsigned int a, unsigned int b)
{
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, so the order of arguments does not matter: black and white give 1.05 /
    // 0.05 = 21, equal colours 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString FocusRingProbe::problem(QWidget* control)
{
    QWidget* window = control->window();
    window->show();
    QApplication::setActiveWindow(window);
    control->setFocus(Qt::TabFocusReason);
    // Lets pending events run, so the ring can follow the new focus before it is looked at.
    QCoreApplication::processEvents();
    FocusRing* ring = ringAround(control);
    if (!ring)
        return QStringLiteral("no ring follows the focus here");
    if (!ring->isVisible() || !ring->target())
        return QStringLiteral("the ring is not shown");
    // The ring's geometry is in its parent's coordinates, so the parent is what gets grabbed.
    QWidget* scope = ring->parentWidget();
    const QImage picture = scope->grab().toImage();
    const qreal dpr = picture.devicePixelRatio();
    const QRect r = ring->geometry();
    const int w = FocusRing::Width;
    // Device pixels: the middle of each side's bar, the pixel just outside it and the one
    // just inside it (the gap before the control).
    struct Probe { QPoint bar, outside, inside; const char* side; };
    const QPoint mid = r.center();
    // QRect's right() and bottom() are the last pixels inside: a ring at left 10 and 100 wide ends
    // at 109, and 110 is outside.
    const Probe probes[] = {
        {{r.left(), mid.y()}, {r.left() - 1, mid.y()}, {r.left() + w, mid.y()}, "left"},
        {{r.right(), mid.y()}, {r.right() + 1, mid.y()}, {r.right() - w, mid.y()}, "right"},
        {{mid.x(), r.top()}, {mid.x(), r.top() - 1}, {mid.x(), r.top() + w}, "top"},
        {{mid.x(), r.bottom()}, {mid.x(), r.bottom() + 1}, {mid.x(), r.bottom() - w}, "bottom"},
    };
    const auto at = [&](const QPoint& p, bool* inside) {
        // Aims at the middle of the logical pixel: at density 2, x = 10 becomes 21.
        const QPoint d(int(p.x() * dpr + dpr / 2), int(p.y() * dpr + dpr / 2));
        *inside = picture.rect().contains(d);
        return *inside ? picture.pixel(d) : 0u;
    };
    QStringList faint;
    for (const Probe& p : probes) {
        bool in = false;
        const unsigned int bar = at(p.bar, &in);
        if (!in)
            return QStringLiteral("the ring's %1 side is outside the window").arg(p.side);
        // Equal colours give 1.0, so this leaves a little room for rendering differences.
        if (FocusRingProbe::contrast(bar, FocusRing::colour().rgb()) > 1.1)
            faint << QStringLiteral("%1 side not drawn").arg(p.side);
        for (const QPoint& beside : {p.outside, p.inside}) {
            const unsigned int next = at(beside, &in);
            // A neighbour beyond the picture is skipped, as there is nothing there to compare
            // with.
            if (in && contrast(bar, next) < Needed)
                faint << QStringLiteral("%1 side %2:1 against #%3").arg(p.side).arg(contrast(bar, next), 0, 'f', 2)
                             .arg(next & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        }
    }
    return faint.join(QStringLiteral(", "));
}
