#ifndef COLORLABEL_H
#define COLORLABEL_H

#include <QColor>
#include <QLabel>

// Label that paints its whole area in one opaque colour (legend swatches, period dashes).
class ColorLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ColorLabel(QWidget* parent = nullptr);

    // ARGB value; the alpha byte is ignored when painting. Shows at the next paint.
    void SetColor(unsigned int color);
    // COLOR as painted, opaque: on a disabled widget a pale grey of its lightness, as a
    // disabled widget's text is greyed, so that colours are still told apart but plainly not in
    // use. The day views of the record plan paint with it too.
    static QColor shown(unsigned int color, bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned int m_color = 0xFF000000u;
};

#endif
