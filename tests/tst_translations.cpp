// The compiled-in translations: the host's choice of language, the tree menu surviving every
// translation, and translated captions that fit where the console, its pages and the period
// editor put them.
#include "client/DeviceClient.h"
#include "console/OrvConsole.h"
#include "console/SavedDifferences.h"
#include "host/HostLanguage.h"
#include "pages/OrvDlg.h"
#include "pages/TcpIpDlg.h"
#include "pages/VersionDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "records/EncodeRecord.h"
#include "records/PageRegistry.h"
#include "records/RecordBytes.h"
#include "records/TcpIpRecord.h"
#include "support/FakeSdk.h"
#include "support/LooksProbe.h"
#include "tree/ItemDelegate.h"
#include "tree/TreeModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// A push button's border and a hair of air on each side of its caption.
constexpr int ButtonTextMargin = 4;

// Polishes and lays out what was shown, and delivers nothing else: no timer and no queued
// call of the console runs, so no login outcome can open a message box meanwhile.
void settle()
{
    for (int i = 0; i < 3; ++i)
        for (QEvent::Type type : {QEvent::PolishRequest, QEvent::LayoutRequest})
            QCoreApplication::sendPostedEvents(nullptr, type);
}

void removeTranslators()
{
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

QString console(const char* text)
{
    return QCoreApplication::translate("OrvConsole", text);
}

}

namespace {

// Tree texts that run under their group's arrow or past the tree's right edge.
QStringList clippedTreeTexts(QTreeView* tree)
{
    QStringList clipped;
    QAbstractItemModel* model = tree->model();
    const QFontMetrics metrics(tree->font());
    const int textMargin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        const QRect rect = tree->visualRect(group);
        if (rect.left() + textMargin + metrics.horizontalAdvance(group.data().toString()) >= ItemDelegate::arrowRect(rect).left())
            clipped << group.data().toString();
        for (int c = 0; c < model->rowCount(group); ++c) {
            const QModelIndex child = model->index(c, 0, group);
            if (tree->visualRect(child).left() + textMargin + metrics.horizontalAdvance(child.data().toString())
                > tree->viewport()->width())
                clipped << child.data().toString();
        }
    }
    return clipped;
}

