// The map from the product's headers to their suites in docs/architecture.md: every header of
// the product folders has its line, and every suite a line names exists.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

namespace {

// ORV_SOURCE_DIR must be a string literal given at build time, since QStringLiteral takes nothing
// else; all paths below are built from it.
const QString Source = QStringLiteral(ORV_SOURCE_DIR);
// Folders of ours that hold no product code.
const QStringList NotProduct = {"tests", "bench", "fuzz"};

// The product's headers, relative to the source folder.
QStringList productHeaders()
{
    QStringList out;
    // Walks just the folders directly under the source, without the dot entries, and leaves out
    // build trees and NotProduct before descending.
    const QStringList folders = QDir(Source).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        // A build tree inside the source (build/, Debian's obj-<triplet>/) holds generated headers.
        if (NotProduct.contains(folder) || QFile::exists(Source + QLatin1Char('/') + folder + "/CMakeCache.txt")
            || folder.startsWith(QLatin1String("build")))
            continue;
        QDirIterator it(Source + QLatin1Char('/') + folder, {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
        // Paths are made relative to the source, as in records/PageRegistry.h, the form the table
        // must use because both sides are compared as strings.
        while (it.hasNext())
            out << QDir(Source).relativeFilePath(it.next());
    }
    out.sort();
    return out;
}

// The table's lines: header -> suites.
QMap<QString, QStringList> mapped(QString* error)
{
    QFile f(Source + QStringLiteral("/docs/architecture.md"));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    const QString text = QString::fromUtf8(f.readAll());
    // The newlines on both sides tie the match to a whole heading line, so a mention of the title
    // in running text is not taken for the section.
    const int start = text.indexOf(QLatin1String("\n## Where a class is tested\n"));
    if (start < 0) {
        *error = QStringLiteral("no section \"Where a class is tested\"");
        return {};
    }
    // The search starts one past start because the text at start matches too and would give an
    // empty section. With no later heading, end is negative and mid() takes the rest.
    const int end = text.indexOf(QLatin1String("\n## "), start + 1);
    const QString section = text.mid(start, end < 0 ? -1 : end - start);
    QMap<QString, QStringList> out;
    // MultilineOption lets ^ and $ match at every line. A row has one backticked .h path in its
    // first cell and free text in its second.
    const QRegularExpression row(QStringLiteral("^\\| `([^`]+\\.h)` \\| (.*) \\|$"), QRegularExpression::MultilineOption);
    const QRegularExpression suite(QStringLiteral("`(tst_[a-z0-9]+)`"));
    for (auto it = row.globalMatch(section); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList suites;
        for (auto s = suite.globalMatch(m.captured(2)); s.hasNext();)
            suites << s.next().captured(1);
        // insert() would silently replace the first line's suites, so a repeated header is
        // reported. The loop goes on, and the last repeat found is the one named.
        if (out.contains(m.captured(1)))
            *error = QStringLiteral("%1 has two lines").arg(m.captured(1));
        out.insert(m.captured(1), suites);
    }
    return out;
}

} // namespace

class TestTestMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the table in both directions and collects all offenders before failing, so one run
    // names every header and suite of a kind.
    void everyHeaderNamesItsSuites()
    {
        QString error;
        const QMap<QString, QStringList> map = mapped(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList headers = productHeaders();
        // A known header guards against a wrong source folder: an empty list would leave nothing
        // to miss.
        QVERIFY(headers.contains(QStringLiteral("records/PageRegistry.h")));
        QStringList missing, stale, unknown;
        // value() gives an empty list for an absent header as well as for a row without suites, so
        // both count as missing.
        for (const QString& h : headers)
            if (map.value(h).isEmpty())
                missing << h;
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!headers.contains(it.key()))
                stale << it.key();
            for (const QString& s : it.value())
                if (!QFile::exists(Source + QStringLiteral("/tests/%1.cpp").arg(s)))
                    unknown << s;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("no suite named for " + missing.join(", ")));
        QVERIFY2(stale.isEmpty(), qPrintable("no such header: " + stale.join(", ")));
        QVERIFY2(unknown.isEmpty(), qPrintable("no such suite: " + unknown.join(", ")));
    }
};

QTEST_GUILESS_MAIN(TestTestMap)
#include "tst_testmap.moc"
