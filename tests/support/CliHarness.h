// orvconfig-cli run in the test's own process against a simulated recorder, and the
// recorder's records read and written through the console's device client, beside it.
#ifndef CLIHARNESS_H
#define CLIHARNESS_H

#include "cli/CliTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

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
    // The tool (not the reads and writes beside it) connects here instead, such as a relay.
    void setToolPort(quint16 port) { m_toolPort = port; }
    // The page's record as the recorder holds it now; empty when it cannot be read.
    QByteArray read(PageKind page) const;
    bool write(PageKind page, const QByteArray& record) const;
    // Several pages in one login each way (a login is slow under the sanitizers): the
    // records read, empty where one could not be; and the pages of records that differ
    // from current written back.
    QVector<QByteArray> read(const QList<PageKind>& pages) const;
    bool writeChanged(const QList<PageKind>& pages, const QVector<QByteArray>& records,
                      const QVector<QByteArray>& current) const;

    // A data column "profile" with a row for each of the simulator's profiles named.
    static void profileRows(const QStringList& profiles = {"local8", "hybrid", "channel-mode"});
    // What a run leaves behind in the test's process: the device client and ORV_PASSWORD.
    static void releaseAll();

    static QJsonObject readJson(const QString& path);
    static bool writeFile(const QString& path, const QByteArray& data);

private:
    const SimSession& m_session;
    quint16 m_toolPort = 0;
};

#endif
