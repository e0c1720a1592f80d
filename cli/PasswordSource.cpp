#include "cli/PasswordSource.h"

#include "host/PasswordPrompt.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads up to the first newline from fd; false on a read error.
bool readLine(int fd, QByteArray* line)
{
    line->clear();
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0 || c == '\n')
            break;
        line->append(c);
        if (line->size() > 4096)
            return false;
    }
    if (line->endsWith('\r'))
        line->chop(1);
    return true;
}

} // namespace

bool PasswordSource::readFile(const QString& path, QByteArray* password, QString* error)
{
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
        password->fill('\0');
        *error = QStringLiteral("%1: no password on its first line").arg(path);
        return false;
    }
    return true;
}

bool PasswordSource::readStdin(QByteArray* password)
{
    return readLine(STDIN_FILENO, password);
}

bool PasswordSource::obtain(const QString& passwordFile, const QString& prompt, QByteArray* password, QString* error)
{
    if (!passwordFile.isEmpty())
        return readFile(passwordFile, password, error);
    if (qEnvironmentVariableIsSet("ORV_PASSWORD")) {
        *password = qgetenv("ORV_PASSWORD");
        return true;
    }
    if (readPasswordFromTerminal(prompt, password))
        return true;
    *error = QStringLiteral("no password: set ORV_PASSWORD, use --password-file FILE or run from a terminal");
    return false;
}
