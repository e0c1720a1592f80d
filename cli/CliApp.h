// orvconfig-cli's front end: arguments, the document check before any connection, the
// password, and one recorder in this process or many through worker processes.
#ifndef CLIAPP_H
#define CLIAPP_H

#include <QStringList>
#include <QTextStream>

class CliApp
{
public:
    // args include the program name, as QCoreApplication::arguments() gives them.
    static int run(const QStringList& args, QTextStream& out, QTextStream& err);
};

#endif
