// Standard output as GNU programs treat it: output that did not reach its file, pipe or
// terminal (a full disk, a closed pipe) is the program's failure, said once on standard error,
// for --help and --version as much as for a command's results.
#ifndef STANDARDOUTPUT_H
#define STANDARDOUTPUT_H

#include <QByteArray>

class QTextStream;

class StandardOutput
{
public:
    // From now on the program ends with failureStatus, after "<program>: cannot write to
    // standard output: <reason>" on standard error, when anything it wrote there was lost.
    // Checked as it exits, by a return from main or by exit(); program must outlive that.
    static void checkAtExit(const char* program, int failureStatus);
    // Sends what is buffered on now; false when anything written so far was lost (the reason
    // is said as the program exits).
    static bool flush();
    // Writes data and flushes; false as for flush().
    static bool write(const QByteArray& data);
    // Flushes a text stream on standard output, then standard output; false as for flush(),
    // the reason taken from the stream's device when it failed.
    static bool flush(QTextStream& stream);
};

#endif
