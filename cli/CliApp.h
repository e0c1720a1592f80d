// orvconfig-cli's front end: arguments, the document check before any connection, the
// password, and one recorder in this process or many through worker processes.
#ifndef CLIAPP_H
#define CLIAPP_H

#include <QByteArray>
#include <QStringList>
#include <QTextStream>

class CliApp
{
public:
    // args include the program name, as QCoreApplication::arguments() gives them.
    // environmentPassword: what main() took out of ORV_PASSWORD (null when it was not set);
    // without it the variable is read where it is.
    static int run(const QStringList& args, QTextStream& out, QTextStream& err, QByteArray* environmentPassword = nullptr);
};

#endif
