#include "support/CliHarness.h"

#include "cli/CliApp.h"
#include "cli/RecordSet.h"
#include "client/DeviceClient.h"
#include "support/SimSession.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QTextStream>

QJsonObject CliHarness::Run::json() const
{
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

CliHarness::Run CliHarness::cli(const QStringList& args) const
{
    QStringList all{QStringLiteral("orvconfig-cli")};
    all << args << QStringLiteral("--port") << QString::number(m_toolPort ? m_toolPort : m_session.port()) << QStringLiteral("--user")
        << QString::fromLatin1(m_session.user());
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
    if (!c->Login())
        return nullptr;
    QByteArray v(VersionRecord::Size, '\0');
    c->ReadVersion(v.data(), true);
    return c;
}

} // namespace

QByteArray CliHarness::read(Cli::Page page) const
{
    DeviceClient* c = loggedIn(m_session);
    QByteArray r(RecordSet::recordSize(page), '\0');
    bool ok = c != nullptr;
    if (ok) {
        switch (page) {
        case Cli::Page::Version: ok = c->ReadVersion(r.data(), true); break;
        case Cli::Page::TcpIp: ok = c->ReadNetwork(r.data(), true); break;
        case Cli::Page::Encode: ok = c->ReadEncode(r.data(), true); break;
        case Cli::Page::RecordPlan: ok = c->ReadRecordPlan(r.data(), true); break;
        case Cli::Page::Storage: ok = c->ReadStorage(r.data(), true); break;
        }
    }
    DeviceClient::Release();
    return ok ? r : QByteArray();
}

bool CliHarness::write(Cli::Page page, const QByteArray& record) const
{
    DeviceClient* c = loggedIn(m_session);
    // The client writes from what it read, as a page's save does.
    QByteArray scratch(RecordSet::recordSize(page), '\0');
    bool ok = c != nullptr && record.size() == scratch.size();
    if (ok) {
        switch (page) {
        case Cli::Page::TcpIp: ok = c->ReadNetwork(scratch.data(), true) && c->SaveNetwork(record.constData()); break;
        case Cli::Page::Encode: ok = c->ReadEncode(scratch.data(), true) && c->SaveEncode(record.constData()); break;
        case Cli::Page::RecordPlan: ok = c->ReadRecordPlan(scratch.data(), true) && c->SaveRecordPlan(record.constData()); break;
        default: ok = false; break;
        }
    }
    DeviceClient::Release();
    return ok;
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
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

bool CliHarness::writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
