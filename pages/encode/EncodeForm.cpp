#include "pages/encode/EncodeForm.h"

#include "pages/PageStyles.h"
#include "pages/encode/BitRateValidator.h"
#include "pages/encode/ChoiceBox.h"
#include "records/EncodeTables.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The encode page's own variant of the combo box sheet: no tabs, no doubled ';'.
const char* const ComboStyle =
    "QComboBox{border-style:solid;border-width:1px;border-color:#dce4eb;border-radius:1px;}"
    "QComboBox::down-arrow{background:transparent;border:none;margin-right:5px;image:url(:/OrvConfig/combox_down);}"
    "QComboBox::down-arrow:hover,pressed{background:transparent;border:none;margin-right:5px;image:url(:/OrvConfig/combox_hover);}"
    "QComboBox::drop-down{background:transparent;border:none;margin-right:5px;border:0px;}";
const char* const EditStyle = "QLineEdit{border:1px solid rgb(180, 180, 180);}";
// Set on the page beside each box's and edit's own sheet: that sheet's border replaces the
// style's frame, and with it the only sign that a box or an edit is disabled (an empty one
// looked like one waiting for a choice).
const char* const DisabledStyle =
    "QLineEdit:disabled,QComboBox:disabled{background-color:rgb(240, 240, 240);color:rgb(150, 150, 150);}";

} // namespace

EncodeForm::EncodeForm(QWidget* page, QBoxLayout* layout)
{
    auto combo = [page](const char* name) {
        auto* box = new QComboBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->setStyleSheet(QString::fromLatin1(ComboStyle));
        return box;
    };
    auto check = [page](const char* name) {
        auto* box = new QCheckBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->setStyleSheet(QString::fromLatin1(PageStyles::CheckBox));
        return box;
    };
    auto edit = [page](const char* name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setStyleSheet(QString::fromLatin1(EditStyle));
        return e;
    };
    page->setStyleSheet(QString::fromLatin1(DisabledStyle));

    // Creation order is the keyboard focus order. Labels start without a parent; the grid
    // reparents them.
    channelLabel = new QLabel(tr("Channel"));
    channelBox = combo("channelBox");
    compressionLabel = new QLabel(tr("Compression"));
    w.compression = combo("compressionBox");
    w.stream = combo("streamBox");
    resolutionLabel = new QLabel(tr("Resolution"));
    w.resolution = combo("resolutionBox");
    w.subResolution = combo("subResolutionBox");
    fpsLabel = new QLabel(tr("Frame Rate(FPS)"));
    w.fps = combo("fpsBox");
    w.subFps = combo("subFpsBox");
    rateControlLabel = new QLabel(tr("Bit Rate Control"));
    w.rateControl = combo("rateControlBox");
    w.subRateControl = combo("subRateControlBox");
    qualityLabel = new QLabel(tr("Quality"));
    w.quality = combo("qualityBox");
    w.subQuality = combo("subQualityBox");
    audioLabel = new QLabel(tr("Audio"));
    // Hidden with the audio boxes, the row keeps its height so the rows below stay put.
    QSizePolicy audioPolicy = audioLabel->sizePolicy();
    audioPolicy.setRetainSizeWhenHidden(true);
    audioLabel->setSizePolicy(audioPolicy);
    w.audio = check("audioBox");
    w.subAudio = check("subAudioBox");
    bitRateLabel = new QLabel(tr("Bit Rate(Kb/S)"));
    w.bitRate = combo("bitRateBox");
    w.subBitRate = combo("subBitRateBox");
    w.custom = edit("customEdit");
    w.subCustom = edit("subCustomEdit");
    customValidator = new BitRateValidator(w.custom);
    w.custom->setValidator(customValidator);
    subCustomValidator = new BitRateValidator(w.subCustom);
    w.subCustom->setValidator(subCustomValidator);
    fpsNote = new StatusLine(page);
    fpsNote->setObjectName(QStringLiteral("frameRateNote"));
    fpsNote->setWordWrap(true);
    fpsNote->hide();

    // The resolution lists change with every channel, and the boxes are empty when first shown:
    // wide enough for the longest name any list can hold, no name is cut and the columns stay put.
    for (QComboBox* box : {w.resolution, w.subResolution}) {
        QStringList names;
        for (int code = 0; code < EncodeTables::ResolutionCodes; ++code)
            for (int standard : {0, 1})
                names << EncodeTables::ResolutionText(code, standard, box == w.subResolution);
        ChoiceBox::FitWidth(box, names);
    }

    layOut(layout);
    setUpKeyboardAccess();

    for (QComboBox* box : {w.rateControl, w.subRateControl}) {
        box->clear();
        box->insertItem(0, tr("CBR"), 0);
        box->insertItem(1, tr("VBR"), 1);
    }
    for (QComboBox* box : {w.quality, w.subQuality}) {
        box->clear();
        for (int i = 0; i < EncodeTables::QualityItems; ++i)
            box->insertItem(i, EncodeTables::QualityText(i), EncodeTables::QualityData(i));
    }
}

