#ifndef COLORLABEL_H
#define COLORLABEL_H

#include <QLabel>

// Label that paints its whole area in one opaque colour (legend swatches, period dashes).
class ColorLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ColorLabel(QWidget* parent = nullptr);

    // ARGB value; the alpha byte is ignored when painting. Shows at the next paint.
    void SetColor(unsigned int color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned int m_color = 0xFF000000u;
};

#endif
