#include "host/PasswordPrompt.h"

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Longer input is cut here; the device client takes 31 bytes at most anyway.
constexpr int MaxLength = 255;
}

bool readPasswordFromTerminal(const QString& prompt, QByteArray* password)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        return false;
    }
    const QByteArray text = prompt.toLocal8Bit();
    if (::write(fd, text.constData(), size_t(text.size())) < 0) {
        ::close(fd);
        return false;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(fd, TCSAFLUSH, &quiet);
    // Read straight into the caller's buffer, reserved up front: growing it would leave
    // copies of the first characters in freed memory.
    password->clear();
    password->reserve(MaxLength + 1);
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n' && c != '\r')
        if (password->size() < MaxLength)
            password->append(c);
    *static_cast<volatile char*>(&c) = 0;
    tcsetattr(fd, TCSAFLUSH, &saved);
    if (::write(fd, "\n", 1) < 0) { /* the newline is only cosmetic */ }
    ::close(fd);
    return true;
}
