#include "support/ManualPage.h"

#include <QFile>

QString ManualPage::section(const QString& page, const QString& heading)
{
    QFile f(QStringLiteral(ORV_SOURCE_DIR "/docs/man/") + page);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    const int from = text.indexOf(QStringLiteral(".SS ") + heading + QLatin1Char('\n'));
    if (from < 0)
        return QString();
    const int to = text.indexOf(QLatin1String("\n.SH "), from) < 0 ? text.size() : text.indexOf(QLatin1String("\n.SH "), from);
    const int next = text.indexOf(QLatin1String("\n.SS "), from + 1);
    return text.mid(from, (next >= 0 && next < to ? next : to) - from);
}
