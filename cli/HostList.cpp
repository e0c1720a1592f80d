/*
 * Reads a text list of recorders into targets and refuses the whole list at the first bad line.
 * load reads the file and hands its bytes to parse, which checks each line's bytes, splits it, and
 * has parseAddress take the address apart. resolve then turns the address into numeric form
 * through lookUp and canonical. parse compares those numeric addresses, with the port, to find a
 * recorder listed twice, while the target keeps the address as it was written.
 */
#include "cli/HostList.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Tabs separate the fields and a CR may end a line written on another system; any other
// control character (a NUL included) would make the line say something else than it shows.
int controlByte(const QByteArray& line)
{
    // Only a CR in last place is exempt; one in the middle of the line is reported like any other
    // control character.
    const int end = line.endsWith('\r') ? line.size() - 1 : line.size();
    for (int i = 0; i < end; ++i) {
        // char may be signed, and then the bytes of a non-ASCII letter would be negative and pass
        // for control characters.
        const uchar c = uchar(line.at(i));
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return c;
    }
    // The result for no find is -1 because 0 is itself a find, a NUL byte.
    return -1;
}

// One spelling per address; an IPv4 address mapped into IPv6 is the IPv4 address.
QString canonical(const addrinfo* ai)
{
    // Declared out here because sa may point to it until getnameinfo has run.
    sockaddr_in v4 {};
    const sockaddr* sa = ai->ai_addr;
    socklen_t len = ai->ai_addrlen;
    if (sa->sa_family == AF_INET6 && len >= socklen_t(sizeof(sockaddr_in6))) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(sa);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
            v4.sin_family = AF_INET;
            std::memcpy(&v4.sin_addr, v6->sin6_addr.s6_addr + 12, 4);
            sa = reinterpret_cast<const sockaddr*>(&v4);
            len = sizeof v4;
        }
    }
    char host[NI_MAXHOST] = {};
    // NI_NUMERICHOST prints the address itself and sends no reverse query. A failure gives an
    // empty text, which lookUp leaves out.
    if (::getnameinfo(sa, len, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return QString();
    return QString::fromLatin1(host);
}

// Gives the distinct addresses in the order getaddrinfo lists them, or an empty list when the
// lookup fails.
QStringList lookUp(const QByteArray& name, int flags)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    // Without a fixed socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    QStringList out;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &list) != 0)
        return out;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        const QString a = canonical(ai);
        if (!a.isEmpty() && !out.contains(a))
            out << a;
    }
    ::freeaddrinfo(list);
    return out;
}

} // namespace

QStringList HostList::resolve(const QString& address, Names names)
{
    const QByteArray name = address.toUtf8();
    // A numeric address needs no lookup; a name is resolved as the device library does.
    QStringList out = lookUp(name, AI_NUMERICHOST);
    if (out.isEmpty() && names == Names::LookUp)
        out = lookUp(name, AI_ADDRCONFIG);
    // A machine with loopback alone configured still knows which addresses a name has.
    if (out.isEmpty() && names == Names::LookUp)
        out = lookUp(name, 0);
    // The result is never empty, so parse has at least one key to compare for each recorder. Lower
    // case lets two spellings of an unresolved name match.
    if (out.isEmpty())
        out << address.toLower();
    return out;
}

// Writes *address and *port only when it returns true, and *port only when the text has a port
// part, so the caller puts the default port in first.
bool HostList::parseAddress(const QString& text, QString* address, int* port)
{
    QString host = text;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // For "[::1]:8000" the bracket closes at 4, which makes the host "::1" and leaves ":8000"
        // for the port.
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            portText = rest.mid(1);
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        // Exactly one colon separates host and port. With two or more, as in "fe80::1", the whole
        // text is a bare IPv6 address.
        host = text.section(QLatin1Char(':'), 0, 0);
        portText = text.section(QLatin1Char(':'), 1);
    }
    // The limit counts UTF-8 bytes, so an accented letter can take two or more of the 127.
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

// On false, *out may already hold targets from earlier lines, so it is to be used only after true.
bool HostList::parse(const QByteArray& text, int defaultPort, const QString& defaultUser,
                     QVector<RecorderSession::Target>* out, QString* error, Names lookup)
{
    out->clear();
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Every address a listed recorder resolves to, with its port: the line that listed it
    // first and how that line spelt the address.
    struct Listing {
        int line;
        QString spelling;
    };
    QHash<QString, Listing> seen;
    QHash<QString, QStringList> resolved;   // one lookup per name, however often it is listed
    int lineNumber = 0;
    // The bound includes text.size(), so a last line without a newline is read and a final newline
    // just adds an empty line that is skipped. Counting in the loop header keeps the number right
    // across continue.
    for (int from = 0; from <= text.size(); ++lineNumber) {
        int to = text.indexOf('\n', from);
        if (to < 0)
            to = text.size();
        const QByteArray bytes = text.mid(from, to - from);
        from = to + 1;
        const int control = controlByte(bytes);
        if (control >= 0) {
            *error = QStringLiteral("line %1: holds the control character 0x%2; nothing was run")
                         .arg(lineNumber + 1)
                         .arg(control, 2, 16, QLatin1Char('0'));
            return false;
        }
        QString line = QString::fromUtf8(bytes);
        // Decoding replaces invalid bytes with a substitute character, so encoding the result
        // again no longer gives the same bytes.
        if (line.toUtf8() != bytes) {
            *error = QStringLiteral("line %1: not UTF-8 text; nothing was run").arg(lineNumber + 1);
            return false;
        }
        // Comments are cut only after the byte checks, so a control character inside a comment is
        // refused too.
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        // Splitting an empty text would give one empty part, and a blank line would then fail as a
        // bad address.
        const QStringList parts = line.trimmed().isEmpty() ? QStringList() : line.trimmed().split(space);
        if (parts.isEmpty())
            continue;
        RecorderSession::Target t;
        t.port = defaultPort;
        t.user = parts.size() > 1 ? parts.at(1) : defaultUser;
        if (parts.size() > 2 || !parseAddress(parts.at(0), &t.address, &t.port) || t.user.toUtf8().size() > 31) {
            *error = QStringLiteral("line %1: expected ADDRESS[:PORT] [USER]").arg(lineNumber + 1);
            return false;
        }
        auto names = resolved.find(t.address);
        if (names == resolved.end())
            names = resolved.insert(t.address, resolve(t.address, lookup));
        QStringList keys;
        // A name with two addresses claims both, so a later line that reaches either one on the
        // same port is refused. The same address on another port counts as another recorder.
        for (const QString& a : qAsConst(*names)) {
            keys << a + QLatin1Char(' ') + QString::number(t.port);
            const auto first = seen.constFind(keys.last());
            if (first != seen.constEnd()) {
                // The first line is named only when it spells the recorder otherwise.
                *error = QStringLiteral("line %1: %2 is listed twice").arg(lineNumber + 1).arg(t.name());
                if (first->spelling != t.address)
                    *error += QStringLiteral(" (line %1 names the same recorder)").arg(first->line);
                return false;
            }
        }
        for (const QString& key : qAsConst(keys))
            seen.insert(key, Listing{lineNumber + 1, t.address});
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
    // The size is checked first so that a large file is refused and not silently cut at the read
    // limit below.
    if (f.size() > MaxHostsBytes) {
        *error = QStringLiteral("%1: larger than %2 bytes").arg(path).arg(MaxHostsBytes);
        return false;
    }
    QString why;
    // The lookup mode is left at its default, so loading a file may send name queries.
    if (!parse(f.read(MaxHostsBytes), defaultPort, defaultUser, out, &why)) {
        *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}
