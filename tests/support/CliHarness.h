// orvconfig-cli run in the test's own process against a simulated recorder, and the
// recorder's records read and written through the console's device client, beside it.
#ifndef CLIHARNESS_H
#define CLIHARNESS_H

#include "cli/CliTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class SimSession;

class CliHarness
{
public:
    struct Run {
        int exit = -1;
        QString out;
        QString err;
        QJsonObject json() const;   // out as one JSON object
    };

    explicit CliHarness(const SimSession& session) : m_session(session) {}

    // The tool with args and the session's port and user; the password in ORV_PASSWORD.
    Run cli(const QStringList& args) const;
    // The page's record as the recorder holds it now; empty when it cannot be read.
    QByteArray read(Cli::Page page) const;
    bool write(Cli::Page page, const QByteArray& record) const;

    static QJsonObject readJson(const QString& path);
    static bool writeFile(const QString& path, const QByteArray& data);

private:
    const SimSession& m_session;
};

#endif
