// Where the password comes from, never from an argument: --password-file (readable by its
// owner alone), else ORV_PASSWORD, else the terminal with echo off.
#ifndef PASSWORDSOURCE_H
#define PASSWORDSOURCE_H

#include <QByteArray>
#include <QString>

class PasswordSource
{
public:
    static bool obtain(const QString& passwordFile, const QString& prompt, QByteArray* password, QString* error);
    // The file's first line; refused unless it is a regular file of this user that no one
    // else may read or write (mode 0600 or 0400).
    static bool readFile(const QString& path, QByteArray* password, QString* error);
    // One line from standard input: how a worker gets the password from its parent.
    static bool readStdin(QByteArray* password);
};

#endif
