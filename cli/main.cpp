// orvconfig-cli: backs up, compares and applies recorder settings from the command line.
#include "cli/CliApp.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvconfig-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return CliApp::run(QCoreApplication::arguments(), out, err);
}
