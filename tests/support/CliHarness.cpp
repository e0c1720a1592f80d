/*
 * Runs the command-line tool inside the test process and, beside it, reads and writes the
 * recorder's records through DeviceClient's shared instance. A batch of reads or writes logs in
 * once, handles its pages and calls Release(), also after a failed login, so it leaves no client
 * behind. A test can thus prepare a record, run the tool and compare the bytes the recorder then
 * holds.
 */
#include "support/CliHarness.h"

#include "cli/CliApp.h"
#include "cli/RecordSet.h"
#include "client/DeviceClient.h"
#include "records/VersionRecord.h"
#include "support/SimSession.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QTextStream>

QJsonObject CliHarness::Run::json() const
{
    // Output that is not a JSON object, such as plain text or an array, gives an empty object.
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

CliHarness::Run CliHarness::cli(const QStringList& args) const
{
    QStringList all{QStringLiteral("orvconfig-cli")};
    // A tool port of 0 means none was set, so the session's own port is used.
    all << args << QStringLiteral("--port") << QString::number(m_toolPort ? m_toolPort : m_session.port()) << QStringLiteral("--user")
        << QString::fromLatin1(m_session.user());
    // Set anew for each run, because takePasswordFromEnvironment() removes the variable when it
    // reads it.
    qputenv("ORV_PASSWORD", m_session.password());
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.exit = CliApp::run(all, out, err);
    return r;
}

namespace {

// The console's client logged in, with the version read done first as the console does.
DeviceClient* loggedIn(const SimSession& s)
{
    DeviceClient* c = DeviceClient::Instance();
    c->SetLoginParams("127.0.0.1", s.port(), s.user().constData(), s.password().constData());
    // The instance exists even when null is returned, so the caller has to call Release() either
    // way.
    if (!c->Login())
        return nullptr;
    QByteArray v(VersionRecord::Size, '\0');
    c->ReadVersion(v.data(), true);
    return c;
}

} // namespace

namespace {

bool readOne(DeviceClient* c, PageKind page, QByteArray* out)
{
    // readPage() gets no length, so the buffer must have the page's full record size.
    QByteArray r(RecordSet::recordSize(page), '\0');
    const bool ok = c->readPage(page, r.data(), true);
    *out = ok ? r : QByteArray();
    return ok;
}

// The client writes from what it read, as a page's save does; settings only, as the tool.
bool writeOne(DeviceClient* c, PageKind page, const QByteArray& record)
{
    QByteArray scratch;
    // savePage() gets only a pointer, so a record of the wrong size is refused here, before
    // anything is sent.
    if (record.size() != RecordSet::recordSize(page) || !readOne(c, page, &scratch))
        return false;
    return PageRegistry::isBackedUp(page) && c->savePage(page, record.constData());
}

} // namespace

QVector<QByteArray> CliHarness::read(const QList<PageKind>& pages) const
{
    QVector<QByteArray> out(pages.size());
    // A page that fails leaves its own slot empty and the others are still read; after a failed
    // login all slots are empty.
    if (DeviceClient* c = loggedIn(m_session))
        for (int i = 0; i < pages.size(); ++i)
            readOne(c, pages.at(i), &out[i]);
    DeviceClient::Release();
    return out;
}

bool CliHarness::writeChanged(const QList<PageKind>& pages, const QVector<QByteArray>& records,
                              const QVector<QByteArray>& current) const
{
    bool any = false;
    // value(i) gives an empty array past the end, so a record with no counterpart in current
    // counts as changed.
    for (int i = 0; i < pages.size(); ++i)
        any = any || records.value(i) != current.value(i);
    if (!any)
        return true;
    DeviceClient* c = loggedIn(m_session);
    bool ok = c != nullptr;
    // The first failed write stops the loop; pages written before it stay written.
    for (int i = 0; ok && i < pages.size(); ++i)
        if (records.value(i) != current.value(i))
            ok = writeOne(c, pages.at(i), records.value(i));
    DeviceClient::Release();
    return ok;
}

QByteArray CliHarness::read(PageKind page) const
{
    return read(QList<PageKind>{page}).value(0);
}

bool CliHarness::write(PageKind page, const QByteArray& record) const
{
    // The empty current makes any non-empty record count as changed, so it is written even if the
    // recorder already holds the same bytes.
    return writeChanged({page}, {record}, {QByteArray()});
}

void CliHarness::profileRows(const QStringList& profiles)
{
    QTest::addColumn<QString>("profile");
    for (const QString& p : profiles)
        QTest::newRow(qPrintable(p)) << p;
}

void CliHarness::releaseAll()
{
    DeviceClient::Release();
    qunsetenv("ORV_PASSWORD");
}

QJsonObject CliHarness::readJson(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened and one that does not parse both give an empty object.
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

bool CliHarness::writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
