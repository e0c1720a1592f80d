#ifndef PASSWORDPROMPT_H
#define PASSWORDPROMPT_H

#include <QByteArray>
#include <QString>

// Reads a password from the terminal with echo off; false when there is no terminal.
bool readPasswordFromTerminal(const QString& prompt, QByteArray* password);

// Moves ORV_PASSWORD into *password (the first, where the process was given it more than
// once): every copy of the variable is removed and its "NAME=value" text zeroed where it
// lies, so neither /proc/PID/environ, a core nor a child process finds any of them.
// For main(), before any other thread exists; false when the variable is not set.
bool takePasswordFromEnvironment(QByteArray* password);

// Zeroes the buffer in a way the optimiser keeps, then empties it. A buffer shared with
// another holder is only let go: that holder wipes it.
void wipePassword(QByteArray* password);

#endif
