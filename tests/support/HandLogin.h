// A login made by hand from a chosen loopback address, both steps as the library makes them,
// for tests that need to pick the address a client comes from (the library cannot).
#ifndef HANDLOGIN_H
#define HANDLOGIN_H

#include <QByteArray>
#include <QString>

class HandLogin
{
public:
    // Each step of a healthy recorder on a busy machine.
    static constexpr int StepMs = 60000;

    // Logs in from address from and, when the session opened, logs out again and waits for
    // the recorder to close it. The login code, or -1 when the recorder closed the connection
    // (or said nothing) before a code: what the library reports as a lost connection.
    // stepMs: how long each step may wait for its answer.
    static int run(const QString& from, quint16 port, int mode, const QByteArray& user, const QByteArray& password,
                   int stepMs = StepMs);
};

#endif
