#ifndef PASSWORDPROMPT_H
#define PASSWORDPROMPT_H

#include <QByteArray>
#include <QString>

// Reads a password from the terminal with echo off; false when there is no terminal.
bool readPasswordFromTerminal(const QString& prompt, QByteArray* password);

#endif
