// One login to one recorder through the process-wide DeviceClient, with every failure
// sorted into the tool's exit statuses. Releases the client when it ends.
#ifndef RECORDERSESSION_H
#define RECORDERSESSION_H

#include "cli/CliTypes.h"

#include <QByteArray>
#include <QString>

struct RecordSet;

class RecorderSession
{
public:
    struct Target {
        QString address;
        int port = 8000;
        QString user;
        QString name() const;   // "address:port"
    };

    RecorderSession() = default;
    ~RecorderSession();
    RecorderSession(const RecorderSession&) = delete;
    RecorderSession& operator=(const RecorderSession&) = delete;

    // Cli::ExitOk, or the status of the failure with its reason in message.
    int login(const Target& target, const QByteArray& password, QString* message);
    // The version record first (the other reads need its counts), then each page asked for.
    // A page the recorder does not answer is left empty; a lost connection ends the reads.
    int read(RecordSet* records, const QList<PageKind>& pages, QString* message);
    int readPage(PageKind page, QByteArray* record, QString* message);
    int write(PageKind page, const QByteArray& record, QString* message);
    bool loggedIn() const;

private:
    int failure(const QString& what, QString* message) const;
};

#endif
