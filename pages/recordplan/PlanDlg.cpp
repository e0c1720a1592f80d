#include "pages/recordplan/PlanDlg.h"

#include "widgets/ColorLabel.h"

#include <QColor>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int BarLeft = 2;
constexpr int ScaleHeight = 22;
constexpr int Hours = 24;
constexpr int HourTickTop = 12;
constexpr int HalfHourTickTop = 16;
constexpr int TickBottom = 21;
constexpr int KeyWidth = 2;
const QRgb KeyColors[PlanCells::Rows] = {0xFF00FF00u, 0xFFFFFF00u, 0xFFFF0000u};

// Opaque: the alpha byte of a cell only matters when cells are compared. A disabled view
// greys its colours as the legend's swatches do.
inline QColor opaque(uint32_t argb, bool enabled) { return ColorLabel::shown(argb, enabled); }

// Calls f(first, last, colour) for every maximal run of equal minutes of a row.
template <typename F> void forEachRun(const uint32_t* cells, F f)
{
    int a = 0;
    while (a < PlanCells::Minutes) {
        int b = a;
        while (b + 1 < PlanCells::Minutes && cells[b + 1] == cells[a])
            ++b;
        f(a, b, cells[a]);
        a = b + 1;
    }
}

bool onHourLine(int x, float step)
{
    const int k = int((x - BarLeft) / step);
    for (int i = k - 1; i <= k + 1; ++i)
        if (i >= 0 && i <= Hours && int(BarLeft + i * step) == x)
            return true;
    return false;
}
}

PlanDlg::PlanDlg(QWidget* parent, bool showScale)
    : QWidget(parent), m_showScale(showScale)
{
    setFixedSize(ViewWidth, showScale ? HeightWithScale : HeightWithoutScale);
    for (int i = 0; i <= Hours; ++i)
        m_hourTexts[i] = QString::number(i);
}

void PlanDlg::ClearPeriods(int row)
{
    if (m_cells.clear(row))
        update();
}

void PlanDlg::AddPeriod(int start, int end, unsigned int color, int row)
{
    if (m_cells.add(start, end, color, row))
        update();
}

void PlanDlg::mousePressEvent(QMouseEvent* event) { event->accept(); }
void PlanDlg::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void PlanDlg::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

const QFont& PlanDlg::scaleFont()
{
    if (m_scaleFontValid && m_fontSeen == font())
        return m_scaleFont;
    m_fontSeen = font();
    m_scaleFont = font();
    // "24" ends at the right edge, half an hour step from the end of the centred "23": the two
    // stay apart while a two-digit text is below two thirds of a step.
    const qreal step = qreal(width() - BarLeft) / Hours;
    constexpr qreal Smallest = 6;
    while (m_scaleFont.pointSizeF() > Smallest
           && QFontMetricsF(m_scaleFont).horizontalAdvance(m_hourTexts[Hours]) * 1.5 + 1 > step)
        m_scaleFont.setPointSizeF(qMax(Smallest, m_scaleFont.pointSizeF() - 0.5));
    m_scaleFontValid = true;
    return m_scaleFont;
}

void PlanDlg::paintScale(QPainter& painter)
{
    const int w = width();
    const float step = float(w - BarLeft) / Hours;
    // The scale greys with the view, as a disabled label's text does.
    const QColor ink = isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(ink);
    const QFont& font = scaleFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal textHeight = metrics.height();
    for (int i = 0; i <= Hours; ++i) {
        const qreal textWidth = metrics.horizontalAdvance(m_hourTexts[i]);
        float x = BarLeft + i * step - float(textWidth / 2);
        if (i == 0)
            x = BarLeft;
        else if (i == Hours)
            x = float(w - textWidth);
        painter.drawText(QRectF(int(x), 0, textWidth, textHeight), Qt::AlignCenter, m_hourTexts[i]);
    }
    const QColor& black = ink;
    for (int k = 0; k < Hours; ++k) {
        painter.fillRect(QRect(int(BarLeft + step / 2 + k * step), HalfHourTickTop, 1,
                               TickBottom - HalfHourTickTop + 1), black);
        painter.fillRect(QRect(int(BarLeft + k * step), HourTickTop, 1, TickBottom - HourTickTop + 1), black);
    }
    painter.fillRect(QRect(int(BarLeft + Hours * step - 1), HourTickTop, 1, TickBottom - HourTickTop + 1), black);
}

void PlanDlg::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    const float step = float(w - BarLeft) / Hours;
    if (m_showScale)
        paintScale(painter);

    const int top = m_showScale ? ScaleHeight : 0;
    const bool enabled = isEnabled();
    painter.fillRect(QRect(BarLeft, top, w - BarLeft, h - top), opaque(PlanCells::Background, enabled));

    // fillRect with a colour takes the paint engine's solid fill: no brush is built per run.
    const int rowHeight = (h - top - 1) / PlanCells::Rows;
    const int minutes = PlanCells::Minutes;
    const auto xOf = [w](int minute) { return minute * (w - 1) / PlanCells::Minutes + BarLeft; };
    for (int r = 0; r < PlanCells::Rows; ++r) {
        const int y = top + r * (rowHeight + 1);
        forEachRun(m_cells.row(r), [&](int a, int b, uint32_t color) {
            const int x1 = xOf(a);
            const int x2 = xOf(b + 1);
            painter.fillRect(QRect(x1, y, x2 - x1 + 1, rowHeight + 1), opaque(color, enabled));
        });
    }

    const QColor white(Qt::white);
    const int firstLine = top + rowHeight;
    painter.fillRect(QRect(0, firstLine, w, 1), white);
    painter.fillRect(QRect(0, firstLine + rowHeight + 1, w, 1), white);
    for (int k = 0; k <= Hours; ++k)
        painter.fillRect(QRect(int(BarLeft + k * step), top, 1, h - top), white);

    // A period of less than about three minutes is narrower than a pixel: the run after it
    // takes its pixel, or an hour line covers what is left, and a period the recorder holds
    // would not show. Such a run gets its first pixel back, over the lines.
    for (int r = 0; r < PlanCells::Rows; ++r) {
        const int y = top + r * (rowHeight + 1);
        forEachRun(m_cells.row(r), [&](int a, int b, uint32_t color) {
            if (color == PlanCells::Background)
                return;
            const int first = xOf(a);
            // The next run starts on this one's end pixel; the last run keeps it, unless it
            // lies past the right edge, as the day's last minutes do.
            const int last = qMin(b + 1 < minutes ? xOf(b + 1) - 1 : xOf(b + 1), w - 1);
            for (int x = first; x <= last; ++x)
                if (!onHourLine(x, step))
                    return;
            painter.fillRect(QRect(qMin(first, w - 1), y, 1, rowHeight), opaque(color, enabled));
        });
    }

    for (int r = 0; r < PlanCells::Rows; ++r)
        painter.fillRect(QRect(0, top + r * (rowHeight + 1), KeyWidth, rowHeight), opaque(KeyColors[r], enabled));
}
