// The documentation of the settings document follows the field tables and the page registry:
// the manual page orvconfig-settings(5) names every page where its records and settings travel,
// and the Ansible collection's table of field types (module_utils/fields.py) has each field of
// every table with the type its values take, and no other. A field added to a table but not
// to the documentation fails here, without a recorder or the collection's own tests.
#include "records/EncodeFields.h"
#include "records/PageRegistry.h"
#include "records/RecordPlanRecord.h"
#include "records/TcpIpFields.h"
#include "support/ManualPage.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString sourceText(const QString& path)
{
    QFile f(QStringLiteral(ORV_SOURCE_DIR "/") + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text from the line that starts with HEAD to the next line that is only CLOSE (both
// indented as the file has them); empty when there is none.
QString block(const QString& text, const QString& head, const QString& close)
{
    const int start = text.indexOf(head);
    if (start < 0)
        return QString();
    const int end = text.indexOf(QLatin1Char('\n') + close + QLatin1Char('\n'), start);
    return end < 0 ? QString() : text.mid(start, end - start);
}

// The 'name': TYPE pairs of a piece of fields.py; a list of one type is "[TYPE]".
QMap<QString, QString> typedNames(const QString& piece)
{
    QMap<QString, QString> out;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("'(\\w+)': (\\[?[A-Z]+\\]?)")).globalMatch(piece);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.insert(m.captured(1), m.captured(2));
    }
    return out;
}

QString collectionType(const TcpIpFields::Field& f)
{
    return f.type == TcpIpFields::Type::Flag ? QStringLiteral("BOOL") : QStringLiteral("TEXT");
}

QString collectionType(const EncodeFields::Field& f)
{
    using V = EncodeFields::Values;
    return f.values == V::Flag ? QStringLiteral("FLAG") : f.values == V::Number ? QStringLiteral("INT") : QStringLiteral("CODE");
}

QString collectionType(const RecordPlanRecord::PeriodField& f)
{
    // The types as a list of names, the times as texts.
    return f.part == RecordPlanRecord::PeriodPart::Types ? QStringLiteral("[TEXT]") : QStringLiteral("TEXT");
}

} // namespace

class TestFieldDocs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theManualPageNamesEveryPage()
    {
        const QString top = ManualPage::section(QStringLiteral("orvconfig-settings.5"), QStringLiteral("Top level"));
        QVERIFY(!top.isEmpty());
        const QString settings = block(top, QStringLiteral(".BR settings "), QStringLiteral(".TP"));
        const QString raw = top.mid(top.indexOf(QLatin1String(".BR raw ")));
        QVERIFY(!settings.isEmpty() && raw.startsWith(QLatin1String(".BR raw ")));
        for (const PageInfo& p : PageRegistry::all()) {
            const QString name = QStringLiteral("\\fB%1\\fR").arg(QLatin1String(p.name));
            QVERIFY2(raw.contains(name), p.name);
            QCOMPARE(settings.contains(name), p.backedUp);
            const QString section = ManualPage::section(QStringLiteral("orvconfig-settings.5"),
                                                        QStringLiteral("settings.") + QLatin1String(p.name));
            QCOMPARE(!section.isEmpty(), p.backedUp);
        }
    }

    void theCollectionTypesEveryFieldOfTheTables()
    {
        const QString fields = sourceText(QStringLiteral("ansible/plugins/module_utils/fields.py"));
        QVERIFY(!fields.isEmpty());
        const QString schema = block(fields, QStringLiteral("SCHEMA = {"), QStringLiteral("}"));
        QVERIFY(!schema.isEmpty());

        QMap<QString, QString> tcpip, encode, recordplan;
        for (const TcpIpFields::Field& f : TcpIpFields::all())
            tcpip.insert(QLatin1String(f.name), collectionType(f));
        for (const EncodeFields::Field& f : EncodeFields::all()) {
            const QString name = QLatin1String(f.name);
            // A name both streams have takes one type.
            QVERIFY2(!encode.contains(name) || encode.value(name) == collectionType(f), f.name);
            encode.insert(name, collectionType(f));
        }
        for (const RecordPlanRecord::PeriodField& f : RecordPlanRecord::PeriodFields)
            recordplan.insert(QLatin1String(f.name), collectionType(f));

        // The groups that hold the fields are the collection's own keys.
        QVERIFY(!encode.isEmpty() && !tcpip.isEmpty() && !recordplan.isEmpty());
        QMap<QString, QString> tcpipDocs = typedNames(block(fields, QStringLiteral("    'tcpip': {"), QStringLiteral("    },")));
        QMap<QString, QString> encodeDocs = typedNames(block(fields, QStringLiteral("_STREAM_FIELDS = {"), QStringLiteral("}")));
        QMap<QString, QString> recordplanDocs = typedNames(block(fields, QStringLiteral("    'recordplan': {"), QStringLiteral("    },")));
        QCOMPARE(tcpipDocs, tcpip);
        QCOMPARE(encodeDocs, encode);
        QCOMPARE(recordplanDocs, recordplan);

        // Every backed-up page has its part of the collection's table, and only those.
        for (const PageInfo& p : PageRegistry::all())
            QCOMPARE(schema.contains(QStringLiteral("    '%1': {").arg(QLatin1String(p.name))), p.backedUp);
    }

    // A flat page's settings, from its field table alone: one line of the collection's table
    // and one entry of its manual page section each.
    void aFlatPagesSettingsAreDocumented()
    {
        const QString fields = sourceText(QStringLiteral("ansible/plugins/module_utils/fields.py"));
        QVERIFY(!fields.isEmpty());
        for (const PageInfo& p : PageRegistry::all()) {
            if (!p.backedUp || p.fields.isEmpty())
                continue;
            QMap<QString, QString> expected;
            const QString section = ManualPage::section(QStringLiteral("orvconfig-settings.5"),
                                                        QStringLiteral("settings.") + QLatin1String(p.name));
            for (const RecordField& f : p.fields)
                if (f.setting) {
                    expected.insert(QLatin1String(f.name), f.type == RecordField::Type::Flag   ? QStringLiteral("BOOL")
                                                           : f.type == RecordField::Type::Text ? QStringLiteral("TEXT")
                                                                                               : QStringLiteral("INT"));
                    QVERIFY2(section.contains(QStringLiteral(".BR %1 ").arg(QLatin1String(f.name))), f.name);
                }
            const QString head = QStringLiteral("    '%1': {").arg(QLatin1String(p.name));
            const int at = fields.indexOf(head);
            QVERIFY2(at >= 0, p.name);
            QCOMPARE(typedNames(fields.mid(at + head.size(), fields.indexOf(QLatin1Char('\n'), at) - at - head.size())), expected);
        }
    }
};

QTEST_MAIN(TestFieldDocs)
#include "tst_fielddocs.moc"
