/*
 * Builds the real console on a scripted device library, shows its pages one at a time and collects
 * widths, cut-off texts and a picture. console does the walk, calling settle after each change so
 * that sizes are final before they are read. render and difference serve image comparisons, and
 * rerunAtScale starts the same test program again because the scale factor is read from the
 * environment when the application starts.
 */
#include "support/LooksProbe.h"

#include "client/DeviceClient.h"
#include "console/OrvConsole.h"
#include "pages/CIPLineEdit.h"
#include "pages/COneIPLineEdit.h"
#include "pages/OrvDlg.h"
#include "support/FakeSdk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStyle>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

// The room a frameless line edit keeps between its edge and its text, each side.
constexpr int FieldTextMargin = 2;
// Air wanted beside the widest number on top of that, each side.
constexpr int FieldAir = 1;
// Ten minutes, in milliseconds.
constexpr int RerunLimitMs = 600000;

QStringList clippedTreeTexts(QTreeView* tree, const QString& page)
{
    QStringList clipped;
    QAbstractItemModel* model = tree->model();
    const QFontMetrics metrics(tree->font());
    const int textMargin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    // Expanding a group fits the tree's column to its contents; a column wider than the tree
    // brings a scroll bar and cuts the texts at the right.
    // (The tree never needs a vertical one.)
    const int room = tree->contentsRect().width();
    if (tree->header()->sectionSize(0) > room)
        clipped << page + QStringLiteral(": column of %1 pixels in a tree of %2").arg(tree->header()->sectionSize(0)).arg(room);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        for (int c = 0; c < model->rowCount(group); ++c) {
            const QModelIndex child = model->index(c, 0, group);
            // The text's right edge is the row's left edge plus margin plus text width. In a room
            // of 150, a child at 40 with a margin of 3 and a text of 110 ends at 153 and is
            // listed.
            if (tree->visualRect(child).left() + textMargin + metrics.horizontalAdvance(child.data().toString()) > room)
                clipped << page + ": " + child.data().toString();
        }
    }
    return clipped;
}

}

void LooksProbe::settle()
{
    // Polishing or laying out one widget can post new requests for others, so the pair is
    // delivered several times. Naming the two event types keeps timers, queued calls and the rest
    // waiting in the queue.
    for (int i = 0; i < 3; ++i)
        for (QEvent::Type type : {QEvent::PolishRequest, QEvent::LayoutRequest})
            QCoreApplication::sendPostedEvents(nullptr, type);
}

int LooksProbe::rerunAtScale(int scale, const QStringList& functions, QString* output)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    environment.insert(QStringLiteral("ORV_LOOKS_RERUN"), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), functions);
    // Under the sanitizers a rerun takes many times as long.
    const bool finished = run.waitForFinished(RerunLimitMs);
    // The output is read before the time limit is judged, so a run that is about to be killed
    // still hands over what it printed so far.
    if (output)
        *output = QString::fromLocal8Bit(run.readAll());
    if (!finished) {
        run.kill();
        run.waitForFinished();
        return -1;
    }
    // A crash has no meaningful exit code, so it is reported as -1, like a timeout.
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
}

bool LooksProbe::isRerun()
{
    return qEnvironmentVariableIsSet("ORV_LOOKS_RERUN");
}

void LooksProbe::useHostFont()
{
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
}

LooksProbe::Console LooksProbe::console()
{
    Console out;
    FakeSdk fake;
    // The fake has to be in place before the console is built. The inner block destroys the
    // console before the client is released and the table taken away, and the fake, declared
    // outside it, outlives all three steps.
    DeviceClient::setSdkApi(fake.api());
    {
        OrvConsole console(const_cast<char*>("127.0.0.1"), 8000, const_cast<char*>("admin"),
                           const_cast<char*>("secret"), nullptr);
        out.title = console.windowTitle();
        console.resize(console.minimumSize());
        console.show();
        console.buildAllPages();
        settle();
        // Grabbed before the groups are expanded and the pages hidden, so the picture shows the
        // console as it first opens.
        out.picture = console.grab().toImage();
        QTreeView* tree = console.tree();
        // As the user opens them: each opening fits the column to its contents.
        for (int row = 0; row < tree->model()->rowCount(); ++row)
            tree->expand(tree->model()->index(row, 0));
        const QList<OrvDlg*> pages = console.findChildren<OrvDlg*>();
        // All pages are hidden first, so that each one is measured while it alone is shown.
        for (OrvDlg* page : pages)
            page->hide();
        for (OrvDlg* page : pages) {
            page->show();
            settle();
            const QString name = QString::fromLatin1(page->metaObject()->className());
            out.treeWidth.insert(name, tree->width());
            out.clippedTree << clippedTreeTexts(tree, name);
            for (CIPLineEdit* editor : page->findChildren<CIPLineEdit*>()) {
                out.editorWidth.insert(editor->objectName(), editor->width());
                for (int k = 0; k < CIPLineEdit::FieldCount; ++k) {
                    // The fields are laid out when the editor paints.
                    editor->grab();
                    const COneIPLineEdit* field = editor->field(k);
                    const int text = field->fontMetrics().horizontalAdvance(QStringLiteral("255"));
                    // Margin and air come to 3 pixels a side, so a "255" that is 21 pixels wide
                    // needs a field of at least 27. The first field that is too narrow lists the
                    // editor once and ends its check.
                    if (field->width() < text + 2 * (FieldTextMargin + FieldAir)) {
                        out.crampedEditors << editor->objectName();
                        break;
                    }
                }
            }
            if (auto* notice = page->findChild<QLabel*>(QStringLiteral("notice")))
                out.noticeLines = notice->height() / notice->fontMetrics().lineSpacing();
            page->hide();
        }
    }
    DeviceClient::Release();
    DeviceClient::setSdkApi(nullptr);
    return out;
}

QImage LooksProbe::render(QWidget* widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // A widget of 100 by 20 at ratio 2 gets an image of 200 by 40. Setting the ratio before
    // painting lets the widget draw in its own coordinates and still fill the image.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so unpainted parts stay transparent.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int LooksProbe::difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    // Both images are brought to one format so that the four bytes of a pixel mean the same in
    // each. 0x80402010 against 0x80442010 differs by 4 in one channel, and the result is the
    // largest such gap anywhere.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    return worst;
}
