// Kept as one file: each case follows one settings document through the tool, checked, applied, diffed, exported.
// orvconfig-cli against the embedded recorder simulator: round trips on the three profiles,
// adapted and refused writes, files that must be refused before any connection, passwords.
#include "cli/CliApp.h"
#include "cli/RecordSet.h"
#include "cli/SettingsDocument.h"
#include "cli/ValueNames.h"
#include "client/DeviceClient.h"
#include "recorder-sim/RecorderSim.h"
#include "records/EncodeLayout.h"
#include "records/EncodeRecord.h"
#include "records/PageRegistry.h"
#include "records/RecordBytes.h"
#include "records/RecordPlanRecord.h"
#include "records/TcpIpRecord.h"
#include "records/VersionRecord.h"
#include "support/SimSession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace RB = RecordBytes;
namespace T = TcpIpRecord;
namespace P = RecordPlanRecord;

namespace {

// Result of one run of the tool, with standard output and standard error kept apart. The exit code
// starts at -1 so that a run that never took place cannot pass for success.
struct Run {
    int exit = -1;
    QString out;
    QString err;
};

// A missing or damaged file gives an empty object and no failure here; the caller notices it when
// the expected keys are absent.
QJsonObject readJson(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A QVERIFY that fails in a helper marks the test as failed but returns only from the helper, so
// the caller carries on. Truncate matters because some tests write the same file twice, and a
// shorter document must not keep the tail of the longer one.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Builds a hand-written document with just the given settings and no raw records, so apply is
// asked for these fields and nothing more. The device section is left out when empty, which leaves
// the model and serial checks nothing to compare.
QByteArray document(const QJsonObject& settings, const QJsonObject& device = QJsonObject())
{
    QJsonObject root{{"format", "orvconfig-settings"}, {"formatVersion", 1}, {"settings", settings}};
    if (!device.isEmpty())
        root.insert("device", device);
    return QJsonDocument(root).toJson();
}

// Settings holding one encode field. Channels count from 1 in the document and from 0 in the
// records, so channel 1 here is read back as rec.bitRate(0, ...).
QJsonObject encodeField(int channel, const QString& stream, const QString& field, const QJsonValue& value)
{
    return QJsonObject{{"encode", QJsonObject{{"channels", QJsonObject{{QString::number(channel),
                                                                        QJsonObject{{stream, QJsonObject{{field, value}}}}}}}}}};
}

} // namespace

// Runs the command line tool inside the test process against a simulated recorder. Most tests
// start a simulator with startSim, write a document, call cli and then look at the exit code, the
// two outputs and, through read, at what the recorder holds. The client singleton and the
// ORV_PASSWORD variable are shared by the whole process, so cleanup has to reset both between
// tests.
class CliTest : public QObject
{
    Q_OBJECT

private:
    // The simulated recorder of the current test. It stays null in tests that never call startSim,
    // and those must not use cli with its default arguments, password() or user().
    std::unique_ptr<SimSession> m_session;
    // One directory for the whole run, not one per test, so tests and rows that use the same file
    // name overwrite each other's file. It is removed with the test object.
    QTemporaryDir m_dir;

    // Starts a fresh recorder from a named profile, with extra fields added to it, and puts its
    // password where the tool looks for it. A test that needs another password sets ORV_PASSWORD
    // again after this call.
    void startSim(const QString& profile, const QJsonObject& extra = QJsonObject())
    {
        SimSession::Options options;
        options.profileFields = extra;
        m_session = std::make_unique<SimSession>(options);
        QString error;
        QVERIFY2(m_session->start(profile, &error), qPrintable(error));
        qputenv("ORV_PASSWORD", m_session->password());
    }

