#include "secrets/PasswordPrompt.h"

#include "secrets/SecretText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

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

bool takePasswordFromEnvironment(QByteArray* password)
{
    static const char Name[] = "ORV_PASSWORD";
    const size_t nameLength = sizeof Name - 1;
    // Every entry of that name: a process may be started with the variable more than once,
    // and each copy would stay readable in /proc/PID/environ. getenv's value is the first.
    std::vector<char*> entries;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, Name, nameLength) == 0 && (*e)[nameLength] == '=')
            entries.push_back(*e);
    if (entries.empty())
        return false;
    const char* value = entries.front() + nameLength + 1;
    const size_t length = std::strlen(value);
    wipePassword(password);
    password->reserve(int(length) + 1);
    password->append(value, int(length));
    // unsetenv drops the pointers (all of them); the texts stay in the block the process was
    // started with, so each is zeroed there, name included.
    ::unsetenv(Name);
    for (char* entry : entries)
        SecretText::wipe(entry, std::strlen(entry));
    return true;
}

void wipePassword(QByteArray* password)
{
    if (!password->isDetached())
        password->clear();
    SecretText::wipe(password->data(), size_t(password->size()));
    password->clear();
}
