// The device section's fact list against what export writes, the version record's field
// table, the checks a document's section gets and the settings document's manual page.
#include "cli/DeviceFacts.h"
#include "cli/JsonCheck.h"
#include "cli/RecordSet.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"
#include "records/VersionRecord.h"
#include "support/ManualPage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace RB = RecordBytes;
namespace V = VersionRecord;

namespace {

RecordSet everyRecord()
{
    RecordSet set;
    set.channelCount = 4;
    for (int p = 0; p < PageRegistry::Count; ++p)
        set.records[p] = QByteArray(RecordSet::recordSize(PageKind(p)), '\0');
    // A recorder that describes its type, so that every fact is written.
    QByteArray& encode = set[PageKind::Encode];
    RB::setI32(encode.data(), encode.size(), EncodeLayout::DeviceTypeValid, 1);
    return set;
}

QString refusal(const QJsonObject& facts)
{
    JsonCheck check;
    DeviceFacts::check(facts, QStringLiteral("device"), check);
    return check.failed() ? check.errorField() : QString();
}

} // namespace

class TestDeviceFacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportWritesOnlyFactsTheCheckKnowsAndReadsThemBack()
    {
        const QJsonObject facts = DeviceFacts::decode(everyRecord());
        const QStringList names = DeviceFacts::names();
        for (auto it = facts.begin(); it != facts.end(); ++it)
            QVERIFY2(names.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(refusal(facts), QString());
        // Every fact is written once all records are read.
        for (const QString& name : names)
            QVERIFY2(facts.contains(name), qPrintable(name));
    }

    void theVersionFactsComeFromTheirPlaceInTheRecord()
    {
        QByteArray r(V::Size, '\0');
        for (int i = 0; i < V::FieldCount; ++i) {
            const V::Field& f = V::Fields[i];
            QVERIFY2(f.offset >= 0 && f.offset + f.size <= V::Reserved, f.name);
            if (f.text)
                RB::setText(r.data(), r.size(), f.offset, f.size, QByteArray("text ") + QByteArray::number(i));
            else
                RB::setI32(r.data(), r.size(), f.offset, 100 + i);
        }
        const QJsonObject facts = DeviceFacts::versionPage(r);
        QCOMPARE(facts.size(), V::FieldCount);
        for (int i = 0; i < V::FieldCount; ++i) {
            const V::Field& f = V::Fields[i];
            QCOMPARE(facts.value(QLatin1String(f.name)),
                     f.text ? QJsonValue(QStringLiteral("text %1").arg(i)) : QJsonValue(100 + i));
            QVERIFY2(DeviceFacts::names().contains(QLatin1String(f.name)), f.name);
        }
    }

    // Each fact is refused at its own path when it has the wrong type.
    void eachFactIsCheckedForItsType()
    {
        const QJsonObject good = DeviceFacts::decode(everyRecord());
        for (const QString& name : DeviceFacts::names()) {
            const QJsonValue v = good.value(name);
            QJsonObject bad = good;
            bad.insert(name, v.isString() ? QJsonValue(7) : QJsonValue(QStringLiteral("seven")));
            QCOMPARE(refusal(bad), QStringLiteral("device.") + name);
        }
        QJsonObject stray = good;
        stray.insert(QStringLiteral("stray"), 1);
        QCOMPARE(refusal(stray), QStringLiteral("device.stray"));
    }

    void theManualPageNamesEveryFact()
    {
        const QString section = ManualPage::section(QStringLiteral("orvconfig-settings.5"), QStringLiteral("device"));
        QVERIFY(!section.isEmpty());
        for (const QString& name : DeviceFacts::names())
            QVERIFY2(section.contains(QStringLiteral(".BR %1 ").arg(name)) || section.contains(QStringLiteral("\" %1 \"").arg(name)),
                     qPrintable(name));
    }
};

QTEST_MAIN(TestDeviceFacts)
#include "tst_devicefacts.moc"
