// Twice the scale (QT_SCALE_FACTOR=2, as on a 200 % desktop): the console's picture has twice
// the pixels, and our own images are drawn from their twice-as-dense twins, pixel for pixel,
// not blown up from the small ones.
#include "pages/CIPLineEdit.h"
#include "pages/TcpIpDlg.h"
#include "pages/PageStyles.h"
#include "records/PageRegistry.h"
#include "support/FocusRingProbe.h"
#include "support/LooksProbe.h"
#include "tree/ItemDelegate.h"
#include "tree/TreeModel.h"
#include "widgets/PushButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTreeView>
#include <QtTest>

namespace {

constexpr qreal Scale = 2;

// EXPECTED drawn over BACKGROUND, as a widget draws an image onto what lies beneath it.
QImage over(const QImage& expected, QColor background)
{
    QImage out(expected.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(background);
    QPainter painter(&out);
    // Pixel for pixel: a twin read from its file says it is twice as dense.
    painter.drawImage(QRect(QPoint(0, 0), expected.size()), expected);
    return out;
}

// The device pixels of RECT (in widget pixels) of an image rendered at twice the scale.
QImage devicePart(const QImage& rendered, const QRect& rect)
{
    return rendered.copy(QRect(rect.topLeft() * Scale, rect.size() * Scale));
}

// The small image blown up to the dense size: what a screen of twice the density shows
// without the twin. The tests below would pass with it if they could not tell.
QImage blownUp(const QString& name)
{
    return QImage(name).scaled(QImage(name).size() * Scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Within rounding of premultiplied colours.
constexpr int Tolerance = 2;

}

class ScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LooksProbe::useHostFont();
        QCOMPARE(qApp->devicePixelRatio(), Scale);
    }

    void consolePictureHasTwiceThePixels()
    {
        const LooksProbe::Console shown = LooksProbe::console();
        QCOMPARE(shown.treeWidth.size(), PageRegistry::Count);
        QCOMPARE(shown.picture.devicePixelRatio(), Scale);
        QCOMPARE(shown.picture.size(), QSize(775, 569) * Scale);
    }

    void imagesComeFromTheirDenseTwins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("exit") << ":/OrvConfig/exit";
        QTest::newRow("settings") << ":/OrvConfig/setting";
    }

    // The icon buttons: the console's and the editor's exit, the day settings.
    void imagesComeFromTheirDenseTwins()
    {
        QFETCH(QString, name);
        PushButton button;
        button.setPicName(name);
        QCOMPARE(button.size(), QImage(name).size());
        const QImage rendered = LooksProbe::render(&button);
        const QImage twin(name + "@2x");
        QVERIFY(LooksProbe::difference(twin, blownUp(name)) > 8 * Tolerance);
        QVERIFY(LooksProbe::difference(rendered, twin) <= Tolerance);
    }

    void styleSheetImagesComeFromTheirDenseTwins_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("unchecked") << false;
        QTest::newRow("checked") << true;
    }

    // The check boxes of every page draw their indicator through the shared style sheet.
    void styleSheetImagesComeFromTheirDenseTwins()
    {
        QFETCH(bool, checked);
        QCheckBox box;
        box.setStyleSheet(QString::fromLatin1(PageStyles::CheckBox));
        box.setChecked(checked);
        box.resize(box.sizeHint());
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        const QString name = checked ? ":/OrvConfig/checkbox_checked" : ":/OrvConfig/checkbox";
        QCOMPARE(indicator.size(), QImage(name).size());
        const QImage rendered = devicePart(LooksProbe::render(&box), indicator);
        QVERIFY(LooksProbe::difference(rendered, QImage(name + "@2x")) <= Tolerance);
    }

    // The dots between the address fields fill their one-pixel gap, as at the usual scale.
    void addressDotsFillTheirGap()
    {
        CIPLineEdit editor;
        editor.resize(editor.sizeHint());
        editor.setAddress(QStringLiteral("192.168.1.64"));
        const QImage rendered = LooksProbe::render(&editor);
        const int fw = (editor.width() - 5) / 4;
        for (int i = 1; i <= 3; ++i) {
            const QRect dot(i * (fw + 1), editor.height() / 2, 1, 1);
            const QImage part = devicePart(rendered, dot);
            for (int y = 0; y < part.height(); ++y)
                for (int x = 0; x < part.width(); ++x)
                    QVERIFY2(qGray(part.pixel(x, y)) < 64, qPrintable(QString("dot %1 at %2,%3").arg(i).arg(x).arg(y)));
        }
    }

    // The focus ring is two device pixels or more at every scale and keeps its 3:1 on both
    // sides at twice the density.
    void theFocusRingReachesThreeToOne()
    {
        QWidget console;
        console.resize(775, 569);
        auto* page = new TcpIpDlg(&console, 3, false);
        page->resize(console.size());
        console.show();
        for (const char* name : {"cardBox", "dhcpBox", "ipEdit"}) {
            auto* control = page->findChild<QWidget*>(name);
            QVERIFY2(control, name);
            const QString problem = FocusRingProbe::problem(control);
            QVERIFY2(problem.isEmpty(), qPrintable(QString("%1: %2").arg(name, problem)));
        }
    }

    // The tree's arrows are files beside the host program; their twins lie beside them.
    void treeArrowsComeFromTheirDenseTwins()
    {
        const QString bottom = QStringLiteral(ORV_SOURCE_DIR "/resources/images/arrowBottom.png");
        const QString top = QStringLiteral(ORV_SOURCE_DIR "/resources/images/arrowTop.png");
        QVERIFY2(QFileInfo::exists(bottom) && QFileInfo::exists(top), qPrintable(bottom));
        TreeModel model;
        model.loadMenu();
        QTreeView tree;
        ItemDelegate delegate(bottom, top);
        tree.setModel(&model);
        delegate.setView(&tree);
        tree.setItemDelegate(&delegate);
        tree.setHeaderHidden(true);
        tree.resize(200, 200);
        tree.expand(model.index(0, 0));
        tree.show();
        LooksProbe::settle();
        tree.doItemsLayout();
        for (int row : {0, 1}) {
            const QModelIndex group = model.index(row, 0);
            const QString name = tree.isExpanded(group) ? bottom : top;
            const QRect arrow = ItemDelegate::arrowRect(tree.visualRect(group));
            const QImage rendered = LooksProbe::render(tree.viewport());
            const QColor beneath = rendered.pixelColor(int((arrow.left() - 2) * Scale), int(arrow.center().y() * Scale));
            const QString twin = name.left(name.size() - 4) + "@2x.png";
            QVERIFY(LooksProbe::difference(devicePart(rendered, arrow), over(QImage(twin), beneath)) <= Tolerance);
        }
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));
    // As the host program does: style sheets draw their images as icons, which take the dense
    // twins only with this set.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    ScaleTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scale.moc"