    const QByteArray& password() const { return m_session->password(); }
    QString user() const { return QString::fromLatin1(m_session->user()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Calls the tool's entry point directly, so no program is started and both outputs arrive as
    // strings. The port and user of the running simulator are appended unless withRecorder is
    // false, which is for tests that log in with another account or must fail without a recorder.
    Run cli(const QStringList& args, bool withRecorder = true)
    {
        QStringList all{"orvconfig-cli"};
        all << args;
        if (withRecorder)
            all << "--port" << QString::number(m_session->port()) << "--user" << user();
        Run r;
        QTextStream out(&r.out);
        QTextStream err(&r.err);
        r.exit = CliApp::run(all, out, err);
        return r;
    }

    // The console's own client, logged in, with the version read done as the console does.
    DeviceClient* client()
    {
        // The client is a process-wide single instance. Whoever gets it from here calls
        // DeviceClient::Release() when done, before the next run of the tool; a failed login
        // returns null.
        DeviceClient* c = DeviceClient::Instance();
        c->SetLoginParams("127.0.0.1", m_session->port(), m_session->user().constData(), password().constData());
        if (!c->Login())
            return nullptr;
        QByteArray v(VersionRecord::Size, '\0');
        c->ReadVersion(v.data(), true);
        return c;
    }

    // Fetches one record in a session of its own, so each call shows what the recorder holds now.
    // An empty array means that the login or the read failed.
    QByteArray read(PageKind page)
    {
        DeviceClient* c = client();
        QByteArray r(RecordSet::recordSize(page), '\0');
        const bool ok = c && c->readPage(page, r.data(), true);
        DeviceClient::Release();
        return ok ? r : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Runs after each test and each table row, even a failed one. The client goes first, while the
    // recorder it talks to still exists, and the variable is removed so that no later row logs in
    // with a leftover password.
    void cleanup()
    {
        DeviceClient::Release();
        m_session.reset();
        qunsetenv("ORV_PASSWORD");
    }

    // Every code a field can hold is written so that it reads back as the same code.
    void everyCodeReadsBack()
    {
        using K = ValueNames::Kind;
        // Goes through the 256 values of a byte for six kinds of field. A code with a name is
        // written as that name and any other as its plain number, and both forms have to lead back
        // to the code. Starting back at -1 exposes a call that reports success without storing a
        // result.
        for (K kind : {K::LocalCompression, K::NetCompression, K::LocalQuality, K::NetQuality, K::RateControl, K::Resolution}) {
            for (int code = 0; code < 256; ++code) {
                const QJsonValue v = ValueNames::toJson(kind, code);
                int back = -1;
                QString why;
                QVERIFY2(ValueNames::fromJson(kind, v, 0, 255, &back, &why), qPrintable(why));
                QCOMPARE(back, code);
                if (v.isString()) {   // and names are read whatever their case
                    QVERIFY(ValueNames::fromJson(kind, v.toString().toLower(), 0, 255, &back, &why));
                    QCOMPARE(back, code);
                }
            }
        }
        QCOMPARE(ValueNames::toJson(K::Resolution, 18), QJsonValue("1080p"));
        // The two quality scales give the same name to different codes: "Best" is 0 for a network
        // stream and 6 for a local one. Reading a name with the wrong kind would therefore set a
        // different quality.
        QCOMPARE(ValueNames::toJson(K::NetQuality, 0), QJsonValue("Best"));
        QCOMPARE(ValueNames::toJson(K::LocalQuality, 6), QJsonValue("Best"));
        QCOMPARE(ValueNames::toJson(K::NetCompression, 9), QJsonValue(9));
    }

    // Whatever a recorder holds, its export reads back: what the document cannot hold as a
    // field is left to the raw records.
    void oddRecordsStillExport()
    {
        // Works without a recorder: the records are zero-filled and then given values no profile
        // would have. The document has to parse again although some of them cannot be expressed as
        // settings.
        RecordSet set;
        set.channelCount = 8;
        for (PageKind p : PageRegistry::kinds())
            set[p] = QByteArray(RecordSet::recordSize(p), '\0');
        QByteArray& plan = set[PageKind::RecordPlan];
        RB::setI32(plan.data(), plan.size(), P::ChannelCount, 2);
        // The arguments of P::period are channel, day and slot, each from 0, with Sunday as day 0.
        // This spoils Monday of channel 1, and the end hour of 30 below spoils Tuesday.
        RB::setI32(plan.data(), plan.size(), P::period(0, 1, 0) + P::PFlags, 0x10);        // unknown type
        RB::setI32(plan.data(), plan.size(), P::period(0, 2, 0) + P::PFlags, P::FlagRegular);
        RB::setI32(plan.data(), plan.size(), P::period(0, 2, 0) + P::PEndHour, 30);        // past the day
        RB::setI32(plan.data(), plan.size(), P::period(1, 0, 0) + P::PFlags, P::FlagAlarm);
        // An end hour of 24 is valid and means the end of the day, so this period of channel 2
        // must not trip the parser.
        RB::setI32(plan.data(), plan.size(), P::period(1, 0, 0) + P::PEndHour, 24);
        QByteArray& net = set[PageKind::TcpIp];
        RB::setI32(net.data(), net.size(), T::CardCount, 1);
        // The address is no dotted quad and the mask has a gap in its bits, so both are left out
        // of the card's settings. The gateway beside them is sound and stays.
        RB::setText(net.data(), net.size(), T::cardIp(0), T::AddressSize, "not-an-ip");
        RB::setText(net.data(), net.size(), T::cardMask(0), T::AddressSize, "255.0.255.0");
        RB::setText(net.data(), net.size(), T::cardGateway(0), T::AddressSize, "10.0.0.1");
        EncodeRecord e;
        e.setNetworkFlag(1);
        e.setLocalChannelCount(0);
        e.setNetworkChannelCount(1);
        e.setNetAbilityWord(0, 0x10010);
        // Numbers without a meaning are no obstacle for fields that are plain integers: the width
        // of -1 and the compression code 77 come back as the same numbers.
        e.setNetWidth(true, 0, -1);
        e.setNetCompression(true, 0, 77);
        // Bytes of 0xff are never valid UTF-8, so the model name must be handled without spoiling
        // the JSON text around it.
        e.setModelText(QByteArray(32, '\xff'));
        set[PageKind::Encode] = QByteArray(reinterpret_cast<const char*>(e.data()), e.size());

        const QByteArray json = SettingsDocument::fromRecorder(set, "127.0.0.1", 8000).toJson();
        SettingsDocument doc;
        QString error;
        QVERIFY2(SettingsDocument::parse(json, &doc, &error), qPrintable(error));
        const QJsonObject days = doc.settings(PageKind::RecordPlan).value("channels").toObject().value("1").toObject();
        // Monday and Tuesday are missing and the five other days are present. QJsonObject returns
        // its keys sorted, hence the alphabetical order.
        QCOMPARE(days.keys(), QStringList({"fri", "sat", "sun", "thu", "wed"}));
        const QJsonObject card = doc.settings(PageKind::TcpIp).value("cards").toObject().value("1").toObject();
        QCOMPARE(card.keys(), QStringList({"dhcp", "gateway"}));
        const QJsonObject main =
            doc.settings(PageKind::Encode).value("channels").toObject().value("1").toObject().value("main").toObject();
        QCOMPARE(main.value("width").toInt(), -1);
        QCOMPARE(main.value("compression").toInt(), 77);
        // The raw copy still holds the unknown type and the hour 30, so leaving a day out of the
        // settings loses nothing.
        QCOMPARE(doc.raw(PageKind::RecordPlan), plan);
    }

    void roundTrip_data()
    {
        // The profile name becomes part of the file names, which keeps the rows from overwriting
        // each other's exports.
        QTest::addColumn<QString>("profile");
        QTest::newRow("local8") << "local8";
        QTest::newRow("hybrid") << "hybrid";
        QTest::newRow("channel-mode") << "channel-mode";
    }

    // Export, change the recorder through the console's client, see the change in diff, put it
    // back with apply, and get the very same records again.
    void roundTrip()
    {
        QFETCH(QString, profile);
        startSim(profile);
        const QString first = path(profile + "-first.json");
        Run r = cli({"export", "--out", first});
        QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
        const QJsonObject exported = readJson(first);
        QStringList pages;
        for (const PageInfo& p : PageRegistry::all())
            pages << QLatin1String(p.name);
        // QJsonObject lists its keys in sorted order, so the registry's names are sorted before
        // the comparison. Each registered page must have a raw record in an export, including
        // pages without settings.
        pages.sort();
        QCOMPARE(exported.value("raw").toObject().keys(), pages);

        DeviceClient* c = client();
        QVERIFY(c);
        QByteArray e(EncodeLayout::Size, '\0');
        QVERIFY(c->ReadEncode(e.data(), true));
        EncodeRecord rec(e.constData(), e.size());
        const int oldRate = rec.bitRate(0, EncodeRecord::MainStream);
        // Any rate other than the old one would do. Keeping oldRate lets the diff line be checked
        // with the recorder's value and the file's value in the right places.
        rec.setBitRate(0, EncodeRecord::MainStream, uint16_t(oldRate - 512));
        // Only a recorder with network channels gets the fourth change. Network index 0 appears as
        // channel 5 in the document because four local channels come before it.
        const bool network = rec.networkFlag() != 0;
        const int oldNetRate = rec.netBitRate(true, 0);
        if (network)
            rec.setNetBitRate(true, 0, 1024);
        QVERIFY(c->SaveEncode(rec.data()));
        QByteArray t(T::Size, '\0');
        QVERIFY(c->ReadNetwork(t.data(), true));
        const QString oldDns = RB::utf8Text(t.constData(), t.size(), T::dnsAlternate(), T::AddressSize);
        RB::setText(t.data(), t.size(), T::dnsAlternate(), T::AddressSize, "9.9.9.9");
        QVERIFY(c->SaveNetwork(t.constData()));
        QByteArray p(P::Size, '\0');
        QVERIFY(c->ReadRecordPlan(p.data(), true));
        // Channel 1, Sunday, first period. The start minute and the seconds are not set and keep
        // what the profile holds; the expected text 00:00:00-12:30:00 relies on their being zero.
        const int period = P::period(0, 0, 0);
        RB::setI32(p.data(), p.size(), period + P::PFlags, P::FlagMotion);
        RB::setI32(p.data(), p.size(), period + P::PStartHour, 0);
        RB::setI32(p.data(), p.size(), period + P::PEndHour, 12);
        RB::setI32(p.data(), p.size(), period + P::PEndMinute, 30);
        QVERIFY(c->SaveRecordPlan(p.constData()));
        // The test's own session ends here, before the tool opens one.
        DeviceClient::Release();

        r = cli({"diff", first});
        // For diff, exit code 1 means that differences were found, not that something went wrong.
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.out.contains(QString("encode.channels.1.main.bitRate: recorder %1, file %2\n").arg(oldRate - 512).arg(oldRate)),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains(QString("tcpip.dns.alternate: recorder 9.9.9.9, file %1\n")
                                    .arg(oldDns.isEmpty() ? QString("\"\"") : oldDns)),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains("recordplan.channels.1.sun: recorder motion 00:00:00-12:30:00"), qPrintable(r.out));
        if (network)
            QVERIFY2(r.out.contains(QString("encode.channels.5.main.bitRate: recorder 1024, file %1\n").arg(oldNetRate)),
                     qPrintable(r.out));
        // Each differing field takes one line, so the count proves that nothing beyond the three
        // or four edits is reported.
        QCOMPARE(r.out.count('\n'), network ? 4 : 3);

        r = cli({"apply", first});
        QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains("encode: written") && r.out.contains("tcpip: written") && r.out.contains("recordplan: written"),
                 qPrintable(r.out));
        QCOMPARE(cli({"diff", first}).out, QString("no differences\n"));

        const QString second = path(profile + "-second.json");
        QCOMPARE(cli({"export", "--out", second}).exit, 0);
        const QJsonObject again = readJson(second);
        // Equal raw sections mean byte-for-byte equal records, which is stricter than equal
        // settings because it covers bytes that no field describes.
        QCOMPARE(again.value("raw"), exported.value("raw"));
        QCOMPARE(again.value("settings"), exported.value("settings"));
    }

    void exportHoldsNoSecret()
    {
        startSim("local8");
        const QString file = path("secret-check.json");
        QCOMPARE(cli({"export", "--out", file}).exit, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // An empty file would pass the searches below without proving anything.
        QVERIFY(!bytes.isEmpty());
        for (const QByteArray& form : {password(), password().toBase64(), password().toHex()})
            QVERIFY(!bytes.contains(form));
        QVERIFY(!bytes.contains("\"user\""));
    }

    // Exit code 0 stands for stored as sent, 3 for changed by the recorder and 5 for refused. A
    // stored value of -1 marks a refusal. The same frame rate of 40 is cut to 25 when the profile
    // has a limit and refused when it has none.
    void adaptedValuesAreReported_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QJsonObject>("adapt");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("exit");
        QTest::addColumn<int>("stored");
        const QJsonObject none;
        QTest::newRow("local bit rate capped") << "local8" << QJsonObject{{"maxBitRate", 4096}} << 1 << "bitRate" << 6000 << 3 << 4096;
        QTest::newRow("local bit rate kept") << "local8" << none << 1 << "bitRate" << 6000 << 0 << 6000;
        QTest::newRow("local frame rate capped") << "local8" << QJsonObject{{"maxFps", 25}} << 2 << "fps" << 40 << 3 << 25;
        QTest::newRow("local frame rate refused") << "local8" << none << 2 << "fps" << 40 << 5 << -1;
        QTest::newRow("network frame rate capped") << "hybrid" << QJsonObject{{"maxFps", 25}} << 5 << "fps" << 30 << 3 << 25;
        QTest::newRow("network bit rate capped") << "hybrid" << QJsonObject{{"maxBitRate", 4000}} << 5 << "bitRate" << 6000 << 3 << 4000;
    }

    void adaptedValuesAreReported()
    {
        QFETCH(QString, profile);
        QFETCH(QJsonObject, adapt);
        QFETCH(int, channel);
        QFETCH(QString, field);
        QFETCH(int, sent);
        QFETCH(int, exit);
        QFETCH(int, stored);
        // Without limits the profile is used as it is, not given an empty adapt section.
        startSim(profile, adapt.isEmpty() ? QJsonObject() : QJsonObject{{"adapt", adapt}});
        const QString file = path("adapt.json");
        writeFile(file, document(encodeField(channel, "main", field, sent)));
        const Run r = cli({"apply", file, "--json"});
        QVERIFY2(r.exit == exit, qPrintable(r.out + r.err));
        const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8()).object();
        // The document names only the encode page, so the report has that page as its first entry.
        const QJsonObject page = result.value("pages").toArray().at(0).toObject();
        const QString name = QString("encode.channels.%1.main.%2").arg(channel).arg(field);
        if (stored < 0) {
            QCOMPARE(page.value("outcome").toString(), QString("not written"));
            QCOMPARE(result.value("status").toString(), QString("refused"));
        } else if (stored != sent) {
            QCOMPARE(page.value("outcome").toString(), QString("adapted"));
            // The whole list is compared, so a second field reported as changed would fail the row
            // too.
            QCOMPARE(page.value("adapted").toArray(),
                     QJsonArray({QJsonObject{{"field", name}, {"sent", sent}, {"stored", stored}}}));
        } else {
            QCOMPARE(page.value("outcome").toString(), QString("written"));
            QVERIFY(page.value("adapted").toArray().isEmpty());
        }
        // The text report says the same, and the recorder holds what was reported.
        const Run again = cli({"diff", file});
        // After a change by the recorder the file and the recorder disagree, and diff must show
        // the stored value as the recorder's and the sent one as the file's.
        if (stored >= 0 && stored != sent)
            QVERIFY2(again.out.contains(QString("%1: recorder %2, file %3").arg(name).arg(stored).arg(sent)), qPrintable(again.out));
    }

