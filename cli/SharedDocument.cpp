/*
 * Puts a text into an anonymous memory file, seals it against change and names it by a path that
 * child processes can open.
 */
#include "cli/SharedDocument.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

SharedDocument::~SharedDocument()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SharedDocument::hold(const QByteArray& text, QString* error)
{
    // Not close-on-exec: the workers inherit it.
    m_fd = ::memfd_create("orvconfig-cli-document", MFD_ALLOW_SEALING);
    qint64 written = 0;
    while (m_fd >= 0 && written < text.size()) {
        const ssize_t n = ::write(m_fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // Sealing has to come last, as no write succeeds after F_SEAL_WRITE; F_SEAL_SEAL then fixes
    // the set of seals.
    if (m_fd < 0 || written != text.size()
        || ::fcntl(m_fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

QString SharedDocument::path() const
{
    return QStringLiteral("/dev/fd/%1").arg(m_fd);
}
