// How the console looks in every language: the window's title, a tree that keeps its width
// from page to page, address editors as wide as in English, the version notice on one line,
// the period editor's step arrows, the encode page's greyed columns explained, and images
// for screens of twice the density.
#include "host/HostLanguage.h"
#include "pages/encode/EncodeDlg.h"
#include "pages/recordplan/RecordPlanDlg.h"
#include "pages/recordplan/TimerSetDlg.h"
#include "records/EncodeRecord.h"
#include "records/PageRegistry.h"
#include "support/LooksProbe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QStyleOptionSpinBox>
#include <QTimeEdit>
#include <QTranslator>
#include <QtTest>

namespace {

void removeTranslators()
{
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

// Two local channels (the first with audio), a camera whose main stream is locked and one the
// recorder offers nothing for.
EncodeRecord mixedRecord(uint32_t streamFlags)
{
    EncodeRecord rec;
    rec.setChannelCount(4);
    rec.setLocalChannelCount(2);
    rec.setAudioCount(1);
    rec.setStreamFlags(streamFlags);
    rec.setNetworkFlag(1);
    rec.setNetworkChannelCount(2);
    rec.setNetAbilityWord(0, 0x10010);
    rec.setNetLocked(true, 0, 1);
    return rec;
}

const char* const MainColumn[] = {"compressionBox", "resolutionBox", "fpsBox", "rateControlBox", "qualityBox", "bitRateBox"};
const char* const SubColumn[] = {"streamBox", "subResolutionBox", "subFpsBox", "subRateControlBox", "subQualityBox",
                                 "subBitRateBox"};


struct EncodeShown {
    QStringList mainTips, subTips; // the tooltips of the two columns' boxes
    bool greyed = true;            // every box with a tooltip is disabled
    bool audioBoxShown = false;
    bool audioLabelShown = false;
};

// The encode page showing CHANNEL of REC, reached through the first channel as a user would.
EncodeShown showEncodeChannel(EncodeRecord rec, int channel)
{
    EncodeShown out;
    EncodeDlg page(nullptr);
    page.show();
    page.SetConfig(rec.data(), rec.size());
    auto* channels = page.findChild<QComboBox*>(QStringLiteral("channelBox"));
    if (!QTest::qWaitFor([&] { return page.currentChannel() == 0; }, 60000))
        return out;
    channels->setCurrentIndex(channel);
    if (!QTest::qWaitFor([&] { return page.currentChannel() == channel; }, 60000))
        return out;
    bool anyTip = false;
    for (auto* column : {&MainColumn, &SubColumn}) {
        for (const char* name : *column) {
            const QWidget* box = page.findChild<QWidget*>(QString::fromLatin1(name));
            (column == &MainColumn ? out.mainTips : out.subTips) << box->toolTip();
            if (!box->toolTip().isEmpty()) {
                anyTip = true;
                out.greyed = out.greyed && !box->isEnabled();
            }
        }
    }
    out.greyed = out.greyed && anyTip;
    out.audioBoxShown = page.findChild<QCheckBox*>(QStringLiteral("audioBox"))->isVisible()
                        || page.findChild<QCheckBox*>(QStringLiteral("subAudioBox"))->isVisible();
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->text() == QCoreApplication::translate("EncodeDlg", "Audio"))
            out.audioLabelShown = label->isVisible();
    return out;
}

}

class LooksTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LooksProbe::useHostFont();
        m_english = LooksProbe::console();
    }

    void cleanup() { removeTranslators(); }

    void consoleLayoutMatchesEnglish_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << "en" << "Remote Config";
        QTest::newRow("German") << "de" << "Fernkonfiguration";
        QTest::newRow("Chinese") << "zh_CN" << QString::fromUtf8("远程配置");
    }

    // The title names the window in the task bar; the tree keeps one width on every page and
    // shows its texts whole; the address editors are as wide as in English and "255" fits
    // each field with air; the version notice takes one line.
    void consoleLayoutMatchesEnglish()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QVERIFY(HostLanguage::install(language).isEmpty());
        const LooksProbe::Console shown = LooksProbe::console();
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.treeWidth.size(), PageRegistry::Count);
        const QList<int> widths = shown.treeWidth.values();
        QVERIFY2(std::all_of(widths.begin(), widths.end(), [&](int w) { return w == widths.first(); }),
                 qPrintable(QString("tree widths by page: %1").arg(QStringList(
                     [&] { QStringList l; for (auto it = shown.treeWidth.begin(); it != shown.treeWidth.end(); ++it)
                               l << it.key() + " " + QString::number(it.value()); return l; }()).join(", "))));
        QCOMPARE(shown.treeWidth.first(), m_english.treeWidth.first());
        QVERIFY2(shown.clippedTree.isEmpty(), qPrintable(shown.clippedTree.join(" | ")));
        QCOMPARE(shown.editorWidth.size(), 5);
        QCOMPARE(shown.editorWidth, m_english.editorWidth);
        QVERIFY2(shown.crampedEditors.isEmpty(), qPrintable(shown.crampedEditors.join(", ")));
        QCOMPARE(shown.noticeLines, 1);
    }

    void periodEditorShowsStepArrows()
    {
        // Opened from its page as a user opens it, so the page's sheets cascade as in use.
        RecordPlanDlg page(nullptr);
        page.show();
        LooksProbe::settle();
        auto* editor = page.findChild<TimerSetDlg*>();
        QVERIFY(editor);
        editor->show();
        LooksProbe::settle();
        auto* edit = editor->findChild<QTimeEdit*>(QStringLiteral("start1"));
        QVERIFY(edit);
        const QImage image = edit->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        QStyleOptionSpinBox option;
        option.initFrom(edit);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        option.buttonSymbols = edit->buttonSymbols();
        for (auto control : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect button = edit->style()->subControlRect(QStyle::CC_SpinBox, &option, control, edit);
            QVERIFY(!button.isEmpty());
            // The arrow is drawn in the images' grey; without it the button is blank. Our arrow sits
            // inside the button, a triangle whose rows differ in width; the style's own frame and
            // bars (the sheet lost) run to the button's edges instead.
            int arrowPixels = 0;
            bool touchesEdge = false;
            QSet<int> rowWidths;
            const int left = int(button.left() * ratio), right = int((button.right() + 1) * ratio) - 1;
            for (int y = int(button.top() * ratio); y < int((button.bottom() + 1) * ratio); ++y) {
                int row = 0;
                for (int x = left; x <= right; ++x) {
                    if (qGray(image.pixel(x, y)) >= 170)
                        continue;
                    ++row;
                    touchesEdge = touchesEdge || x == left || x == right;
                }
                arrowPixels += row;
                if (row > 0)
                    rowWidths.insert(row);
            }
            QVERIFY2(arrowPixels >= 4, qPrintable(QString("%1 dark pixels in button %2").arg(arrowPixels).arg(int(control))));
            QVERIFY2(!touchesEdge && rowWidths.size() >= 2,
                     qPrintable(QString("button %1 draws no arrow of ours").arg(int(control))));
        }
    }

    void greyedEncodeColumnsSayWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<uint32_t>("streamFlags");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("mainGreyed");
        QTest::addColumn<bool>("subGreyed");
        QTest::addColumn<bool>("audioShown");
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("zh_CN")}) {
            auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(language + ", " + name)) << language; };
            row("local channel with audio") << 2u << 0 << false << false << true;
            row("local channel without audio") << 2u << 1 << false << false << false;
            row("recorder without sub stream") << 0u << 0 << false << true << true;
            row("camera with a locked main stream") << 2u << 2 << true << false << false;
            row("camera without settings") << 2u << 3 << true << true << false;
        }
    }

    void greyedEncodeColumnsSayWhy()
    {
        QFETCH(QString, language);
        QFETCH(uint32_t, streamFlags);
        QFETCH(int, channel);
        QFETCH(bool, mainGreyed);
        QFETCH(bool, subGreyed);
        QFETCH(bool, audioShown);
        const EncodeShown english = showEncodeChannel(mixedRecord(streamFlags), channel);
        QVERIFY(HostLanguage::install(language).isEmpty());
        const EncodeShown shown = showEncodeChannel(mixedRecord(streamFlags), channel);
        for (const QString& reason : shown.mainTips)
            QCOMPARE(!reason.isEmpty(), mainGreyed);
        for (const QString& reason : shown.subTips)
            QCOMPARE(!reason.isEmpty(), subGreyed);
        QCOMPARE(shown.greyed, mainGreyed || subGreyed);
        // Every reason is translated: none is left in English in another language.
        if (language != "en") {
            for (int i = 0; i < shown.mainTips.size(); ++i)
                QVERIFY(shown.mainTips.at(i).isEmpty() || shown.mainTips.at(i) != english.mainTips.at(i));
            for (int i = 0; i < shown.subTips.size(); ++i)
                QVERIFY(shown.subTips.at(i).isEmpty() || shown.subTips.at(i) != english.subTips.at(i));
        }
        QCOMPARE(shown.audioBoxShown, audioShown);
        QCOMPARE(shown.audioLabelShown, audioShown);
    }

    void hostNamesMissingGlyphs_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("noted");
        QTest::newRow("English") << "en" << false;
        QTest::newRow("German") << "de" << false;
        QTest::newRow("Chinese") << "zh_CN" << true;
    }

    // With a font that has no Chinese and none to fall back on, Chinese texts would show as
    // boxes: the host says so, naming the language, and says nothing for the others.
    void hostNamesMissingGlyphs()
    {
        QFETCH(QString, language);
        QFETCH(bool, noted);
        QString latinOnly;
        const QFontDatabase fonts;
        for (const QString& family : fonts.families()) {
            const QList<QFontDatabase::WritingSystem> systems = fonts.writingSystems(family);
            if (systems.contains(QFontDatabase::Latin) && !systems.contains(QFontDatabase::SimplifiedChinese)) {
                latinOnly = family;
                break;
            }
        }
        if (latinOnly.isEmpty())
            QSKIP("every font installed here has Chinese");
        QVERIFY(HostLanguage::install(language).isEmpty());
        const QFont original = QGuiApplication::font();
        QFont font(latinOnly, 9);
        font.setStyleStrategy(QFont::NoFontMerging);
        QGuiApplication::setFont(font);
        const QString note = HostLanguage::glyphNote(language);
        QGuiApplication::setFont(original);
        QCOMPARE(!note.isEmpty(), noted);
        if (noted) {
            QVERIFY(!note.contains('\n'));
            QVERIFY(note.contains(language));
        }
        QCOMPARE(HostLanguage::missingGlyphs(QString::fromUtf8("Größe 255 远程"), font), QString::fromUtf8("远程"));
        // With its fallbacks the application's own font draws what this machine has fonts for.
        QVERIFY(HostLanguage::glyphNote(language).isEmpty()
                || fonts.families(QFontDatabase::SimplifiedChinese).isEmpty());
    }

    // The same layout at twice the scale, as on a 200 % desktop.
    void sameLooksAtTwiceTheScale()
    {
        if (LooksProbe::isRerun())
            QSKIP("this is the run at twice the scale");
        QString output;
        const int code = LooksProbe::rerunAtScale(2, {"consoleLayoutMatchesEnglish", "periodEditorShowsStepArrows",
                                                      "greyedEncodeColumnsSayWhy"}, &output);
        QVERIFY2(code == 0, qPrintable(output));
        QVERIFY2(output.contains("Totals: ") && output.contains(" 0 failed"), qPrintable(output));
    }

    // Each image we draw comes with a twin of twice the size beside it, for dense screens.
    void everyImageHasATwiceAsDenseTwin()
    {
        QStringList images;
        for (const char* root : {":/OrvConfig", ":/deviceTree/Resources/deviceTree"}) {
            QDirIterator it(QString::fromLatin1(root), QDir::Files);
            while (it.hasNext())
                images << it.next();
        }
        const QString sources = QStringLiteral(ORV_SOURCE_DIR "/resources/images");
        QVERIFY2(QFileInfo::exists(sources + "/arrowBottom.png"), qPrintable(sources));
        images << sources + "/arrowBottom.png" << sources + "/arrowTop.png";
        int checked = 0;
        for (const QString& path : images) {
            if (path.contains("@2x") || path.endsWith("/loop"))
                continue;
            const QImage image(path);
            if (image.isNull())
                continue; // not a picture (the translations)
            const QString dot = path.section('/', -1).contains('.') ? "." + path.section('.', -1) : QString();
            const QString twin = path.left(path.size() - dot.size()) + "@2x" + dot;
            const QImage dense(twin);
            QVERIFY2(!dense.isNull(), qPrintable(twin));
            QCOMPARE(dense.size(), image.size() * 2);
            ++checked;
        }
        QVERIFY(checked >= 18);
    }

private:
    LooksProbe::Console m_english;
};

QTEST_MAIN(LooksTest)
#include "tst_looks.moc"