    // Checks the simulator's own profile reader, because a misspelt limit that was silently
    // ignored would make the tests above run without it. A null section counts as none.
    void adaptSectionIsChecked_data()
    {
        QTest::addColumn<QJsonValue>("adapt");
        QTest::addColumn<QString>("error");   // empty: loads
        QTest::newRow("both limits") << QJsonValue(QJsonObject{{"maxBitRate", 4096}, {"maxFps", 12}}) << "";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
        QTest::newRow("negative") << QJsonValue(QJsonObject{{"maxBitRate", -1}}) << "adapt.maxBitRate: -1 is outside 0..65535";
        QTest::newRow("misspelt") << QJsonValue(QJsonObject{{"maxFrameRate", 12}}) << "adapt: unknown field 'maxFrameRate'";
        QTest::newRow("not an object") << QJsonValue(true) << "adapt: expected an object";
    }

    void adaptSectionIsChecked()
    {
        QFETCH(QJsonValue, adapt);
        QFETCH(QString, error);
        QJsonObject json = SimSession::profileJson("local8");
        QVERIFY(!json.isEmpty());
        json.insert("adapt", adapt);
        sim::DeviceModel model;
        QString why;
        // Loading must succeed exactly when no error is expected, and the comparison below also
        // requires the error text to stay empty on success.
        QCOMPARE(model.loadProfileData(QJsonDocument(json).toJson(), &why), error.isEmpty());
        QCOMPARE(why, error);
    }

