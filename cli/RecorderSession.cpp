#include "cli/RecorderSession.h"

#include "cli/RecordSet.h"
#include "client/DeviceClient.h"

#include <QThread>

namespace {

QString loginText(int code)
{
    switch (code) {
    case KV_LOGIN_BAD_PASSWORD: return QStringLiteral("wrong password");
    case KV_LOGIN_UNKNOWN_USER: return QStringLiteral("unknown user");
    case KV_LOGIN_TIMEOUT: return QStringLiteral("no answer in time");
    case KV_LOGIN_TOO_MANY_SESSIONS: return QStringLiteral("the account has too many sessions open");
    case KV_LOGIN_LOCKED: return QStringLiteral("the account is locked");
    case KV_LOGIN_INVALID_USER: return QStringLiteral("the account may not log in from the network");
    case KV_LOGIN_BUSY: return QStringLiteral("the recorder is busy");
    case KV_LOGIN_CONNECTION_LOST: return QStringLiteral("the connection closed during login");
    case KV_LOGIN_HANDSHAKE_FAILED: return QStringLiteral("the peer is not a recorder");
    case KV_LOGIN_CANNOT_CONNECT: return QStringLiteral("cannot connect");
    case KV_LOGIN_BAD_ARGUMENT: return QStringLiteral("address, user or password too long");
    default: return QStringLiteral("login error %1").arg(code);
    }
}

// Refused is for answers about the account. A busy recorder, a timeout and any code not listed
// fall to the default and count as unreachable.
int loginStatus(int code)
{
    switch (code) {
    case KV_LOGIN_BAD_PASSWORD:
    case KV_LOGIN_UNKNOWN_USER:
    case KV_LOGIN_TOO_MANY_SESSIONS:
    case KV_LOGIN_LOCKED:
    case KV_LOGIN_INVALID_USER: return Cli::ExitRefused;
    case KV_LOGIN_BAD_ARGUMENT: return Cli::ExitBadInput;
    default: return Cli::ExitUnreachable;
    }
}

// Only conditions that may pass by themselves are tried again; a wrong password ends the login at
// the first attempt.
bool worthRetrying(int code)
{
    return code == KV_LOGIN_TIMEOUT || code == KV_LOGIN_BUSY || code == KV_LOGIN_CONNECTION_LOST;
}

// Counts the first attempt too: three logins with two pauses of 500 ms between them, so one second
// of waiting at most besides the logins themselves.
constexpr int LoginAttempts = 3;

} // namespace

// An IPv6 address has colons of its own, so brackets set it apart from the port.
QString RecorderSession::Target::name() const
{
    return (address.contains(QLatin1Char(':')) ? QLatin1Char('[') + address + QLatin1Char(']') : address) +
           QLatin1Char(':') + QString::number(port);
}

// Runs whether or not a login was made, and releases the client shared by the process rather than
// one of this object's own.
RecorderSession::~RecorderSession()
{
    DeviceClient::Release();
}

bool RecorderSession::loggedIn() const
{
    DeviceClient* c = DeviceClient::Instance();
    return c && c->LoginHandle() > 0;
}

int RecorderSession::login(const Target& target, const QByteArray& password, QString* message)
{
    DeviceClient* c = DeviceClient::Instance();
    if (!c) {
        *message = QStringLiteral("the device library could not be started");
        return Cli::ExitUnreachable;
    }
    const QByteArray address = target.address.toUtf8();
    const QByteArray user = target.user.toUtf8();
    // The client keeps its own copy of the password and wipes it when it is released.
    c->SetLoginParams(address.constData(), target.port, user.constData(), password.constData());
    // The loop has no condition and ends by a return: on success, on a code not worth retrying, or
    // after the last attempt.
    for (int attempt = 1;; ++attempt) {
        if (c->Login())
            return Cli::ExitOk;
        const int code = c->GetError(0);
        if (!worthRetrying(code) || attempt == LoginAttempts) {
            *message = loginStatus(code) == Cli::ExitRefused ? QStringLiteral("login refused: %1").arg(loginText(code))
                                                              : loginText(code);
            return loginStatus(code);
        }
        QThread::msleep(500);
    }
}

int RecorderSession::failure(const QString& what, QString* message) const
{
    DeviceClient* c = DeviceClient::Instance();
    if (!c || c->LoginHandle() <= 0) {
        *message = what + QStringLiteral(": the connection was lost");
        return Cli::ExitUnreachable;
    }
    const int error = c->GetError(2);
    switch (error) {
    case KV_ERR_REFUSED: *message = what + QStringLiteral(": refused by the recorder"); return Cli::ExitRefused;
    case KV_ERR_NOT_PERMITTED:
        // Callers look for "refused by the recorder"; the reason follows it.
        *message = what + QStringLiteral(": refused by the recorder: not permitted for this user");
        return Cli::ExitRefused;
    case KV_ERR_UNSUPPORTED: *message = what + QStringLiteral(": not supported by the recorder"); return Cli::ExitRefused;
    case KV_ERR_SIZE_MISMATCH: *message = what + QStringLiteral(": the recorder's block has another size"); return Cli::ExitRefused;
    case KV_ERR_TIMEOUT: *message = what + QStringLiteral(": no answer in time"); return Cli::ExitUnreachable;
    default: *message = what + QStringLiteral(": failed (library error %1)").arg(error); return Cli::ExitUnreachable;
    }
}

int RecorderSession::readPage(PageKind page, QByteArray* record, QString* message)
{
    DeviceClient* c = DeviceClient::Instance();
    QByteArray buf(RecordSet::recordSize(page), '\0');
    if (!c->readPage(page, buf.data(), true))
        return failure(QStringLiteral("reading %1").arg(QLatin1String(PageRegistry::name(page))), message);
    *record = buf;
    return Cli::ExitOk;
}

int RecorderSession::read(RecordSet* records, const QList<PageKind>& pages, QString* message)
{
    DeviceClient* c = DeviceClient::Instance();
    records->channelCount = c->ChannelCount();
    const int status = readPage(PageKind::Version, &(*records)[PageKind::Version], message);
    if (status != Cli::ExitOk)
        return status;
    for (PageKind p : pages) {
        if (p == PageKind::Version)
            continue;
        QString why;
        const int s = readPage(p, &(*records)[p], &why);
        // A page this recorder does not answer is simply not there; anything else ends the reads.
        if (s == Cli::ExitUnreachable) {
            *message = why;
            return s;
        }
    }
    return Cli::ExitOk;
}

int RecorderSession::write(PageKind page, const QByteArray& record, QString* message)
{
    DeviceClient* c = DeviceClient::Instance();
    if (record.size() != RecordSet::recordSize(page)) {
        *message = QStringLiteral("internal error: wrong record size");
        return Cli::ExitBadInput;
    }
    // The tool writes settings only: never a disk command.
    const bool ok = PageRegistry::isBackedUp(page) && c->savePage(page, record.constData());
    return ok ? int(Cli::ExitOk) : failure(QStringLiteral("writing %1").arg(QLatin1String(PageRegistry::name(page))), message);
}
