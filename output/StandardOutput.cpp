#include "output/StandardOutput.h"

#include <QIODevice>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdio_ext.h>
#include <unistd.h>

namespace {

const char* g_program = "";
int g_failureStatus = EXIT_FAILURE;
bool g_lost = false;
int g_firstLoss = 0;       // the errno of the first failure seen, for the message
char g_lossText[256] = {}; // or Qt's words for it, when Qt saw it first

bool lost()
{
    if (g_firstLoss == 0)
        g_firstLoss = errno;
    g_lost = true;
    return false;
}

// Runs among the exit handlers, where Qt may be half gone: plain C only.
void closeAtExit()
{
    const bool pending = __fpending(stdout) != 0;
    bool ok = StandardOutput::flush();
    if (ok) {
        // A descriptor closed before the program started loses nothing when nothing was
        // written to it; close(2) may also report what a network file system could not keep.
        errno = 0;
        ok = std::fclose(stdout) == 0 || (!pending && errno == EBADF) || lost();
    }
    if (ok && !g_lost)
        return;
    if (g_lossText[0] != '\0')
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", g_program, g_lossText);
    else if (g_firstLoss != 0)
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", g_program, std::strerror(g_firstLoss));
    else
        std::fprintf(stderr, "%s: cannot write to standard output\n", g_program);
    ::_exit(g_failureStatus);
}

} // namespace

void StandardOutput::checkAtExit(const char* program, int failureStatus)
{
    g_program = program;
    g_failureStatus = failureStatus;
    std::atexit(closeAtExit);
}

bool StandardOutput::flush()
{
    errno = 0;
    if (std::fflush(stdout) != 0)
        return lost();
    // An earlier write that failed leaves the error mark, though its errno may be gone.
    errno = 0;
    return !std::ferror(stdout) || lost();
}

bool StandardOutput::write(const QByteArray& data)
{
    errno = 0;
    if (std::fwrite(data.constData(), 1, size_t(data.size()), stdout) != size_t(data.size()))
        return lost();
    return flush();
}

bool StandardOutput::flush(QTextStream& stream)
{
    stream.flush();
    if (stream.status() != QTextStream::WriteFailed)
        return flush();
    if (g_lossText[0] == '\0' && g_firstLoss == 0 && stream.device())
        qstrncpy(g_lossText, stream.device()->errorString().toLocal8Bit().constData(), sizeof g_lossText);
    flush();
    g_lost = true;
    return false;
}