    // A recorder that refuses the second of three pages: the first stays written, the
    // third is never sent, and the report says which is which.
    void refusalHalfwayIsReported()
    {
        // Pages are written in the order encode, recordplan, tcpip. The fault hits the write that
        // carries the record plan, so there is one page before it and one after it to tell apart.
        startSim("local8");
        sim::SimFaults faults;
        faults.failCommands << "SetDeviceConfig:5";
        m_session->recorder().setFaults(faults);
        QJsonObject settings = encodeField(1, "main", "bitRate", 1000);
        settings.insert("recordplan", QJsonObject{{"channels", QJsonObject{{"1", QJsonObject{{"sun", QJsonArray()}}}}}});
        settings.insert("tcpip", QJsonObject{{"dns", QJsonObject{{"alternate", "1.2.3.4"}}}});
        const QString file = path("halfway.json");
        writeFile(file, document(settings));
        const Run r = cli({"apply", file});
        QCOMPARE(r.exit, 5);
        QVERIFY2(r.out.contains("encode: written, 1 changed field(s), stored as sent\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("recordplan: not written (writing recordplan: refused by the recorder)\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("tcpip: not attempted\n"), qPrintable(r.out));
        // The faults are lifted before the records are read back. Channel 1 then has the new rate
        // of 1000, while the alternate DNS is still the profile's 8.8.8.8.
        m_session->recorder().setFaults(sim::SimFaults());
        const QByteArray e = read(PageKind::Encode);
        QCOMPARE(int(EncodeRecord(e.constData(), e.size()).bitRate(0, EncodeRecord::MainStream)), 1000);
        const QByteArray t = read(PageKind::TcpIp);
        QCOMPARE(RB::utf8Text(t.constData(), t.size(), T::dnsAlternate(), T::AddressSize), QString("8.8.8.8"));
    }

    // A viewer may read everything and write nothing: export works, apply is refused and
    // the recorder keeps its settings.
    void viewerAccountIsRefused()
    {
        // Two accounts are in play: the tool logs in as the viewer, while read goes through
        // client() with the session's own account. The comparison at the end therefore does not
        // depend on the viewer's rights.
        startSim("local8");
        const QByteArray viewerPassword = "viewer-" + password();
        m_session->model().addAccount("watcher", viewerPassword, sim::AccountRole::Viewer);
        // Replaces the password set by startSim, since the tool takes its password from this
        // variable.
        qputenv("ORV_PASSWORD", viewerPassword);
        const QStringList as{"--port", QString::number(m_session->port()), "--user", "watcher"};
        Run r = cli(QStringList{"export", "--out", path("viewer.json")} + as, false);
        QCOMPARE(r.exit, 0);
        QVERIFY(readJson(path("viewer.json")).contains("settings"));

        const QByteArray before = read(PageKind::Encode);
        // A failed read also returns an empty array, so this makes sure there is a real record to
        // compare with later.
        QVERIFY(!before.isEmpty());
        writeFile(path("edit.json"), document(encodeField(1, "main", "bitRate", 1000)));
        r = cli(QStringList{"apply", path("edit.json")} + as, false);
        QCOMPARE(r.exit, 5);
        QVERIFY2(r.out.contains("encode: not written (writing encode: refused by the recorder: not permitted for this "
                                "user)\n"),
                 qPrintable(r.out));
        QCOMPARE(read(PageKind::Encode), before);
    }

    // TCP/IP goes out as two blocks; the recorder takes the first and refuses the second.
    void partlyWrittenPageNamesWhatGotThrough()
    {
        // The gateway travels in the first block and the DNS server in the second, the one the
        // fault refuses. The page counts as partly written, and only the gateway may be listed as
        // having got through.
        startSim("local8");
        sim::SimFaults faults;
        faults.failCommands << "SetDeviceConfig:28";
        m_session->recorder().setFaults(faults);
        const QJsonObject settings{{"tcpip", QJsonObject{{"cards", QJsonObject{{"1", QJsonObject{{"gateway", "192.168.1.254"}}}}},
                                                         {"dns", QJsonObject{{"first", "192.168.1.254"}}}}}};
        const QString file = path("partly.json");
        writeFile(file, document(settings));
        const Run r = cli({"apply", file, "--json"});
        QCOMPARE(r.exit, 5);
        const QJsonObject page = QJsonDocument::fromJson(r.out.toUtf8()).object().value("pages").toArray().at(0).toObject();
        QCOMPARE(page.value("outcome").toString(), QString("partly written"));
        QCOMPARE(page.value("written").toArray(), QJsonArray({"tcpip.cards.1.gateway"}));
        QCOMPARE(page.value("message").toString(), QString("writing tcpip: refused by the recorder"));
    }

    // Exit code 5 is a recorder that answers and refuses, 6 one that cannot be reached. An empty
    // password means that the right one from startSim stays in place.
    void loginFailures_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QByteArray("not-it") << false << 5 << "login refused: wrong password";
        QTest::newRow("nobody listening") << QByteArray() << true << 6 << "cannot connect";
    }

