// The page registry against everything that lists pages beside it: the menu's item IDs, the
// pages the factory makes, the fuzz build's reading of the table and the Ansible collection's
// page choices.
#include "pages/OrvDlg.h"
#include "pages/PageFactory.h"
#include "records/EncodeFields.h"
#include "records/PageRegistry.h"
#include "records/TcpIpFields.h"
#include "records/VersionRecord.h"
#include "tree/MenuText.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

QStringList names(const QList<PageKind>& kinds)
{
    QStringList out;
    for (PageKind k : kinds)
        out << QLatin1String(PageRegistry::name(k));
    return out;
}

QString sourceText(const QString& path)
{
    QFile f(QStringLiteral(ORV_SOURCE_DIR "/") + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The words of every match's first group, as "a, b" or "'a', 'b'" lists hold them.
QList<QStringList> lists(const QString& text, const QString& pattern)
{
    QList<QStringList> out;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext()) {
        QStringList words;
        for (const QString& w : it.next().captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            words << w.trimmed().remove(QLatin1Char('\''));
        out << words;
    }
    return out;
}

} // namespace

class TestPageRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKindHasOneEntry()
    {
        QCOMPARE(PageRegistry::kinds().size(), PageRegistry::Count);
        QSet<QString> seenNames;
        QSet<int> seenIds;
        for (const PageInfo& p : PageRegistry::all()) {
            const QString name = QLatin1String(p.name);
            QVERIFY2(!name.isEmpty() && !seenNames.contains(name), qPrintable(name));
            seenNames << name;
            QVERIFY2(!seenIds.contains(p.groupId) && !seenIds.contains(p.itemId), qPrintable(name));
            seenIds << p.groupId << p.itemId;
            QCOMPARE(PageRegistry::find(p.kind), &p);
            QCOMPARE(PageRegistry::fromName(name), p.kind);
            QCOMPARE(PageRegistry::forItem(p.groupId), p.kind);
            QCOMPARE(PageRegistry::forItem(p.itemId), p.kind);
            QVERIFY2(p.recordSize > 0, qPrintable(name));
            QCOMPARE(PageRegistry::recordSize(p.kind), p.recordSize);
            // Settings are what a Save writes back; only they can be unsaved or backed up.
            QVERIFY2(!p.tracksEdits || p.save == PageSave::Record, qPrintable(name));
            QVERIFY2(!p.backedUp || p.save == PageSave::Record, qPrintable(name));
        }
        QVERIFY(!PageRegistry::find(PageKind::None));
        QCOMPARE(PageRegistry::fromName(QStringLiteral("Version")), PageKind::None);
        QCOMPARE(PageRegistry::fromName(QString()), PageKind::None);
        QCOMPARE(PageRegistry::forItem(-1), PageKind::None);
        QCOMPARE(PageRegistry::recordSize(PageKind::None), 0);
        QCOMPARE(QByteArray(PageRegistry::name(PageKind::None)), QByteArray());
        QVERIFY(!PageRegistry::tracksEdits(PageKind::None));
        QVERIFY(!PageRegistry::isBackedUp(PageKind::None));
    }

    void applyWritesEveryBackedUpPageOnceAndTheNetworkLast()
    {
        const QList<PageKind> order = PageRegistry::applyOrder();
        QList<PageKind> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, PageRegistry::backedUp());
        // A new address takes effect at once: what follows it would go to an address gone.
        QCOMPARE(order.last(), PageKind::TcpIp);
    }

    void theMenuShowsEveryPageAndNoOther()
    {
        const QList<ToolInfo> tools = MenuText::builtInTools();
        for (const PageInfo& p : PageRegistry::all()) {
            bool group = false, item = false;
            for (const ToolInfo& t : tools) {
                group = group || t.ID == p.groupId;
                item = item || (t.ID == p.itemId && t.parentID == p.groupId);
            }
            QVERIFY2(group && item, p.name);
        }
        for (const ToolInfo& t : tools)
            QVERIFY2(PageRegistry::forItem(t.ID) != PageKind::None, qPrintable(t.text));
    }

    void theFactoryMakesEachPageWithItsButtonsAndSize()
    {
        QVERIFY(!PageFactory::make(PageKind::None, nullptr));
        for (const PageInfo& p : PageRegistry::all()) {
            std::unique_ptr<OrvDlg> page(PageFactory::make(p.kind, nullptr));
            QVERIFY2(page, p.name);
            QCOMPARE(page->RecordSize(), p.recordSize);
            QCOMPARE(page->refreshButton() != nullptr, (p.buttons & OrvDlg::RefreshButton) != 0);
            QCOMPARE(page->saveButton() != nullptr, (p.buttons & OrvDlg::SaveButton) != 0);
            QCOMPARE(page->controlButton() != nullptr, (p.buttons & OrvDlg::ControlButton) != 0);
            // What the page's buttons send is what the registry says its Save sends.
            QCOMPARE(page->saveButton() != nullptr, p.save == PageSave::Record);
            QCOMPARE(page->controlButton() != nullptr, p.save == PageSave::DiskCommand);
        }
    }

    // The labels the field tables give (and the console's messages name a setting by) are
    // captions the page shows, in the page's own translation context.
    void theFieldTablesLabelsAreThePagesCaptions()
    {
        QList<std::pair<const char*, QString>> labels; // context, label
        for (const TcpIpFields::Field& f : TcpIpFields::all())
            labels.append({TcpIpFields::LabelContext, QString::fromLatin1(f.label)});
        for (const EncodeFields::Field& f : EncodeFields::all())
            if (f.label)
                labels.append({EncodeFields::LabelContext, QString::fromLatin1(f.label)});
        for (const VersionRecord::Field& f : VersionRecord::Fields)
            labels.append({VersionRecord::LabelContext, QString::fromLatin1(f.label)});
        QVERIFY(labels.size() > 15);
        for (const PageInfo& p : PageRegistry::all()) {
            std::unique_ptr<OrvDlg> page(PageFactory::make(p.kind, nullptr));
            QStringList captions;
            for (const QLabel* l : page->findChildren<QLabel*>())
                captions << l->text();
            for (const auto& [context, label] : labels)
                if (QLatin1String(page->metaObject()->className()) == QLatin1String(context))
                    QVERIFY2(captions.contains(label), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(context), label)));
        }
        // Every table's context is a page's.
        for (const char* context : {TcpIpFields::LabelContext, EncodeFields::LabelContext, VersionRecord::LabelContext}) {
            bool found = false;
            for (const PageInfo& p : PageRegistry::all())
                found = found || QLatin1String(std::unique_ptr<OrvDlg>(PageFactory::make(p.kind, nullptr))->metaObject()->className()) == QLatin1String(context);
            QVERIFY2(found, context);
        }
        // A flat page's labels, in its table's context.
        for (const PageInfo& p : PageRegistry::all()) {
            if (p.fields.isEmpty())
                continue;
            std::unique_ptr<OrvDlg> page(PageFactory::make(p.kind, nullptr));
            QStringList captions;
            for (const QLabel* l : page->findChildren<QLabel*>())
                captions << l->text();
            for (const RecordField& f : p.fields)
                QVERIFY2(captions.contains(QCoreApplication::translate(p.fields.labelContext, f.label)), f.name);
        }
        // A message names a setting by its label without the unit.
        QCOMPARE(EncodeFields::labelWithoutUnit(*EncodeFields::find(EncodeFields::Stream::Local, EncodeFields::Id::BitRate)), QStringLiteral("Bit Rate"));
    }

    void theFuzzBuildReadsEveryPageFromTheTable()
    {
        const QString table = sourceText(QStringLiteral("records/PageRegistry.cpp"));
        QVERIFY(!table.isEmpty());
        // The pattern fuzz/CMakeLists.txt reads the table's lines with.
        QStringList found;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("^ *\\{PageKind::[A-Za-z]+, \"([a-z]+)\","), QRegularExpression::MultilineOption)
                .globalMatch(table);
        while (it.hasNext())
            found << it.next().captured(1);
        QCOMPARE(found, names(PageRegistry::kinds()));
    }

    void theAnsibleCollectionOffersTheRegistrysPages()
    {
        // The pages the modules read and write (the writable ones are those its field types
        // describe, which tst_fielddocs holds to the registry).
        const QString fields = sourceText(QStringLiteral("ansible/plugins/module_utils/fields.py"));
        QCOMPARE(lists(fields, QStringLiteral("^PAGES = \\(([^)]*)\\)")), QList<QStringList>{names(PageRegistry::kinds())});
        QVERIFY(fields.contains(QLatin1String("\nWRITABLE_PAGES = tuple(SCHEMA)\n")));
        const QString utils = sourceText(QStringLiteral("ansible/plugins/module_utils/orvcli.py"));
        QVERIFY(utils.contains(QLatin1String("\nPAGES = fields.PAGES\nWRITABLE_PAGES = fields.WRITABLE_PAGES\n")));
        // The modules' documented choices, in their shared fragment: info reads any page,
        // settings writes the backed-up ones.
        const QString fragment = sourceText(QStringLiteral("ansible/plugins/doc_fragments/pages.py"));
        const struct {
            const char* fragment;
            const char* module;
            QList<PageKind> pages;
        } modules[] = {{"INFO", "info", PageRegistry::kinds()}, {"SETTINGS", "settings", PageRegistry::backedUp()}};
        for (const auto& m : modules) {
            const int start = fragment.indexOf(QStringLiteral("    %1 = r'''").arg(QLatin1String(m.fragment)));
            QVERIFY2(start >= 0, m.fragment);
            const QString part = fragment.mid(start, fragment.indexOf(QLatin1String("\n'''"), start) - start);
            QCOMPARE(lists(part, QStringLiteral("^ *choices: \\[([^\\]]*)\\]")), QList<QStringList>{names(m.pages)});
            const QString text = sourceText(QStringLiteral("ansible/plugins/modules/%1.py").arg(QLatin1String(m.module)));
            QVERIFY2(text.contains(QStringLiteral("  - orvconfig.recorder.pages.%1\n").arg(QLatin1String(m.module))), m.module);
            // No list of its own beside the fragment's.
            QVERIFY2(!text.contains(QLatin1String("choices: [")), m.module);
        }
    }
};

QTEST_MAIN(TestPageRegistry)
#include "tst_pageregistry.moc"
