// One command (show, export, diff, apply) against one recorder. It leaves readable lines
// and one JSON result; the front end prints one or the other, or one line per recorder.
#ifndef CLICOMMAND_H
#define CLICOMMAND_H

#include "cli/CliTypes.h"
#include "cli/RecorderSession.h"
#include "cli/SettingsDocument.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct RecordSet;

class CliCommand
{
public:
    struct Request {
        QString command;
        RecorderSession::Target target;
        QByteArray password;
        QString page;                 // show: pages, comma-separated, or empty for all
        QString outPath;              // export: file, or "-" for standard output
        QString filePath;             // diff, apply: the document's file
        SettingsDocument document;    // diff, apply: already checked
        QList<PageKind> only = PageRegistry::backedUp();
        bool dryRun = false;
        bool force = false;
    };

    struct Result {
        int exit = Cli::ExitOk;
        QStringList lines;      // readable report
        QJsonObject json;       // the same as one object
        QString summary;        // one line for --hosts
        QByteArray exported;    // export to standard output
        bool failedEarly = false; // lines hold only the reason the command could not run
    };

    static Result run(const Request& request);
    static QString statusWord(int exit);
    // The pages of show's --page text, in their usual order; empty when a name is unknown.
    static QList<PageKind> shownPages(const QString& text);

private:
    static void show(const Request& r, RecorderSession& s, Result* out);
    static void exportTo(const Request& r, const RecordSet& records, Result* out);
    static void diff(const Request& r, const RecordSet& records, Result* out);
    static void apply(const Request& r, const RecordSet& records, RecorderSession& s, Result* out);
};

#endif