    void loginFailures()
    {
        QFETCH(QByteArray, password);
        QFETCH(bool, stopped);
        QFETCH(int, exit);
        QFETCH(QString, message);
        startSim("local8");
        if (!password.isEmpty())
            qputenv("ORV_PASSWORD", password);
        // The port is noted while the recorder is still running, so the connection is tried at an
        // address where something was listening a moment ago.
        const quint16 port = m_session->port();
        if (stopped)
            m_session->recorder().stop();
        QStringList args{"orvconfig-cli", "show", "--port", QString::number(port), "--user", user()};
        Run r;
        QTextStream out(&r.out), err(&r.err);
        QCOMPARE(CliApp::run(args, out, err), exit);
        // Standard output stays empty on failure, so a script that reads it never takes an error
        // message for data.
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // Each row gives the content of a file and the start of the message expected for it. Messages
    // name the exact place by its path in the document, with list positions counted from 0.
    void badFilesAreRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        RecordSet zero;
        for (PageKind p : PageRegistry::kinds())
            zero[p] = QByteArray(RecordSet::recordSize(p), '\0');
        // A complete document made from zero-filled records. Cutting it in half gives a realistic
        // truncated backup that is broken only by its missing end.
        const QByteArray whole = SettingsDocument::fromRecorder(zero, "127.0.0.1", 8000).toJson();
        QTest::newRow("not JSON") << QByteArray("backup of recorder 3") << "not valid JSON";
        QTest::newRow("truncated") << whole.left(whole.size() / 2) << "not valid JSON (damaged or truncated?)";
        QTest::newRow("another tool's") << QByteArray("{\"profile\": \"local8\"}") << "format: not a settings document of orvconfig-cli";
        QTest::newRow("newer version") << QByteArray("{\"format\": \"orvconfig-settings\", \"formatVersion\": 2}")
                                       << "formatVersion: version 2 is newer than this tool's version 1";
        QTest::newRow("wrong type") << document(encodeField(1, "main", "bitRate", "fast"))
                                    << "settings.encode.channels.1.main.bitRate: expected an integer -2147483648..2147483647";
        QTest::newRow("unknown name") << document(encodeField(1, "main", "quality", "superb"))
                                      << "settings.encode.channels.1.main.quality: unknown name 'superb'";
        QTest::newRow("misspelt field") << document(QJsonObject{{"tcpip", QJsonObject{{"dns", QJsonObject{{"thrid", "1.1.1.1"}}}}}})
                                        << "settings.tcpip.dns.thrid: unknown field";
        QTest::newRow("bad address")
            << document(QJsonObject{{"tcpip", QJsonObject{{"cards", QJsonObject{{"1", QJsonObject{{"ip", "300.1.1.1"}}}}}}}})
            << "settings.tcpip.cards.1.ip: '300.1.1.1' is not a dotted quad";
        // Channels are numbered from 1 in the document, so 0 is refused by its form alone, without
        // asking a recorder how many it has.
        QTest::newRow("channel 0") << document(encodeField(0, "main", "fps", 10)) << "settings.encode.channels.0: expected a number 1..64";
        QTest::newRow("bad time")
            << document(QJsonObject{{"recordplan", QJsonObject{{"channels", QJsonObject{{"1", QJsonObject{{"mon", QJsonArray{QJsonObject{
                   {"types", QJsonArray{"regular"}}, {"start", "08:00"}, {"end", "25:00"}}}}}}}}}}})
            << "settings.recordplan.channels.1.mon[0].end: expected HH:MM:SS";
        // Duplicate keys have to be written as text, since a QJsonObject holds one value per key.
        // The nesting row also counts from here: the brackets start 12 characters after the head
        // and the outer object is level 1, so the bracket at position MaxDepth - 1 among them is
        // the first one too deep.
        const QByteArray head = R"({"format": "orvconfig-settings", "formatVersion": 1, )";
        QTest::newRow("key given twice")
            << head + R"("settings": {"encode": {"channels": {"1": {"main": {"bitRate": 1234, "bitRate": 1536}}}}}})"
            << "settings.encode.channels.1.main.bitRate: given twice";
        QTest::newRow("key given twice, once escaped")
            << head + R"("settings": {"encode": {"channels": {"1": {"main": {"bit\u0052ate": 1234, "bitRate": 1536}}}}}})"
            << "settings.encode.channels.1.main.bitRate: given twice";
        // The two keys need not be neighbours; another section stands between them.
        QTest::newRow("section given twice") << head + R"("settings": {}, "device": {}, "settings": {}})"
                                             << "settings: given twice";
        // The mark would hide the text from the duplicate search, not from Qt's parser.
        QTest::newRow("key given twice after a byte-order mark")
            << "\xEF\xBB\xBF" + head + R"("settings": {"tcpip": {"dns": {"first": "1.1.1.1", "first": "9.9.9.9"}}}})"
            << "settings.tcpip.dns.first: given twice";
        // Refused by its depth, before anything is built for it.
        QTest::newRow("nested deeper than any document")
            << head + R"("settings": )" + QByteArray(200000, '[') + QByteArray(200000, ']') + "}"
            << QString("nested deeper than %1 levels at offset %2").arg(SettingsDocument::MaxDepth).arg(head.size() + 12 + SettingsDocument::MaxDepth - 1);
        QTest::newRow("key given twice in a period")
            << head + R"("settings": {"recordplan": {"channels": {"2": {"mon": [{"types": ["regular"], "start": "01:00",)"
                      R"( "end": "02:00"}, {"types": ["regular"], "start": "03:00", "end": "04:00", "end": "05:00"}]}}}}})"
            << "settings.recordplan.channels.2.mon[1].end: given twice";
        // The device section only describes the recorder, yet its fields are checked as strictly
        // as the settings, here for names and below for types and ranges.
        QTest::newRow("device: unknown field") << document(QJsonObject(), QJsonObject{{"colour", "grey"}})
                                               << "device.colour: unknown field";
        QTest::newRow("device: serial as a number") << document(QJsonObject(), QJsonObject{{"serial", 412837561}})
                                                    << "device.serial: expected a text";
        QTest::newRow("device: disks as a text") << document(QJsonObject(), QJsonObject{{"disks", "two"}})
                                                 << "device.disks: expected a list of at most";
        QTest::newRow("device: a disk's list") << document(QJsonObject(), QJsonObject{{"disks", QJsonArray{QJsonObject{{"list", 3}}}}})
                                               << "device.disks[0].list: expected an integer 1..2";
        QTest::newRow("device: a disk's unknown field")
            << document(QJsonObject(), QJsonObject{{"disks", QJsonArray{QJsonObject{{"list", 1}, {"size", 2}}}}})
            << "device.disks[0].size: unknown field";
        QTest::newRow("device: macs") << document(QJsonObject(), QJsonObject{{"macs", QJsonObject{{"1", 7}}}})
                                      << "device.macs.1: expected a text";
        QTest::newRow("device: a flag as a text") << document(encodeField(1, "main", "on", "yes"))
                                                  << "settings.encode.channels.1.main.on: expected true, false or an integer 0..255";
        // Far outside any integer: refused, never converted first.
        QTest::newRow("a flag of 1e300") << head + R"("settings": {"encode": {"channels": {"1": {"main": {"on": 1e300}}}}}})"
                                         << "settings.encode.channels.1.main.on: expected true, false or an integer 0..255";
        // A double this large has no integer value, and converting it to int is undefined
        // behaviour in C++, so the range has to be tested on the double.
        QTest::newRow("a coded field of -1e300")
            << head + R"("settings": {"encode": {"channels": {"1": {"main": {"quality": -1e300}}}}}})"
            << "settings.encode.channels.1.main.quality: expected a name or an integer";
        // Eight base64 characters decode to six bytes. A record of the wrong length must not reach
        // code that reads fields at fixed offsets.
        QTest::newRow("raw of the wrong size")
            << QByteArray("{\"format\": \"orvconfig-settings\", \"formatVersion\": 1, \"raw\": {\"tcpip\": \"AAAAAAAA\"}}")
            << "raw.tcpip: 6 bytes, a tcpip record has 2424";
    }

    void badFilesAreRefusedBeforeConnecting()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = path("bad.json");
        writeFile(file, content);
        // Nothing listens on port 9: a tool that tried to connect would report that instead.
        for (const QString& command : {QString("apply"), QString("diff")}) {
            Run r;
            QTextStream out(&r.out), err(&r.err);
            // With a password present, a missing one cannot be the reason for the failure.
            qputenv("ORV_PASSWORD", "unused");
            QCOMPARE(CliApp::run({"orvconfig-cli", command, file, "--port", "9"}, out, err), 2);
            QVERIFY2(r.err.startsWith("orvconfig-cli: " + file + ": " + reason), qPrintable(r.err));
            QVERIFY(r.out.isEmpty());
        }
    }

