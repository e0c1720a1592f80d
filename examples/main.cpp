// A host window with one button that opens the recorder's Remote Config console.
//   ORV_PASSWORD=... orvconfig-example ADDRESS PORT USER [--open] [--close-after MS]
//   orvconfig-example --version
#include <orvconfig/OrvConfig.h>

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == "--version") {
        std::printf("orvconfig-example, built against liborvconfig %s\n", ORVCONFIG_VERSION_STRING);
        return 0;
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: orvconfig-example ADDRESS PORT USER [--open] [--close-after MS]\n");
        return 2;
    }
    QByteArray address = args[1].toLocal8Bit(), user = args[3].toLocal8Bit();
    QByteArray password = qgetenv("ORV_PASSWORD");
    const int port = args[2].toInt();

    // Init installs the console's translation for QLocale() itself; a host that chooses the
    // language on its own installs a translator for ":/OrvConfig/i18n" first, or calls
    // OrvConfig::KeepHostTranslators().

    QMainWindow window;
    auto* button = new QPushButton("Configure the recorder...", &window);
    window.setCentralWidget(button);
    OrvConfig config; // one console, shown again by every click
    QObject::connect(button, &QPushButton::clicked, [&] {
        const bool ok = config.Init(address.data(), port, user.data(), password.data(), &window);
        std::printf("console closed, Init returned %s\n", ok ? "true" : "false");
        std::fflush(stdout);
    });
    window.show();

    // For scripted runs: open the console at once, and close it (and the program) later.
    if (args.contains("--open"))
        QTimer::singleShot(0, button, &QPushButton::click);
    const int closeAfter = args.indexOf("--close-after");
    if (closeAfter > 0 && closeAfter + 1 < args.size())
        QTimer::singleShot(args[closeAfter + 1].toInt(), [&] {
            if (QWidget* console = QApplication::activeModalWidget())
                console->close();
            QTimer::singleShot(0, &app, &QApplication::quit);
        });
    const int rc = app.exec();
    password.fill('\0');
    return rc;
}
