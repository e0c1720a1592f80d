// orvconfig-cli: backs up, compares and applies recorder settings from the command line.
#include "cli/CliApp.h"
#include "cli/CliTypes.h"
#include "output/StandardOutput.h"
#include "secrets/PasswordPrompt.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    StandardOutput::checkAtExit("orvconfig-cli", Cli::ExitFailed);
    QByteArray password;
    takePasswordFromEnvironment(&password);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvconfig-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = CliApp::run(QCoreApplication::arguments(), out, err, &password);
    wipePassword(&password);
    StandardOutput::flush(out); // a loss ends the program with ExitFailed as it exits
    return status;
}