    // A period that ends before or when it starts is named on standard error, once, before any
    // connection: the document is still good, so nothing else is said about it.
    void reversedPeriodsAreWarned_data()
    {
        // The questionable period is always the second of its day, so the path ends in [1] while
        // the sentence for the user says "period 2".
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("only"); // empty: every page
        QTest::addColumn<QString>("warning"); // after "settings.recordplan.channels.3.DAY[1]: "; empty: none
        QTest::newRow("overnight") << "mon" << "22:00:00" << "06:00:00" << ""
                                   << "channel 3 mon period 2 ends before it starts (22:00:00-06:00:00) and is written as it "
                                      "is; to record past midnight, split it into 22:00:00-24:00:00 on mon and "
                                      "00:00:00-06:00:00 on tue";
        // Times may be written without seconds, but the warning shows them in full. Saturday is
        // followed by Sunday, so the advice has to wrap round the week.
        QTest::newRow("into sunday") << "sat" << "12:00" << "08:00" << "recordplan"
                                     << "channel 3 sat period 2 ends before it starts (12:00:00-08:00:00) and is written as it "
                                        "is; to record past midnight, split it into 12:00:00-24:00:00 on sat and "
                                        "00:00:00-08:00:00 on sun";
        QTest::newRow("by seconds") << "wed" << "08:00:30" << "08:00:10" << ""
                                    << "channel 3 wed period 2 ends before it starts (08:00:30-08:00:10) and is written as it "
                                       "is; to record past midnight, split it into 08:00:30-24:00:00 on wed and "
                                       "00:00:00-08:00:10 on thu";
        // The end 00:00:00 is the start of the same day, not its end. Splitting would leave an
        // empty second half, so the advice is to end at 24:00:00 instead.
        QTest::newRow("to 00:00:00") << "fri" << "20:00:00" << "00:00:00" << ""
                                     << "channel 3 fri period 2 ends before it starts (20:00:00-00:00:00) and is written as it "
                                        "is; to record until midnight, end it at 24:00:00";
        QTest::newRow("to 24:00:00") << "sun" << "20:00:00" << "24:00:00" << "" << "";
        // Ending when it starts, a period records nothing.
        QTest::newRow("equal times") << "sun" << "08:00:00" << "08:00:00" << ""
                                     << "channel 3 sun period 2 ends when it starts (08:00:00-08:00:00) and is written as it "
                                        "is; it records nothing; to record round the clock from 08:00:00, split it into "
                                        "08:00:00-24:00:00 on sun and 00:00:00-08:00:00 on mon, or give it another end";
        // Starting at midnight, the split would again have an empty second half, so one period up
        // to 24:00:00 is suggested.
        QTest::newRow("equal at midnight") << "sat" << "00:00" << "00:00:00" << "recordplan"
                                           << "channel 3 sat period 2 ends when it starts (00:00:00-00:00:00) and is "
                                              "written as it is; it records nothing; to record all day, end it at 24:00:00";
        QTest::newRow("one second long") << "tue" << "08:00:00" << "08:00:01" << "" << "";
        // With --only leaving the record plan out, its periods are not going to be written, and
        // the warning would be beside the point.
        QTest::newRow("record plan not asked for") << "mon" << "22:00:00" << "06:00:00" << "encode,tcpip" << "";
    }

