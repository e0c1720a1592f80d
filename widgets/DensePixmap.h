#ifndef DENSEPIXMAP_H
#define DENSEPIXMAP_H

#include <QPixmap>
#include <QString>

// Our images come in two densities: NAME and NAME@2x (before the suffix, where Qt's icons look
// for it too), the second drawn at twice the size for screens of twice the density.
class DensePixmap
{
public:
    // NAME@2x, marked as twice as dense, when the ratio asks for more than one device pixel
    // per pixel and that image exists; otherwise NAME (null when that is missing too).
    static QPixmap load(const QString& name, qreal devicePixelRatio);
    static QString doubleName(const QString& name);
};

#endif
