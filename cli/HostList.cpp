#include "cli/HostList.h"

#include <QFile>
#include <QRegularExpression>

bool HostList::parseAddress(const QString& text, QString* address, int* port)
{
    QString host = text;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            portText = rest.mid(1);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        host = text.section(QLatin1Char(':'), 0, 0);
        portText = text.section(QLatin1Char(':'), 1);
    }
    if (host.isEmpty() || host.toUtf8().size() > 127)
        return false;
    if (!portText.isNull()) {
        bool ok = false;
        const int p = portText.toInt(&ok);
        if (!ok || p < 0 || p > 65535)
            return false;
        *port = p;
    }
    *address = host;
    return true;
}

bool HostList::parse(const QByteArray& text, int defaultPort, const QString& defaultUser,
                     QVector<RecorderSession::Target>* out, QString* error)
{
    out->clear();
    const QList<QByteArray> lines = text.split('\n');
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines.at(i));
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        const QStringList parts = line.trimmed().isEmpty() ? QStringList() : line.trimmed().split(space);
        if (parts.isEmpty())
            continue;
        RecorderSession::Target t;
        t.port = defaultPort;
        t.user = parts.size() > 1 ? parts.at(1) : defaultUser;
        if (parts.size() > 2 || !parseAddress(parts.at(0), &t.address, &t.port) || t.user.toUtf8().size() > 31) {
            *error = QStringLiteral("line %1: expected ADDRESS[:PORT] [USER]").arg(i + 1);
            return false;
        }
        for (const RecorderSession::Target& seen : qAsConst(*out))
            if (seen.address == t.address && seen.port == t.port) {
                *error = QStringLiteral("line %1: %2 is listed twice").arg(i + 1).arg(t.name());
                return false;
            }
        out->append(t);
    }
    if (out->isEmpty()) {
        *error = QStringLiteral("no recorder listed");
        return false;
    }
    return true;
}

bool HostList::load(const QString& path, int defaultPort, const QString& defaultUser,
                    QVector<RecorderSession::Target>* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, f.errorString());
        return false;
    }
    constexpr qint64 MaxHostsBytes = 4 * 1024 * 1024;
    if (f.size() > MaxHostsBytes) {
        *error = QStringLiteral("%1: larger than %2 bytes").arg(path).arg(MaxHostsBytes);
        return false;
    }
    QString why;
    if (!parse(f.read(MaxHostsBytes), defaultPort, defaultUser, out, &why)) {
        *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}