    void reversedPeriodsAreWarned()
    {
        QFETCH(QString, day);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, only);
        QFETCH(QString, warning);
        // The first period is in order, which shows that the warning picks out the right one by
        // its index.
        const QJsonArray periods{QJsonObject{{"types", QJsonArray{"regular"}}, {"start", "01:00:00"}, {"end", "02:00:00"}},
                                 QJsonObject{{"types", QJsonArray{"motion"}}, {"start", start}, {"end", end}}};
        const QString file = path("reversed.json");
        writeFile(file, document(QJsonObject{{"recordplan", QJsonObject{{"channels", QJsonObject{{"3", QJsonObject{{day, periods}}}}}}}}));
        const QString expected = warning.isEmpty()
                                     ? QString()
                                     : QString("orvconfig-cli: warning: %1: settings.recordplan.channels.3.%2[1]: %3\n")
                                           .arg(file, day, warning);
        for (const QString& command : {QString("apply"), QString("diff")}) {
            QStringList args{"orvconfig-cli", command, file, "--port", "9"};
            if (!only.isEmpty())
                args << "--only" << only;
            Run r;
            QTextStream out(&r.out), err(&r.err);
            qputenv("ORV_PASSWORD", "unused");
            // Nothing listens on port 9: the warning comes before the connection is tried.
            QCOMPARE(CliApp::run(args, out, err), 6);
            // Rows without a warning expect an empty start, which any text satisfies; for them the
            // count in the next check does the work. In the other rows the count also catches a
            // warning given twice.
            QVERIFY2(r.err.startsWith(expected), qPrintable(r.err));
            QCOMPARE(r.err.count("warning"), warning.isEmpty() ? 0 : 1);
        }
    }

    // A backup of a recorder that holds a period ending before it starts restores it as it was,
    // with the warning, and still compares equal afterwards.
    void backupWithAReversedPeriodRestores()
    {
        startSim("local8");
        DeviceClient* c = client();
        QVERIFY(c);
        QByteArray plan(P::Size, '\0');
        QVERIFY(c->ReadRecordPlan(plan.data(), true));
        // Changes one period of channel 2 on Friday, index 1 and day 5 in the record. The lambda
        // works on the plan buffer itself, so later calls build on earlier ones and the whole
        // record is saved each time.
        auto setPeriod = [&plan](int slot, int flags, int sh, int eh) {
            P::Period v;
            v.flags = flags;
            v.startHour = sh;
            v.endHour = eh;
            P::setPeriod(plan.data(), plan.size(), 1, 5, slot, v);
        };
        // Empties the day first, so the profile's own periods cannot show up in the texts compared
        // below.
        for (int slot = 0; slot < P::Periods; ++slot)
            setPeriod(slot, 0, 0, 0);
        setPeriod(0, P::FlagRegular, 8, 12);
        setPeriod(1, P::FlagAlarm, 22, 6); // channel 2, Friday, period 2
        QVERIFY(c->SaveRecordPlan(plan.constData()));
        DeviceClient::Release();

        const QString file = path("overnight-backup.json");
        Run r = cli({"export", "--out", file});
        // Export is silent about the period; the warning belongs to reading the file for diff or
        // apply.
        QVERIFY2(r.exit == 0 && r.err.isEmpty(), qPrintable(r.err));
        const QString warning = QString("orvconfig-cli: warning: %1: settings.recordplan.channels.2.fri[1]: channel 2 fri period 2 "
                                        "ends before it starts (22:00:00-06:00:00) and is written as it is; to record past "
                                        "midnight, split it into 22:00:00-24:00:00 on fri and 00:00:00-06:00:00 on sat\n")
                                    .arg(file);

        // The recorder loses the period; the backup puts it back as it was.
        c = client();
        QVERIFY(c);
        // Clearing the flags is enough to remove a period: the hours 22 and 6 stay in the record,
        // but the diff below no longer lists it on the recorder's side.
        setPeriod(1, 0, 22, 6);
        QVERIFY(c->SaveRecordPlan(plan.constData()));
        DeviceClient::Release();
        r = cli({"diff", file});
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.err, warning);
        QVERIFY2(r.out.contains("recordplan.channels.2.fri: recorder regular 08:00:00-12:00:00, file regular "
                                "08:00:00-12:00:00, alarm 22:00:00-06:00:00"),
                 qPrintable(r.out));
        r = cli({"apply", file, "--json"});
        QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
        QCOMPARE(r.err, warning);
        QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("status").toString(), QString("ok"));
        const QByteArray stored = read(PageKind::RecordPlan);
        P::Period want;
        want.flags = P::FlagAlarm;
        want.startHour = 22;
        want.endHour = 6;
        // Compares the whole period, so a restore that reordered, split or dropped it would be
        // noticed.
        QCOMPARE(P::period(stored.constData(), stored.size(), 1, 5, 1), want);
        r = cli({"diff", file});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, QString("no differences\n"));
        // The warning is about the file's content and therefore appears even when nothing differs.
        QCOMPARE(r.err, warning);
    }

    // Fields that are well formed but do not fit this recorder stop apply before any write.
    void fieldsThatDoNotFitTheRecorder_data()
    {
        // These documents pass the parser and can only be judged against the recorder. The profile
        // used has eight channels, all without network fields, and two cards, so channel 9, a
        // width on channel 1 and card 3 do not fit.
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such channel") << encodeField(9, "main", "fps", 10) << "settings.encode.channels.9: the recorder has no channel 9";
        QTest::newRow("network field on a local channel") << encodeField(1, "main", "width", 1280)
                                                          << "settings.encode.channels.1.main.width: not a setting of a local channel";
        QTest::newRow("no such card")
            << QJsonObject{{"tcpip", QJsonObject{{"cards", QJsonObject{{"3", QJsonObject{{"dhcp", true}}}}}}}}
            << "settings.tcpip.cards.3: the recorder has 2 network card(s)";
    }

    void fieldsThatDoNotFitTheRecorder()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(QString, reason);
        startSim("local8");
        // A second field the recorder would take: it must not be written either.
        settings.insert("recordplan", QJsonObject{{"channels", QJsonObject{{"1", QJsonObject{{"sun", QJsonArray()}}}}}});
        const QString file = path("misfit.json");
        writeFile(file, document(settings));
        // The record plan is compared before and after because its change is valid by itself; the
        // misfit in another field must hold it back as well.
        const QByteArray before = read(PageKind::RecordPlan);
        const Run r = cli({"apply", file});
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains(file + ": " + reason + "; nothing written"), qPrintable(r.err));
        QCOMPARE(read(PageKind::RecordPlan), before);
    }

    void otherModelNeedsForce()
    {
        startSim("channel-mode");
        const QJsonObject settings{{"tcpip", QJsonObject{{"dns", QJsonObject{{"alternate", "4.4.4.4"}}}}}};
        const QString file = path("other-model.json");
        // The device section says which recorder a file was made for. Exit code 4 means that the
        // recorder does not match it and that --force is needed.
        writeFile(file, document(settings, QJsonObject{{"model", "KV_DVR_7216"}, {"channels", 8}}));
        Run r = cli({"apply", file});
        QCOMPARE(r.exit, 4);
        QVERIFY2(r.err.contains("the file is for model KV_DVR_7216, the recorder is KV_DVR_5108; nothing written"), qPrintable(r.err));
        // Comparing changes nothing on the recorder, so diff works across models; its 1 stands for
        // the differing DNS address.
        QCOMPARE(cli({"diff", file}).exit, 1);
        r = cli({"apply", file, "--force"});
        QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
        const QByteArray t = read(PageKind::TcpIp);
        QCOMPARE(RB::utf8Text(t.constData(), t.size(), T::dnsAlternate(), T::AddressSize), QString("4.4.4.4"));
        // The model now matches and only the channel count differs, which alone is enough to
        // refuse. The DNS address was already written by the forced run, so the refusal does not
        // hinge on there being something to change.
        writeFile(file, document(settings, QJsonObject{{"model", "KV_DVR_5108"}, {"channels", 16}}));
        QCOMPARE(cli({"apply", file}).exit, 4);
    }

    void anotherRecordersAddressNeedsForce()
    {
        startSim("local8");
        const QJsonObject settings{{"tcpip", QJsonObject{{"cards", QJsonObject{{"1", QJsonObject{{"ip", "192.168.1.99"}}}}}}}};
        const QString file = path("borrowed.json");
        // The file gives no model, so only the serial tells that it comes from another recorder.
        // Giving two recorders one address would make them clash on the network.
        writeFile(file, document(settings, QJsonObject{{"serial", "KV7216HQHI0820230517CCWR000000001"}}));
        Run r = cli({"apply", file});
        QCOMPARE(r.exit, 4);
        QVERIFY2(r.err.contains("tcpip.cards.1.ip would become 192.168.1.99, the address of recorder "
                                "KV7216HQHI0820230517CCWR000000001; nothing written"),
                 qPrintable(r.err));
        // With the TCP/IP page left out, no address would change, and the check does not stand in
        // the way.
        QCOMPARE(cli({"apply", file, "--only", "encode,recordplan"}).exit, 0);
        r = cli({"apply", file, "--force"});
        QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
        const QByteArray t = read(PageKind::TcpIp);
        QCOMPARE(RB::utf8Text(t.constData(), t.size(), T::cardIp(0), T::AddressSize), QString("192.168.1.99"));
        // The recorder's own backup puts its address back without --force.
        writeFile(file, document(QJsonObject{{"tcpip", QJsonObject{{"cards", QJsonObject{{"1", QJsonObject{{"ip", "192.168.1.64"}}}}}}}},
                                 QJsonObject{{"serial", "KV7216HQHI0820230517CCWR412837561"}}));
        QCOMPARE(cli({"apply", file}).exit, 0);
    }

    // Bytes no field decodes travel in the raw records: diff counts them, apply restores them.
    void undecodedBytesAreRestored()
    {
        startSim("local8");
        const QString file = path("raw.json");
        QCOMPARE(cli({"export", "--out", file}).exit, 0);
        QJsonObject doc = readJson(file);
        QJsonObject raw = doc.value("raw").toObject();
        // Edits the raw record only and leaves the settings as exported. The port has no field of
        // its own in the document, so the change can be seen nowhere but in the bytes.
        QByteArray tcpip = QByteArray::fromBase64(raw.value("tcpip").toString().toLatin1());
        const int port = T::card(0) + DeviceBlocks::Network::CardPort;
        RB::setU16(tcpip.data(), tcpip.size(), port, 9001);
        raw.insert("tcpip", QString::fromLatin1(tcpip.toBase64()));
        doc.insert("raw", raw);
        writeFile(file, QJsonDocument(doc).toJson());
        Run r = cli({"diff", file});
        QCOMPARE(r.exit, 1);
        // 9001 is 0x2329, and both of its bytes differ from the ones stored, hence the count of
        // two. The comparison covers the whole output, so no field may be reported as changed.
        QCOMPARE(r.out, QString("tcpip: 2 undecoded byte(s) of the raw record differ\n"));
        r = cli({"apply", file});
        QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
        const QByteArray t = read(PageKind::TcpIp);
        QCOMPARE(int(RB::u16(t.constData(), t.size(), port)), 9001);
        QCOMPARE(cli({"diff", file}).out, QString("no differences\n"));
    }

    void dryRunAndOnlyWriteNothingElse()
    {
        startSim("local8");
        QJsonObject settings = encodeField(1, "main", "bitRate", 1000);
        settings.insert("tcpip", QJsonObject{{"dns", QJsonObject{{"alternate", "1.2.3.4"}}}});
        const QString file = path("partial.json");
        writeFile(file, document(settings));
        const QByteArray encode = read(PageKind::Encode);
        Run r = cli({"apply", file, "--dry-run"});
        // A dry run with pending changes exits with 1, as diff does, so a script can tell it from
        // a run with nothing to do.
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.out.contains("  encode.channels.1.main.bitRate: 2048 -> 1000\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("  tcpip.dns.alternate: 8.8.8.8 -> 1.2.3.4\n"), qPrintable(r.out));
        QCOMPARE(read(PageKind::Encode), encode);
        r = cli({"apply", file, "--only", "tcpip"});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, QString("tcpip: written, 1 changed field(s), stored as sent\n"));
        QCOMPARE(read(PageKind::Encode), encode);
        // The storage page can be shown but not applied, so naming it here is a mistake in the
        // arguments and gives exit code 2.
        QCOMPARE(cli({"apply", file, "--only", "storage"}).exit, 2);
    }

    void showReadsOnePage()
    {
        startSim("hybrid");
        Run r = cli({"show", "--page", "encode", "--json"});
        QCOMPARE(r.exit, 0);
        const QJsonObject channels =
            QJsonDocument::fromJson(r.out.toUtf8()).object().value("settings").toObject().value("encode").toObject().value("channels").toObject();
        // Network channel 6 has a locked main stream, channel 7 an ability word that cannot be used.
        QCOMPARE(channels.keys(), QStringList({"1", "2", "3", "4", "5", "6", "8"}));
        QVERIFY(!channels.value("6").toObject().contains("main"));
        QCOMPARE(channels.value("5").toObject().value("main").toObject().value("width").toInt(), 1920);
        r = cli({"show", "--page", "version"});
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.contains("device.serial: KVHVR7608-4P0120240110AAWR987654321\n"), qPrintable(r.out));
        QVERIFY(!r.out.contains("encode."));
        const QString file = path("locked.json");
        // Writing the stream that the export left out has to be refused with a reason, not skipped
        // in silence.
        writeFile(file, document(encodeField(6, "main", "fps", 10)));
        r = cli({"apply", file});
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("settings.encode.channels.6.main: the recorder does not let this stream be set"), qPrintable(r.err));
    }

    // Several pages: those pages' settings and the device facts they give, nothing read beside
    // them (the model comes only with the encode page, the disks only with the storage page).
    void showReadsTheListedPages_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("facts");     // present
        QTest::addColumn<QStringList>("notRead");   // facts absent
        // The version and storage pages give facts about the device but no settings, so the
        // expected settings name only the other pages.
        QTest::newRow("tcpip") << "version,tcpip" << QStringList{"tcpip"} << QStringList{"serial", "channels", "macs"}
                               << QStringList{"model", "disks"};
        // A blank after the comma is accepted, and the order of the list does not matter. The
        // serial is present although the version page was not asked for.
        QTest::newRow("encode and plan") << "recordplan, encode" << QStringList{"encode", "recordplan"}
                                         << QStringList{"serial", "model", "localChannels"}
                                         << QStringList{"macs", "disks"};
        QTest::newRow("storage") << "storage,version" << QStringList{} << QStringList{"serial", "disks"}
                                 << QStringList{"model", "macs"};
    }

    void showReadsTheListedPages()
    {
        QFETCH(QString, pages);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, facts);
        QFETCH(QStringList, notRead);
        startSim("local8");
        const Run r = cli({"show", "--page", pages, "--json"});
        QCOMPARE(r.exit, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value("settings").toObject().keys(), settings);
        const QJsonObject device = o.value("device").toObject();
        for (const QString& f : facts)
            QVERIFY2(device.contains(f), qPrintable(f));
        for (const QString& f : notRead)
            QVERIFY2(!device.contains(f), qPrintable(f));
    }

    void showRefusesUnknownPages()
    {
        // Every page of the registry, the shipped ones first and in their order.
        QStringList names;
        for (const PageInfo& p : PageRegistry::all())
            names << QLatin1String(p.name);
        // Only the first five names are fixed. A page added to the registry after them extends the
        // expected message without a change to this test.
        QCOMPARE(names.mid(0, 5), (QStringList{"version", "tcpip", "encode", "recordplan", "storage"}));
        const QString expected = QStringLiteral("orvconfig-cli: --page: expected %1 or %2")
                                     .arg(names.mid(0, names.size() - 1).join(QLatin1String(", ")), names.last());
        // An unknown name, a lone comma and a trailing comma are all refused; an empty entry is
        // not simply passed over. No recorder is given, so the refusal cannot depend on one.
        for (const QString& pages : {QString("tcpip,disks"), QString(","), QString("encode,")}) {
            const Run r = cli({"show", "--page", pages}, false);
            QCOMPARE(r.exit, 2);
            QVERIFY2(r.err.startsWith(expected), qPrintable(r.err));
        }
    }

    // Each disk with its list, number, status, mode and space, as text and as JSON.
    void showStorageGivesEachDisksMode()
    {
        startSim("hybrid");
        Run r = cli({"show", "--page", "storage"});
        QCOMPARE(r.exit, 0);
        // Disk numbers start again in each list, so only list and number together identify a disk.
        QCOMPARE(r.out, QString("device.disks: list 1 disk 1 running, mode readWrite, 1204331 of 3815458 MB free\n"
                                "device.disks: list 2 disk 1 running, mode readWrite, 6102880 of 7630916 MB free\n"
                                "device.disks: list 2 disk 2 sleeping, mode redundant, 7630916 of 7630916 MB free\n"));
        r = cli({"show", "--page", "storage", "--json"});
        QCOMPARE(r.exit, 0);
        const QJsonArray disks = QJsonDocument::fromJson(r.out.toUtf8()).object().value("device").toObject().value("disks").toArray();
        QCOMPARE(disks.size(), 3);
        QStringList modes;
        for (const QJsonValue& d : disks)
            modes << d.toObject().value("mode").toString();
        QCOMPARE(modes, QStringList({"readWrite", "readWrite", "redundant"}));
    }

    // A mode the recorder does not define is kept as its number.
    void diskModeNames_data()
    {
        // Codes 1 to 3 have names. The number 0 means that the recorder gave no mode, and it is
        // passed on as a number just like codes beyond the known ones.
        QTest::addColumn<int>("code");
        QTest::addColumn<QJsonValue>("json");
        QTest::newRow("not said") << 0 << QJsonValue(0);
        QTest::newRow("read/write") << 1 << QJsonValue("readWrite");
        QTest::newRow("read only") << 2 << QJsonValue("readOnly");
        QTest::newRow("redundant") << 3 << QJsonValue("redundant");
        QTest::newRow("undefined") << 4 << QJsonValue(4);
        QTest::newRow("255") << 255 << QJsonValue(255);
    }

    void diskModeNames()
    {
        QFETCH(int, code);
        QFETCH(QJsonValue, json);
        QCOMPARE(ValueNames::toJson(ValueNames::Kind::DiskMode, code), json);
    }

    void passwordFileMustBePrivate()
    {
        startSim("local8");
        // The variable set by startSim has to go, or the tool could log in without ever using the
        // file.
        qunsetenv("ORV_PASSWORD");
        const QString file = path("password");
        // The line break at the end is what an editor or echo leaves behind. The login further
        // down succeeds only if it is not taken as part of the password.
        writeFile(file, password() + "\n");
        // The file is first made readable for its group and for others, which must stop the tool
        // with exit code 2. The same file with owner rights only is then accepted, so nothing but
        // the permissions decides.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        Run r = cli({"show", "--page", "version", "--password-file", file});
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("no one else can read or write (chmod 600"), qPrintable(r.err));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        r = cli({"show", "--page", "version", "--password-file", file});
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("device.model") || r.out.contains("device.serial"));
    }
};

// Nothing here needs a window, so a QCoreApplication is enough. The generated moc file follows
// because the test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
