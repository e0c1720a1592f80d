// Where the password comes from, never from an argument: --password-file (readable by its
// owner alone), else ORV_PASSWORD, else the terminal with echo off.
#ifndef PASSWORDSOURCE_H
#define PASSWORDSOURCE_H

#include <QByteArray>
#include <QString>

class PasswordSource
{
public:
    // taken: the password main() took out of ORV_PASSWORD, or null to read the variable here
    // (and leave it), as a caller in a test does. Taken's buffer becomes *password's.
    static bool obtain(const QString& passwordFile, const QString& prompt, QByteArray* password, QString* error,
                       QByteArray* taken = nullptr);
    // The file's first line; refused unless it is a regular file of this user that no one
    // else may read or write (mode 0600 or 0400). "-": the first line of standard input,
    // refused when that is a terminal.
    static bool readFile(const QString& path, QByteArray* password, QString* error);
    // One line from standard input: how a worker gets the password from its parent.
    static bool readStdin(QByteArray* password);
};

#endif
