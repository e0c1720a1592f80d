// A Save built field by field: the record the recorder holds, with only what the user changed
// taken from the page.
#include "records/FieldMerge.h"
#include "records/PageRegistry.h"

#include <QtTest>
#include <algorithm>

using FieldMerge::Field;
using FieldMerge::Fields;

namespace {

QByteArray filled(int size, char c)
{
    return QByteArray(size, c);
}

// The pages whose Save writes their record back.
void writingPages()
{
    QTest::addColumn<int>("kind");
    for (PageKind kind : PageRegistry::kinds())
        if (PageRegistry::save(kind) == PageSave::Record)
            QTest::newRow(PageRegistry::name(kind)) << int(kind);
}

void put(QByteArray& r, const Field& f, char c)
{
    std::fill(r.begin() + f.offset, r.begin() + f.offset + f.size, c);
}

}

class TestFieldMerge : public QObject {
    Q_OBJECT
private slots:
    // Every page that writes settings has fields, each inside its record, none overlapping
    // another: an overlap would let a field the user left alone ride along with one he changed.
    void fieldsLieInsideTheirRecordsWithoutOverlap_data()
    {
        writingPages();
    }
    void fieldsLieInsideTheirRecordsWithoutOverlap()
    {
        QFETCH(int, kind);
        Fields fields = FieldMerge::forPage(PageKind(kind));
        QVERIFY(!fields.isEmpty());
        const int size = PageRegistry::recordSize(PageKind(kind));
        std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.offset < b.offset; });
        for (int i = 0; i < fields.size(); ++i) {
            QVERIFY2(fields[i].size > 0 && fields[i].offset >= 0 && fields[i].offset + fields[i].size <= size,
                     qPrintable(QString("field at %1 of %2 bytes").arg(fields[i].offset).arg(fields[i].size)));
            if (i > 0)
                QVERIFY2(fields[i - 1].offset + fields[i - 1].size <= fields[i].offset,
                         qPrintable(QString("fields at %1 and %2 overlap").arg(fields[i - 1].offset).arg(fields[i].offset)));
        }
    }

    // The user changed one field; another the page showed approximately (its collected value
    // differs from what the recorder holds, but not from what was shown) stays as held.
    void onlyTheChangedFieldsAreTaken_data()
    {
        writingPages();
    }
    void onlyTheChangedFieldsAreTaken()
    {
        QFETCH(int, kind);
        const Fields fields = FieldMerge::forPage(PageKind(kind));
        QVERIFY(fields.size() >= 3);
        const int size = PageRegistry::recordSize(PageKind(kind));
        const Field edited = fields.first();
        const Field approximated = fields.last();
        const Field untouched = fields[fields.size() / 2];

        const QByteArray held = filled(size, 'h');
        QByteArray shown = held;
        put(shown, approximated, 'a'); // the page could not show the held value exactly
        QByteArray collected = shown;
        put(collected, edited, 'u');

        const QByteArray sent = FieldMerge::apply(held, shown, collected, fields);
        QCOMPARE(sent.size(), size);
        QCOMPARE(sent.mid(edited.offset, edited.size), QByteArray(edited.size, 'u'));
        QCOMPARE(sent.mid(approximated.offset, approximated.size), QByteArray(approximated.size, 'h'));
        QCOMPARE(sent.mid(untouched.offset, untouched.size), QByteArray(untouched.size, 'h'));
        // Bytes outside every field (counts, capability blocks) are the recorder's own.
        QByteArray expected = held;
        put(expected, edited, 'u');
        QCOMPARE(sent, expected);

        const Fields changed = FieldMerge::changed(shown, collected, fields);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().offset, edited.offset);
    }

    // A record of another size than the held one is not merged into it.
    void aRecordOfAnotherSizeLeavesTheHeldOne()
    {
        const Fields fields = FieldMerge::forPage(PageKind::TcpIp);
        const int size = PageRegistry::recordSize(PageKind::TcpIp);
        const QByteArray held = filled(size, 'h');
        QCOMPARE(FieldMerge::apply(held, filled(size - 1, 's'), filled(size, 'c'), fields), held);
        QCOMPARE(FieldMerge::apply(held, filled(size, 's'), filled(size + 1, 'c'), fields), held);
        // A field beyond a short record is skipped, not read past its end.
        QVERIFY(FieldMerge::changed(filled(4, 'a'), filled(4, 'b'), fields).isEmpty());
    }

    void pagesThatSendNoSettingsHaveNoFields()
    {
        for (PageKind kind : PageRegistry::kinds())
            if (PageRegistry::save(kind) != PageSave::Record)
                QVERIFY2(FieldMerge::forPage(kind).isEmpty(), PageRegistry::name(kind));
        QVERIFY(FieldMerge::encodeLocalChannelFields(-1).isEmpty());
        QVERIFY(FieldMerge::encodeNetChannelFields(32).isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestFieldMerge)
#include "tst_fieldmerge.moc"