void EncodeForm::layOut(QBoxLayout* layout)
{
    auto* grid = new QGridLayout;
    grid->addWidget(channelLabel, 0, 0);
    grid->addWidget(channelBox, 0, 1);
    grid->addWidget(compressionLabel, 1, 0);
    grid->addWidget(w.compression, 1, 1);
    grid->addWidget(w.stream, 1, 2);
    // Rows 2 to 7: a caption, the main stream's widget and the sub stream's, named by it.
    const struct {
        QLabel* label;
        QWidget* main;
        QWidget* sub;
    } rows[] = {
        {resolutionLabel, w.resolution, w.subResolution},
        {fpsLabel, w.fps, w.subFps},
        {rateControlLabel, w.rateControl, w.subRateControl},
        {qualityLabel, w.quality, w.subQuality},
        {audioLabel, w.audio, w.subAudio},
        {bitRateLabel, w.bitRate, w.subBitRate},
    };
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(rows[r].label, r + 2, 0);
        rows[r].main->setAccessibleName(tr("%1, main stream").arg(rows[r].label->text()));
        rows[r].sub->setAccessibleName(tr("%1, sub stream").arg(rows[r].label->text()));
        if (r < 5) {
            grid->addWidget(rows[r].main, r + 2, 1);
            grid->addWidget(rows[r].sub, r + 2, 2);
        }
    }
    auto* mainRate = new QHBoxLayout;
    mainRate->addWidget(w.bitRate);
    mainRate->addWidget(w.custom);
    grid->addLayout(mainRate, 7, 1);
    auto* subRate = new QHBoxLayout;
    subRate->addWidget(w.subBitRate);
    subRate->addWidget(w.subCustom);
    grid->addLayout(subRate, 7, 2);
    // What a new resolution changed in the frame rates, said before anything is saved.
    grid->addWidget(fpsNote, 8, 1, 1, 2);
    // The console is 775 pixels wide: with 100 on the right the longer resolution names would
    // not fit their boxes at common font sizes.
    grid->setContentsMargins(80, 40, 20, 0);
    grid->setSpacing(20);
    layout->addLayout(grid);
}

void EncodeForm::setUpKeyboardAccess()
{
    channelLabel->setBuddy(channelBox);
    compressionLabel->setBuddy(w.compression);
    // A list's own text is its current item; the caption says what it chooses.
    channelBox->setAccessibleName(channelLabel->text());
    w.compression->setAccessibleName(compressionLabel->text());
    w.stream->setAccessibleName(tr("Sub stream"));
    w.custom->setAccessibleName(tr("%1, main stream").arg(tr("Custom bit rate")));
    w.subCustom->setAccessibleName(tr("%1, sub stream").arg(tr("Custom bit rate")));
    // Each stream's list and its custom edit side by side, the main stream's first.
    QWidget::setTabOrder(w.bitRate, w.custom);
    QWidget::setTabOrder(w.custom, w.subBitRate);
    QWidget::setTabOrder(w.subBitRate, w.subCustom);
}
