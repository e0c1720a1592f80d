// orvconfig-host: loads the configuration library the way a host application does, and
// with --demo starts an embedded simulated recorder to talk to.
#include "console/OrvConfig.h"
#include "host/ConsoleScreenshot.h"
#include "host/HostLanguage.h"
#include "host/HostOptions.h"
#include "kvnetsdk/proto/Auth.h"
#include "output/StandardOutput.h"
#include "recorder-sim/RecorderSim.h"
#include "recorder-sim/SimFaults.h"
#include "secrets/PasswordPrompt.h"

#include <QApplication>
#include <QFont>
#include <QHostAddress>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// On a desktop scaled to 200 % Qt 5 scales the window only when asked; otherwise the text
// grows and the console's fixed sizes cut it. The style sheets' images are icons, which
// take their twice-as-dense twins only with high-DPI pixmaps on.
std::unique_ptr<QCoreApplication> startApplication(int& argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    std::unique_ptr<QCoreApplication> application;
    if (HostOptions::onlyAsksForHelp(argc, argv))
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName("orvconfig-host");
    QCoreApplication::setApplicationVersion(ORV_VERSION);
    return application;
}

void setUpLooks(const HostOptions& options)
{
    // A desktop host's usual text size; the console's layout is drawn for it.
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
    // --lang and its English fallback decide alone, so the library installs no translator of its own.
    OrvConfig::KeepHostTranslators();
    const QString languageNote = HostLanguage::install(options.language());
    if (!languageNote.isEmpty())
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(languageNote));
    const QString glyphNote = HostLanguage::glyphNote(options.languageSet() ? options.language() : QLocale::system().name());
    if (!glyphNote.isEmpty())
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(glyphNote));
}

// The embedded recorder with a one-time account, whose address, port, user and password
// replace the command line's; null when it does not start, said on standard error.
std::unique_ptr<sim::RecorderSim> startDemo(const HostOptions& options, QByteArray* address, int* port,
                                            QByteArray* user, QByteArray* password)
{
    auto recorder = std::make_unique<sim::RecorderSim>();
    QString error;
    if (!recorder->model().loadProfile(options.profile(), &error)) {
        std::fprintf(stderr, "orvconfig-host: %s\n", qPrintable(error));
        return nullptr;
    }
    // Nothing about the account outlives this process.
    *user = "demo-" + KvAuth::randomBytes(3).toHex();
    wipePassword(password);
    *password = KvAuth::randomBytes(12).toBase64();
    recorder->model().addAccount(QString::fromLatin1(*user), *password, sim::AccountRole::Administrator);
    if (!recorder->start(QHostAddress::LocalHost, 0, &error)) {
        std::fprintf(stderr, "orvconfig-host: cannot start the demo recorder: %s\n", qPrintable(error));
        return nullptr;
    }
    *address = "127.0.0.1";
    *port = recorder->port();
    if (options.answerDelay() > 0) {
        sim::SimFaults slow;
        slow.delayMs = options.answerDelay();
        recorder->setFaults(slow);
    }
    return recorder;
}

bool askPassword(const QByteArray& user, const QByteArray& address, QByteArray* password)
{
    if (readPasswordFromTerminal(
            QString("Password for %1@%2: ").arg(QString::fromLocal8Bit(user), QString::fromLocal8Bit(address)), password))
        return true;
    std::fprintf(stderr, "orvconfig-host: set ORV_PASSWORD or run from a terminal to type the password\n");
    return false;
}

// "-" keeps the picture for standard output, written once the console has closed.
std::unique_ptr<ConsoleScreenshot> screenshot(const HostOptions& options, bool demo)
{
    if (!options.screenshot())
        return nullptr;
    const QString file = options.screenshotFile() == QLatin1String("-") ? QString() : options.screenshotFile();
    auto shot = std::make_unique<ConsoleScreenshot>(file, options.select(), demo, options.editDay());
    shot->setChannel(options.channel());
    return shot;
}

bool runConsole(QByteArray& address, int port, QByteArray& user, QByteArray* password)
{
    OrvConfig config;
    // The console copies the password before it runs its loop, and keeps that copy for
    // logging in again; the host's copy goes as soon as the loop starts.
    QTimer::singleShot(0, [password] { wipePassword(password); });
    return config.Init(address.data(), port, user.data(), password->data(), nullptr);
}

int exitStatus(bool result, const ConsoleScreenshot* shot, const HostOptions& options)
{
    if (shot && shot->itemMissing())
        return 2;
    if (shot && !shot->succeeded())
        return 1;
    if (shot && options.screenshotFile() == QLatin1String("-") && !StandardOutput::write(shot->png()))
        return 1; // said as the program exits
    return result ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    StandardOutput::checkAtExit("orvconfig-host", 1);
    QByteArray password;
    const bool passwordFromEnvironment = takePasswordFromEnvironment(&password);
    HostOptions options;
    int status = 0;
    if (!options.parseEarly(argc, argv, &status))
        return status;
    const std::unique_ptr<QCoreApplication> application = startApplication(argc, argv);
    if (!options.parseLate(*application, &status))
        return status;
    setUpLooks(options);

    QByteArray address = options.address().toLocal8Bit();
    QByteArray user = options.user().toLocal8Bit();
    int port = options.port();
    std::unique_ptr<sim::RecorderSim> recorder;
    if (options.demo()) {
        recorder = startDemo(options, &address, &port, &user, &password);
        if (!recorder)
            return 2;
    } else if (!passwordFromEnvironment && !askPassword(user, address, &password)) {
        return 2;
    }

    const std::unique_ptr<ConsoleScreenshot> shot = screenshot(options, recorder != nullptr);
    const bool result = runConsole(address, port, user, &password);
    wipePassword(&password);
    if (recorder)
        recorder->stop();
    return exitStatus(result, shot.get(), options);
}
