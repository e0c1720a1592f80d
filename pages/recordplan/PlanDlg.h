#ifndef PLANDLG_H
#define PLANDLG_H

#include "pages/recordplan/PlanCells.h"

#include <QFont>
#include <QString>
#include <QWidget>

// One day of a recording schedule as three coloured rows over 24 hours (regular, motion,
// alarm), optionally under an hour scale. Display only: it swallows the mouse.
class PlanDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ViewWidth = 434;
    static constexpr int HeightWithScale = 54;
    static constexpr int HeightWithoutScale = 32;

    PlanDlg(QWidget* parent, bool showScale);

    // Row -1 clears all three rows, 0..2 that row; anything else does nothing.
    void ClearPeriods(int row);
    // Paints minutes start..end-1 (or end..start when reversed) of a row, -1 for all rows.
    void AddPeriod(int start, int end, unsigned int color, int row);

    const PlanCells& cells() const { return m_cells; }
    bool showsScale() const { return m_showScale; }
    // The font the hour scale is drawn in.
    QFont hourScaleFont() { return scaleFont(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintScale(class QPainter& painter);
    // The widget's font, made smaller only as far as needed for "23" and "24" to keep apart.
    const QFont& scaleFont();

    bool m_showScale;
    PlanCells m_cells;
    QString m_hourTexts[25]; // "0".."24", made once so painting the scale builds no strings
    QFont m_fontSeen;
    QFont m_scaleFont;
    bool m_scaleFontValid = false;
};

#endif