// Captions of a shown page that do not fit their labels, buttons and lists.
QStringList clippedTexts(QWidget* page)
{
    QStringList clipped;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap())
            continue;
        if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            clipped << label->text();
    }
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        int room = button->width() - 2 * ButtonTextMargin;
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const auto contents = qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxContents
                                                                   : QStyle::SE_RadioButtonContents;
            room = button->style()->subElementRect(contents, &option, button).width();
        }
        if (button->fontMetrics().horizontalAdvance(button->text()) > room)
            clipped << button->text();
    }
    for (QHeaderView* header : page->findChildren<QHeaderView*>()) {
        if (!header->isVisible())
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            const QString text = header->model()->headerData(section, header->orientation()).toString();
            if (header->fontMetrics().horizontalAdvance(text) + 2 * margin > header->sectionSize(section))
                clipped << text;
        }
    }
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (!box->isVisible())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        const int room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
        for (int i = 0; i < box->count(); ++i)
            if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > room)
                clipped << box->itemText(i);
    }
    return clipped;
}

} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The text size of the host program, which the console's layout is drawn for.
        QFont font = QApplication::font();
        font.setPointSize(9);
        QApplication::setFont(font);
    }

    void cleanup() { removeTranslators(); }

    void bothTranslationsAreCompiledIn()
    {
        QCOMPARE(HostLanguage::available(), (QStringList{"de", "zh_CN"}));
    }

    void hostChoosesTheLanguage_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("noted");
        QTest::newRow("German") << "de" << "Fernkonfiguration" << false;
        QTest::newRow("German, Austria") << "de_AT" << "Fernkonfiguration" << false;
        QTest::newRow("Chinese, simplified") << "zh_CN" << QString::fromUtf8("远程配置") << false;
        QTest::newRow("English needs none") << "en_GB" << "Remote Config" << false;
        QTest::newRow("C locale") << "C" << "Remote Config" << false;
        QTest::newRow("French has none") << "fr" << "Remote Config" << true;
        QTest::newRow("unknown name") << "xx" << "Remote Config" << true;
        QTest::newRow("not a name") << "../../etc/passwd" << "Remote Config" << true;
        QTest::newRow("traditional Chinese is not simplified") << "zh_TW" << "Remote Config" << true;
    }

    void hostChoosesTheLanguage()
    {
        QFETCH(QString, requested);
        QFETCH(QString, title);
        QFETCH(bool, noted);
        const QString note = HostLanguage::install(requested);
        QCOMPARE(console("Remote Config"), title);
        QCOMPARE(!note.isEmpty(), noted);
        if (noted) {
            QVERIFY(!note.contains('\n'));
            QVERIFY(note.contains("English"));
        }
    }

    // A setting the recorder stored otherwise is named by the page's caption in the language,
    // without the caption's unit: the words its translators gave the message's name before.
    void storedOtherwiseNamesTheSettingInTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "en" << "Bit Rate";
        QTest::newRow("German") << "de" << "Bitrate";
        QTest::newRow("Chinese") << "zh_CN" << QString::fromUtf8("码率");
    }

    void storedOtherwiseNamesTheSettingInTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        HostLanguage::install(language);
        EncodeRecord sent;
        sent.setChannelCount(1);
        sent.setLocalChannelCount(1);
        sent.setBitRate(0, EncodeRecord::streamOf(true), 2048);
        EncodeRecord stored = sent;
        stored.setBitRate(0, EncodeRecord::streamOf(true), 1536);
        const auto bytes = [](const EncodeRecord& r) { return QByteArray(reinterpret_cast<const char*>(r.data()), EncodeRecord::Size); };
        const QStringList lines = SavedDifferences::describe(PageKind::Encode, bytes(sent), bytes(sent), bytes(stored));
        QCOMPARE(lines, QStringList{console("The recorder stored %1 %2 instead of %3 (channel %4, %5)")
                                        .arg(name).arg(1536).arg(2048).arg(1).arg(console("main stream"))});
        if (language == QLatin1String("en"))
            QCOMPARE(lines.first(), QStringLiteral("The recorder stored Bit Rate 1536 instead of 2048 (channel 1, main stream)"));
    }

    void treeMenuSurvivesEveryTranslation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        for (const QString& l : HostLanguage::available())
            QTest::newRow(qPrintable(l)) << l;
    }

    // A "<" or "&" in a translated menu text would leave the tree empty.
    void treeMenuSurvivesEveryTranslation()
    {
        QFETCH(QString, language);
        QVERIFY(HostLanguage::install(language).isEmpty());
        TreeModel model;
        model.loadMenu();
        QCOMPARE(model.rowCount(), PageRegistry::Count);
        const int storageGroup = PageRegistry::find(PageKind::Storage)->groupId;
        QModelIndex storage;
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.rowCount(model.index(row, 0)), 1);
            if (model.index(row, 0).data(Qt::UserRole).toInt() == storageGroup)
                storage = model.index(row, 0);
        }
        QVERIFY(storage.isValid());
        if (language != "en")
            QVERIFY(storage.data().toString() != "Storage Config");
    }

    void consoleShowsEveryTextWhole_data() { treeMenuSurvivesEveryTranslation_data(); }

    // The console at its smallest size: no tree text runs under its group's arrow or out of
    // the tree, and every page's captions fit their labels, buttons and lists.
    void consoleShowsEveryTextWhole()
    {
        QFETCH(QString, language);
        QVERIFY(HostLanguage::install(language).isEmpty());
        FakeSdk fake;
        DeviceClient::setSdkApi(fake.api());
        QStringList clipped;
        {
            // The login the worker starts at once fails on the unscripted fake; its outcome is
            // never delivered here, and the console is gone before anything could report it.
            OrvConsole console(const_cast<char*>("127.0.0.1"), 8000, const_cast<char*>("admin"),
                               const_cast<char*>("secret"), nullptr);
            console.resize(console.minimumSize());
            console.show();
            auto* tree = console.findChild<QTreeView*>();
            QVERIFY(tree);
            tree->expandAll();
            settle();
            clipped << clippedTreeTexts(tree);
            console.buildAllPages();
            const QList<OrvDlg*> pages = console.findChildren<OrvDlg*>();
            QCOMPARE(pages.size(), PageRegistry::Count);
            for (OrvDlg* page : pages)
                page->hide();
            for (OrvDlg* page : pages) {
                QByteArray record(TcpIpRecord::Size, '\0');
                RecordBytes::setI32(record.data(), record.size(), TcpIpRecord::CardCount, 2);
                if (auto* tcpIp = qobject_cast<TcpIpDlg*>(page))
                    tcpIp->SetConfig(record.data(), record.size());
                page->show();
                settle();
                clipped << clippedTexts(page);
                page->hide();
            }
        }
        DeviceClient::Release();
        DeviceClient::setSdkApi(nullptr);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(" | ")));
    }

    void periodEditorShowsEveryTextWhole_data() { treeMenuSurvivesEveryTranslation_data(); }

    void periodEditorShowsEveryTextWhole()
    {
        QFETCH(QString, language);
        QVERIFY(HostLanguage::install(language).isEmpty());
        TimerSetDlg editor(nullptr);
        editor.show();
        settle();
        const QStringList clipped = clippedTexts(&editor);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(" | ")));
    }

    void everyButtonCaptionFits_data() { treeMenuSurvivesEveryTranslation_data(); }

    // The page buttons have a fixed size; the longest caption set must fit it.
    void everyButtonCaptionFits()
    {
        QFETCH(QString, language);
        QVERIFY(HostLanguage::install(language).isEmpty());
        VersionDlg page(nullptr, 7, false);
        page.resize(560, 500);
        page.show();
        QCoreApplication::processEvents();
        const QStringList clipped = clippedTexts(&page);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(" | ")));
    }

    // The same measure at twice the scale (QT_SCALE_FACTOR=2, as on a 200 % desktop), where
    // every text is drawn from a font twice as large and rounds differently.
    void everyTextWholeAtTwiceTheScale()
    {
        if (LooksProbe::isRerun())
            QSKIP("this is the run at twice the scale");
        QString output;
        const int code = LooksProbe::rerunAtScale(
            2, {"consoleShowsEveryTextWhole", "periodEditorShowsEveryTextWhole", "everyButtonCaptionFits"}, &output);
        QVERIFY2(code == 0, qPrintable(output));
        QVERIFY2(output.contains("Totals: ") && output.contains(" 0 failed"), qPrintable(output));
    }
};

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
