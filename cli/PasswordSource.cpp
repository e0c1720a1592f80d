#include "cli/PasswordSource.h"

#include "secrets/PasswordPrompt.h"
#include "secrets/SecretText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MaxPassword = 4096;
// All standard input may hold, as for a document.
constexpr qint64 MaxInput = 16 * 1024 * 1024;

// Reads up to the first newline from fd; false on a read error. The buffer is reserved
// whole first: a growing one would leave parts of the password in the blocks it outgrew.
bool readLine(int fd, QByteArray* line)
{
    wipePassword(line);
    line->reserve(MaxPassword + 1);
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0 || c == '\n')
            break;
        if (line->size() >= MaxPassword)
            return false;
        line->append(c);
    }
    if (line->endsWith('\r'))
        line->chop(1);
    return true;
}

// What a pipe holds after the password's line is read to its end and dropped, so that its
// writer never meets a closed pipe; false past MaxInput bytes in all, read counted in.
bool drain(int fd, qint64 read)
{
    char sink[4096];
    qint64 total = read;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, sink, sizeof sink);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
        if (total > MaxInput) {
            ok = false;
            break;
        }
    }
    SecretText::wipe(sink, sizeof sink);
    return ok;
}

} // namespace

bool PasswordSource::readFile(const QString& path, QByteArray* password, QString* error)
{
    if (path == QLatin1String("-")) {
        // From a pipe or a file given as standard input; typed on a terminal it would echo.
        if (::isatty(STDIN_FILENO)) {
            *error = QStringLiteral("--password-file -: standard input is a terminal; leave out --password-file to be "
                                    "asked without echo");
            return false;
        }
        if (readLine(STDIN_FILENO, password) && !password->isEmpty()) {
            if (drain(STDIN_FILENO, password->size() + 1))
                return true;
            wipePassword(password);
            *error = QStringLiteral("--password-file -: more than %1 bytes on standard input").arg(MaxInput);
            return false;
        }
        wipePassword(password);
        *error = QStringLiteral("--password-file -: no password on the first line of standard input");
        return false;
    }
    const QByteArray name = path.toLocal8Bit();
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = QStringLiteral("%1: cannot open: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Checked on the open descriptor, so the file cannot be swapped between check and read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        *error = QStringLiteral("%1: must be a file of yours that no one else can read or write (chmod 600 %1)").arg(path);
        ::close(fd);
        return false;
    }
    const bool ok = readLine(fd, password);
    ::close(fd);
    if (!ok || password->isEmpty()) {
        wipePassword(password);
        *error = QStringLiteral("%1: no password on its first line").arg(path);
        return false;
    }
    return true;
}

bool PasswordSource::readStdin(QByteArray* password)
{
    if (readLine(STDIN_FILENO, password))
        return true;
    wipePassword(password);
    return false;
}

bool PasswordSource::obtain(const QString& passwordFile, const QString& prompt, QByteArray* password, QString* error,
                            QByteArray* taken)
{
    if (!passwordFile.isEmpty()) {
        if (taken)
            wipePassword(taken);   // the file is what counts; the variable's text goes now
        return readFile(passwordFile, password, error);
    }
    if (taken && !taken->isNull()) {
        wipePassword(password);
        password->swap(*taken);
        return true;
    }
    if (!taken && qEnvironmentVariableIsSet("ORV_PASSWORD")) {
        *password = qgetenv("ORV_PASSWORD");
        return true;
    }
    if (readPasswordFromTerminal(prompt, password))
        return true;
    *error = QStringLiteral("no password: set ORV_PASSWORD, use --password-file FILE or run from a terminal");
    return false;
}
