// Cost of reading a hosts file before anything runs: every line parsed, resolved (numeric
// addresses, no lookup) and checked against the recorders listed before it. Prints the
// time for 16,000 and 64,000 lines, with the duplicate on the last line, and fails when four
// times the lines take more than eight times as long: a check against every earlier line
// (sixteen times as long) shows at once.
#include "cli/HostList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

QByteArray hosts(int lines, bool duplicateAtEnd)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        const int n = duplicateAtEnd && i == lines - 1 ? 0 : i;
        text += "10." + QByteArray::number((n >> 16) & 255) + "." + QByteArray::number((n >> 8) & 255) + "." +
                QByteArray::number(n & 255) + ":" + QByteArray::number(8000 + (n >> 24)) + " admin\n";
    }
    return text;
}

// The best of three runs, in milliseconds; -1 when the list is not read as it should be.
double timeParse(int lines, bool duplicateAtEnd)
{
    const QByteArray text = hosts(lines, duplicateAtEnd);
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QVector<RecorderSession::Target> targets;
        QString error;
        QElapsedTimer t;
        t.start();
        const bool ok = HostList::parse(text, 8000, QStringLiteral("admin"), &targets, &error);
        const double ms = t.nsecsElapsed() / 1e6;
        if (ok == duplicateAtEnd || (ok && targets.size() != lines))
            return -1;
        best = best < 0 ? ms : qMin(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-40s %10s\n", "hosts file", "ms");
    bool ok = true;
    for (const bool duplicate : {false, true}) {
        const double small = timeParse(16000, duplicate);
        const double large = timeParse(64000, duplicate);
        const char* what = duplicate ? "duplicate on the last line" : "all distinct";
        std::printf("%6d lines, %-26s %10.1f\n%6d lines, %-26s %10.1f\n", 16000, what, small, 64000, what, large);
        if (small < 0 || large < 0) {
            std::printf("FAIL: the list was not read as expected\n");
            ok = false;
        } else if (large > 8 * small + 5) {
            std::printf("FAIL: four times the lines took %.1f times as long\n", large / small);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
