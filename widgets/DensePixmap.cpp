/*
 * Loads the "@2x" image on dense screens and falls back to the plain one.
 */
#include "widgets/DensePixmap.h"

QString DensePixmap::doubleName(const QString& name)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name starts no suffix: "a.b/c" becomes "a.b/c@2x".
    if (dot <= slash)
        dot = name.size();
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

QPixmap DensePixmap::load(const QString& name, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1) {
        QPixmap dense(doubleName(name));
        if (!dense.isNull()) {
            dense.setDevicePixelRatio(2);
            return dense;
        }
    }
    return QPixmap(name);
}
