#include "pages/encode/EncodeDlg.h"

#include "pages/PageStyles.h"
#include "pages/encode/BitRateValidator.h"
#include "pages/encode/ChoiceBox.h"
#include "records/BitRate.h"
#include "records/ChoiceList.h"
#include "records/EncodeCapability.h"
#include "records/EncodeTables.h"
#include "widgets/KvMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLoggingCategory>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>

namespace L = EncodeLayout;

namespace {
// A host silences these lines with QT_LOGGING_RULES="orvconfig.encode.debug=false".
Q_LOGGING_CATEGORY(lcEncode, "orvconfig.encode")


// The encode page's own variant of the combo box sheet: no tabs, no doubled ';'.
const char* const ComboStyle =
    "QComboBox{border-style:solid;border-width:1px;border-color:#dce4eb;border-radius:1px;}"
    "QComboBox::down-arrow{background:transparent;border:none;margin-right:5px;image:url(:/OrvConfig/combox_down);}"
    "QComboBox::down-arrow:hover,pressed{background:transparent;border:none;margin-right:5px;image:url(:/OrvConfig/combox_hover);}"
    "QComboBox::drop-down{background:transparent;border:none;margin-right:5px;border:0px;}";
const char* const EditStyle = "QLineEdit{border:1px solid rgb(180, 180, 180);}";
// Set on the page beside each edit's own sheet: that sheet's border replaces the style's frame,
// and with it the only sign that an edit is disabled.
const char* const DisabledEditStyle = "QLineEdit:disabled{background-color:rgb(240, 240, 240);color:rgb(150, 150, 150);}";

constexpr int Main = EncodeRecord::MainStream;
constexpr int Sub = 0;   // the page shows and saves sub-stream entry 0 only
// Every channel that can have a settings block: 32 local ones and 32 network cameras. A larger
// count from the recorder would only add entries with nothing behind them.
constexpr int MaxChannels = L::MaxLocalChannels + L::MaxNetChannels;

} // namespace

EncodeDlg::EncodeDlg(QWidget* parent, int buttons, bool movable)
    : OrvDlg(parent, buttons, movable)
{
    auto combo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setStyleSheet(QString::fromLatin1(ComboStyle));
        return box;
    };
    auto check = [this](const char* name) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setStyleSheet(QString::fromLatin1(PageStyles::CheckBox));
        return box;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setStyleSheet(QString::fromLatin1(EditStyle));
        return e;
    };
    setStyleSheet(QString::fromLatin1(DisabledEditStyle));

    // Creation order is the keyboard focus order. Labels start without a parent; the grid
    // reparents them.
    m_channelLabel = new QLabel(tr("Channel"));
    m_channelBox = combo("channelBox");
    m_compressionLabel = new QLabel(tr("Compression"));
    m_compressionBox = combo("compressionBox");
    m_streamBox = combo("streamBox");
    m_resolutionLabel = new QLabel(tr("Resolution"));
    m_resolutionBox = combo("resolutionBox");
    m_subResolutionBox = combo("subResolutionBox");
    m_fpsLabel = new QLabel(tr("Frame Rate(FPS)"));
    m_fpsBox = combo("fpsBox");
    m_subFpsBox = combo("subFpsBox");
    m_rateControlLabel = new QLabel(tr("Bit Rate Control"));
    m_rateControlBox = combo("rateControlBox");
    m_subRateControlBox = combo("subRateControlBox");
    m_qualityLabel = new QLabel(tr("Quality"));
    m_qualityBox = combo("qualityBox");
    m_subQualityBox = combo("subQualityBox");
    m_audioLabel = new QLabel(tr("Audio"));
    // Hidden with the audio boxes, the row keeps its height so the rows below stay put.
    QSizePolicy audioPolicy = m_audioLabel->sizePolicy();
    audioPolicy.setRetainSizeWhenHidden(true);
    m_audioLabel->setSizePolicy(audioPolicy);
    m_audioBox = check("audioBox");
    m_subAudioBox = check("subAudioBox");
    m_bitRateLabel = new QLabel(tr("Bit Rate(Kb/S)"));
    m_bitRateBox = combo("bitRateBox");
    m_subBitRateBox = combo("subBitRateBox");
    m_customEdit = edit("customEdit");
    m_subCustomEdit = edit("subCustomEdit");
    m_customValidator = new BitRateValidator(m_customEdit);
    m_customEdit->setValidator(m_customValidator);
    m_subCustomValidator = new BitRateValidator(m_subCustomEdit);
    m_subCustomEdit->setValidator(m_subCustomValidator);

    // The resolution lists change with every channel, and the boxes are empty when first shown:
    // wide enough for the longest name any list can hold, no name is cut and the columns stay put.
    for (QComboBox* box : {m_resolutionBox, m_subResolutionBox}) {
        const QFontMetrics metrics = box->fontMetrics();
        int longest = 0;
        for (int code = 0; code < EncodeTables::ResolutionCodes; ++code)
            for (int standard : {0, 1})
                longest = std::max(longest, metrics.horizontalAdvance(
                                                EncodeTables::ResolutionText(code, standard, box == m_subResolutionBox)));
        box->ensurePolished();
        QStyleOptionComboBox option;
        option.initFrom(box);
        constexpr int Probe = 200;
        option.rect = QRect(0, 0, Probe, box->sizeHint().height());
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        box->setMinimumWidth(longest + (Probe - field.width()) + metrics.horizontalAdvance(QLatin1Char(' ')));
    }

    auto* grid = new QGridLayout;
    grid->addWidget(m_channelLabel, 0, 0);
    grid->addWidget(m_channelBox, 0, 1);
    grid->addWidget(m_compressionLabel, 1, 0);
    grid->addWidget(m_compressionBox, 1, 1);
    grid->addWidget(m_streamBox, 1, 2);
    grid->addWidget(m_resolutionLabel, 2, 0);
    grid->addWidget(m_resolutionBox, 2, 1);
    grid->addWidget(m_subResolutionBox, 2, 2);
    grid->addWidget(m_fpsLabel, 3, 0);
    grid->addWidget(m_fpsBox, 3, 1);
    grid->addWidget(m_subFpsBox, 3, 2);
    grid->addWidget(m_rateControlLabel, 4, 0);
    grid->addWidget(m_rateControlBox, 4, 1);
    grid->addWidget(m_subRateControlBox, 4, 2);
    grid->addWidget(m_qualityLabel, 5, 0);
    grid->addWidget(m_qualityBox, 5, 1);
    grid->addWidget(m_subQualityBox, 5, 2);
    grid->addWidget(m_audioLabel, 6, 0);
    grid->addWidget(m_audioBox, 6, 1);
    grid->addWidget(m_subAudioBox, 6, 2);
    grid->addWidget(m_bitRateLabel, 7, 0);
    auto* mainRate = new QHBoxLayout;
    mainRate->addWidget(m_bitRateBox);
    mainRate->addWidget(m_customEdit);
    grid->addLayout(mainRate, 7, 1);
    auto* subRate = new QHBoxLayout;
    subRate->addWidget(m_subBitRateBox);
    subRate->addWidget(m_subCustomEdit);
    grid->addLayout(subRate, 7, 2);
    // The console is 775 pixels wide: with 100 on the right the longer resolution names would
    // not fit their boxes at common font sizes.
    grid->setContentsMargins(80, 40, 20, 0);
    grid->setSpacing(20);
    contentLayout()->addLayout(grid);
    setUpKeyboardAccess();

    for (QComboBox* box : {m_rateControlBox, m_subRateControlBox}) {
        box->clear();
        box->insertItem(0, tr("CBR"), 0);
        box->insertItem(1, tr("VBR"), 1);
    }
    for (QComboBox* box : {m_qualityBox, m_subQualityBox}) {
        box->clear();
        for (int i = 0; i < EncodeTables::QualityItems; ++i)
            box->insertItem(i, EncodeTables::QualityText(i), EncodeTables::QualityData(i));
    }

    EncodeNetChannel::Widgets net;
    net.stream = m_streamBox;
    net.compression = m_compressionBox;
    net.resolution = m_resolutionBox;
    net.subResolution = m_subResolutionBox;
    net.fps = m_fpsBox;
    net.subFps = m_subFpsBox;
    net.rateControl = m_rateControlBox;
    net.subRateControl = m_subRateControlBox;
    net.quality = m_qualityBox;
    net.subQuality = m_subQualityBox;
    net.audio = m_audioBox;
    net.subAudio = m_subAudioBox;
    net.bitRate = m_bitRateBox;
    net.subBitRate = m_subBitRateBox;
    net.custom = m_customEdit;
    net.subCustom = m_subCustomEdit;
    m_net = std::make_unique<EncodeNetChannel>(m_record, net, m_netLimits);

    // Queued: a slot never runs inside the operation that changed its box.
    const struct {
        QComboBox* box;
        const char* slot;
    } queued[] = {
        {m_channelBox, SLOT(comboxChannelChanged(int))},
        {m_resolutionBox, SLOT(comboxResolutionChanged(int))},
        {m_subResolutionBox, SLOT(comboxSubResolutionChanged(int))},
        {m_rateControlBox, SLOT(comboxBitRateControlChanged(int))},
        {m_subRateControlBox, SLOT(comboxSubBitRateControlChanged(int))},
        {m_fpsBox, SLOT(comboxFpsChanged(int))},
        {m_subFpsBox, SLOT(comboxSubFpsChanged(int))},
        {m_bitRateBox, SLOT(comboxBitRateChanged(int))},
        {m_subBitRateBox, SLOT(comboxSubBitRateChanged(int))},
    };
    for (const auto& c : queued)
        connect(c.box, SIGNAL(currentIndexChanged(int)), this, c.slot, Qt::QueuedConnection);
    connect(this, SIGNAL(showInfo(int)), this, SLOT(ShowEncode(int)));
}

void EncodeDlg::setUpKeyboardAccess()
{
    m_channelLabel->setBuddy(m_channelBox);
    m_compressionLabel->setBuddy(m_compressionBox);
    // A list's own text is its current item; the caption says what it chooses.
    m_channelBox->setAccessibleName(m_channelLabel->text());
    m_compressionBox->setAccessibleName(m_compressionLabel->text());
    m_streamBox->setAccessibleName(tr("Sub stream"));
    const struct {
        QLabel* label;
        QWidget* main;
        QWidget* sub;
    } pairs[] = {
        {m_resolutionLabel, m_resolutionBox, m_subResolutionBox},
        {m_fpsLabel, m_fpsBox, m_subFpsBox},
        {m_rateControlLabel, m_rateControlBox, m_subRateControlBox},
        {m_qualityLabel, m_qualityBox, m_subQualityBox},
        {m_audioLabel, m_audioBox, m_subAudioBox},
        {m_bitRateLabel, m_bitRateBox, m_subBitRateBox},
    };
    for (const auto& p : pairs) {
        p.main->setAccessibleName(tr("%1, main stream").arg(p.label->text()));
        p.sub->setAccessibleName(tr("%1, sub stream").arg(p.label->text()));
    }
    m_customEdit->setAccessibleName(tr("%1, main stream").arg(tr("Custom bit rate")));
    m_subCustomEdit->setAccessibleName(tr("%1, sub stream").arg(tr("Custom bit rate")));
    for (QComboBox* box : {m_bitRateBox, m_subBitRateBox}) {
        box->installEventFilter(this);
        const bool main = box == m_bitRateBox;
        connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box, main](int index) {
            m_customChosen[main] = !m_keyMove && index == box->count() - 1;
            m_keyMove = false;
        });
    }
    // Each stream's list and its custom edit side by side, the main stream's first.
    setTabOrder(m_bitRateBox, m_customEdit);
    setTabOrder(m_customEdit, m_subBitRateBox);
    setTabOrder(m_subBitRateBox, m_subCustomEdit);
}

bool EncodeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bitRateBox || watched == m_subBitRateBox) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            auto* box = static_cast<QComboBox*>(watched);
            QLineEdit* custom = box == m_bitRateBox ? m_customEdit : m_subCustomEdit;
            // Return on "Custom", reached by arrowing, chooses it: on into its edit.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && box->count() > 0
                && box->currentIndex() == box->count() - 1 && custom->isEnabled()) {
                custom->setFocus(Qt::OtherFocusReason);
                custom->selectAll();
                return true;
            }
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Left:
            case Qt::Key_Right:
                // Alt+Down opens the list, where a choice is a choice.
                m_keyMove = !(key->modifiers() & Qt::AltModifier);
                break;
            default:
                // Type-ahead moves through the closed list as the arrows do.
                m_keyMove = !key->text().isEmpty() && key->text().at(0).isPrint() && key->key() != Qt::Key_Space;
                break;
            }
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusOut) {
            m_keyMove = false;
        }
    }
    return OrvDlg::eventFilter(watched, event);
}

void EncodeDlg::SetConfig(void* data, int size)
{
    if (!m_record.assign(data, size))
        return;
    m_read = m_record;
    m_netRateProblems.clear();
    emit showInfo(0);
}

int EncodeDlg::GetConfig(void* out, int size)
{
    if (!out || size != EncodeRecord::Size)
        return 0;
    // The page's own record keeps only what was changed on channels left; the channel on
    // screen goes into the copy handed over, so that undoing an edit by hand undoes it.
    EncodeRecord outgoing = m_record;
    applyChannelEdits(m_currentChannel, outgoing);
    RateProblem problem;
    if (findRateProblem(outgoing, &problem))
        return refuseRate(problem);
    outgoing.copyTo(out, size);
    return 1;
}

void EncodeDlg::ShowEncode(int nIndex)
{
    Q_UNUSED(nIndex)
    // The channel on screen stays there when a Refresh or a Save brings a new record.
    const int previous = m_currentChannel;
    m_currentChannel = -1;
    m_snapshotChannel = -1;
    {
        // With no channel current, nothing of the widgets is saved into the record just
        // copied in.
        const QSignalBlocker blocker(m_channelBox);
        FillStaticLists();
        m_channelBox->setCurrentIndex(previous >= 0 && previous < m_channelBox->count() ? previous : 0);
    }
    comboxChannelChanged(m_channelBox->currentIndex());
}

FieldMerge::Fields EncodeDlg::channelFields(int ch) const
{
    if (ch < 0)
        return FieldMerge::Fields();
    if (m_record.isNetworkChannel(ch))
        return FieldMerge::encodeNetChannelFields(m_record.networkIndex(ch));
    return FieldMerge::encodeLocalChannelFields(ch);
}

EncodeRecord EncodeDlg::collectChannel(int ch)
{
    const EncodeRecord kept = m_record;
    if (ch >= 0 && m_record.isNetworkChannel(ch)) {
        SaveNetData(ch);
    } else if (ch >= 0 && ch < L::MaxLocalChannels) {
        SaveLocalStream(ch, 1);
        SaveLocalStream(ch, 0);
    }
    EncodeRecord collected = m_record;
    m_record = kept;
    return collected;
}

void EncodeDlg::applyChannelEdits(int ch, EncodeRecord& record)
{
    // Until the channel has been shown in full its widgets hold nothing of the user's.
    if (ch < 0 || ch != m_snapshotChannel || ch != m_currentChannel)
        return;
    const EncodeRecord collected = collectChannel(ch);
    // A setting whose widget shows what it showed then keeps the record's value of then, even
    // where an edit undone by hand had reached the record meanwhile.
    for (const FieldMerge::Field& f : channelFields(ch)) {
        const bool edited = !std::equal(collected.data() + f.offset, collected.data() + f.offset + f.size,
                                        m_shownChannel.data() + f.offset);
        std::copy_n((edited ? collected : m_shownRecord).data() + f.offset, f.size, record.data() + f.offset);
    }
}

void EncodeDlg::showWithoutWriting(int ch)
{
    const EncodeRecord before = m_record;
    ShowChannel(ch);
    // Showing may pull a value into a list (a frame rate, a quality, a stream the capacity
    // would switch off); the record keeps the recorder's until the user chooses.
    m_record = before;
    // After the queued updates of the lists and the custom edits.
    QMetaObject::invokeMethod(
        this,
        [this, ch] {
            if (m_currentChannel != ch)
                return;
            m_shownChannel = collectChannel(ch);
            m_shownRecord = m_record;
            m_snapshotChannel = ch;
        },
        Qt::QueuedConnection);
}

BitRate::Range EncodeDlg::customRange(int ch, bool main) const
{
    if (ch >= 0 && m_record.isNetworkChannel(ch))
        return BitRate::NetCustomRange(main ? m_netLimits.maxBitRate : m_netLimits.subMaxBitRate);
    return BitRate::LocalCustomRange(m_record, ch, main);
}

bool EncodeDlg::findRateProblem(const EncodeRecord& outgoing, RateProblem* problem) const
{
    const auto outside = [](long long v, const BitRate::Range& r) { return v < r.low || v > r.high; };
    const int shown = m_currentChannel;
    // A custom edit the user emptied on screen: a custom rate is never saved as none.
    for (bool main : {true, false}) {
        const QLineEdit* custom = main ? m_customEdit : m_subCustomEdit;
        const QComboBox* box = main ? m_bitRateBox : m_subBitRateBox;
        const bool inUse = box->isEnabled() && box->count() > 0 && box->currentIndex() == box->count() - 1
            && custom->isEnabled() && (main || m_subStreamFlag == 1 || m_record.isNetworkChannel(shown));
        bool ok = false;
        custom->text().trimmed().toLongLong(&ok);
        if (shown >= 0 && inUse && !ok) {
            *problem = RateProblem{shown, main, customRange(shown, main)};
            return true;
        }
    }
    // The channel on screen first, then the others in order.
    const int channels = std::clamp(m_record.channelCount(), 0, MaxChannels);
    for (int pass = 0; pass < 2; ++pass) {
        for (int ch = 0; ch < channels; ++ch) {
            if ((pass == 0) != (ch == shown))
                continue;
            for (bool main : {true, false}) {
                if (outgoing.isNetworkChannel(ch)) {
                    const int i = outgoing.networkIndex(ch);
                    if (i < 0 || i >= L::MaxNetChannels || outgoing.netBitRate(main, i) == m_read.netBitRate(main, i))
                        continue;
                    const BitRate::Range range =
                        ch == shown ? customRange(ch, main) : m_netRateProblems.value(i * 2 + int(main), BitRate::Range{0, 0});
                    if ((ch == shown || m_netRateProblems.contains(i * 2 + int(main)))
                        && outside(outgoing.netBitRate(main, i), range)) {
                        *problem = RateProblem{ch, main, range};
                        return true;
                    }
                } else if (ch < L::MaxLocalChannels) {
                    const int stream = EncodeRecord::streamOf(main);
                    const uint16_t rate = outgoing.bitRate(ch, stream);
                    // A rate chosen from the list is the list's; only a typed one is checked.
                    if (rate == m_read.bitRate(ch, stream))
                        continue;
                    const BitRate::Range range = BitRate::LocalCustomRange(outgoing, ch, main);
                    if (outside(rate, range)) {
                        *problem = RateProblem{ch, main, range};
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

int EncodeDlg::refuseRate(const RateProblem& problem)
{
    if (collectingQuietly())
        return RefusedExplained;
    // The named field must be the one on screen.
    if (problem.ch != m_currentChannel) {
        m_channelBox->setCurrentIndex(problem.ch);
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    const QPointer<EncodeDlg> alive(this);
    const QString field = tr("%1, %2").arg(m_bitRateLabel->text(), problem.main ? tr("main stream") : tr("sub stream"));
    KvMessageBox::ShowMessage(this, tr("Error"),
                              tr("%1: enter a number from %2 to %3").arg(field).arg(problem.range.low).arg(problem.range.high),
                              KvMessageBox::Ok);
    if (alive) {
        QLineEdit* custom = problem.main ? m_customEdit : m_subCustomEdit;
        if (custom->isEnabled()) {
            custom->setFocus(Qt::OtherFocusReason);
            custom->selectAll();
        }
    }
    return RefusedExplained;
}

void EncodeDlg::offerStoredFrameRate(QComboBox* box, ChoiceList& list, int stored)
{
    if (stored <= 0 || list.isEmpty() || list.indexOfData(stored) >= 0)
        return;
    // Shown as the recorder holds it, marked so, rather than as the list's nearest.
    const QString text = tr("%1 (as stored)").arg(stored);
    list.append(text, stored);
    const QSignalBlocker blocker(box);
    box->addItem(text, stored);
}

void EncodeDlg::FillStaticLists()
{
    m_channelBox->clear();
    const int count = std::clamp(m_record.channelCount(), 0, MaxChannels);
    for (int i = 0; i < count; ++i)
        m_channelBox->insertItem(i, QString::number(i + 1));
    FillLocalLists();
}

void EncodeDlg::FillLocalLists()
{
    ChoiceBox::Fill(m_compressionBox, EncodeCapability::CompressionChoices(m_record));
    m_streamBox->clear();
    const uint32_t flags = m_record.streamFlags();
    if (flags & 2u)
        m_streamBox->insertItem(0, tr("Minor Stream1"), 0);
    if (flags & 4u)
        m_streamBox->insertItem(1, tr("Minor Stream2"), 1);
}

void EncodeDlg::comboxChannelChanged(int nSel)
{
    if (nSel == m_currentChannel || nSel < 0)
        return;
    const int ch = m_currentChannel;
    if (ch != -1) {
        applyChannelEdits(ch, m_record);
        // A camera's range comes from the size shown: kept for the check at Save.
        if (m_record.isNetworkChannel(ch)) {
            const int i = m_record.networkIndex(ch);
            for (bool main : {true, false}) {
                const BitRate::Range range = customRange(ch, main);
                const int rate = i >= 0 && i < L::MaxNetChannels ? m_record.netBitRate(main, i) : 0;
                if (rate < range.low || rate > range.high)
                    m_netRateProblems.insert(i * 2 + int(main), range);
                else
                    m_netRateProblems.remove(i * 2 + int(main));
            }
        }
    }
    m_currentChannel = nSel;
    m_snapshotChannel = -1;
    showWithoutWriting(nSel);
    ExplainChannel(nSel);
}

void EncodeDlg::ExplainChannel(int ch)
{
    QString mainReason, subReason;
    if (m_record.isNetworkChannel(ch)) {
        const int i = m_record.networkIndex(ch);
        if (i < 0 || i >= L::MaxNetChannels || !m_record.isNetChannelUsable(i)) {
            mainReason = subReason = tr("The recorder offers no settings for this camera.");
        } else {
            if (m_record.netLocked(true, i))
                mainReason = tr("The camera does not let this stream be changed.");
            if (m_record.netLocked(false, i))
                subReason = tr("The camera does not let this stream be changed.");
        }
    } else if (ch >= L::MaxLocalChannels) {
        mainReason = subReason = tr("The recorder offers no settings for this channel.");
    } else if (m_subStreamFlag != 1) {
        subReason = tr("The recorder has no sub stream.");
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_compressionBox, m_resolutionBox, m_fpsBox, m_rateControlBox,
                                                      m_qualityBox, m_bitRateBox}) {
        w->setToolTip(mainReason);
        w->setAccessibleDescription(mainReason);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_streamBox, m_subResolutionBox, m_subFpsBox, m_subRateControlBox,
                                                      m_subQualityBox, m_subAudioBox, m_subBitRateBox}) {
        w->setToolTip(subReason);
        w->setAccessibleDescription(subReason);
    }
    m_audioLabel->setVisible(m_audioBox->isVisibleTo(this) || m_subAudioBox->isVisibleTo(this));
}

void EncodeDlg::ShowChannel(int ch)
{
    if (ch < 0 || ch >= m_record.channelCount())
        return;
    if (m_record.isNetworkChannel(ch)) {
        ShowNetData(ch);
        return;
    }
    if (ch >= L::MaxLocalChannels) {
        // No local block behind it: shown as a camera without a network block is.
        m_net->ShowNoSettings();
        return;
    }
    // A network camera shown before leaves its own compressions in the box.
    FillLocalLists();
    m_subStreamFlag = EnableSubStream();
    ShowMainStream(ch);
    ShowBitRate(ch, 1);
    if (m_subStreamFlag == 1) {
        ShowSubStream(ch, 0);
        ShowBitRate(ch, 0);
    }
}

int EncodeDlg::EnableSubStream()
{
    const int on = EncodeCapability::SubStreamFlag(m_record);
    for (QWidget* w : std::initializer_list<QWidget*>{m_streamBox, m_subResolutionBox, m_subFpsBox, m_subRateControlBox,
                                                      m_subQualityBox, m_subAudioBox, m_subBitRateBox})
        w->setEnabled(on == 1);
    return on;
}

void EncodeDlg::ShowMainStream(int ch)
{
    if (ch < 0 || ch >= m_record.channelCount() || ch >= L::MaxLocalChannels)
        return;
    EncodeCapability::StreamLists lists = EncodeCapability::FillMainLists(m_record, ch, m_subStreamFlag);
    {
        const QSignalBlocker resolution(m_resolutionBox);
        const QSignalBlocker fps(m_fpsBox);
        ChoiceBox::Fill(m_resolutionBox, lists.resolutions);
        ChoiceBox::Fill(m_fpsBox, lists.frameRates);
    }

    if (ch < m_record.audioCount()) {
        m_audioBox->show();
        m_audioBox->setChecked(m_record.audio(ch, Main) != 0);
    } else {
        m_audioBox->hide();
    }

    // A network camera may have left the main column disabled.
    m_rateControlBox->setEnabled(true);
    m_bitRateBox->setEnabled(true);
    const uint8_t rateControl = m_record.rateControl(ch, Main);
    // A code other than CBR/VBR leaves the box without a current item, and the byte as it is.
    m_rateControlBox->setCurrentIndex(rateControl);
    m_qualityBox->setEnabled(rateControl != 0);

    {
        const QSignalBlocker blocker(m_fpsBox);
        offerStoredFrameRate(m_fpsBox, lists.frameRates, m_record.frameRate(ch, Main));
        const int index = EncodeCapability::SelectFrameRate(m_record, ch, true, lists.frameRates);
        if (index >= 0)
            m_fpsBox->setCurrentIndex(index);
        m_fpsBox->setEnabled(m_fpsBox->count() > 0);
    }

    if (m_compressionBox->count() > 0) {
        m_compressionBox->setEnabled(true);
        // A code the recorder does not offer shows no item and is kept.
        m_compressionBox->setCurrentIndex(m_compressionBox->findData(int(m_record.compression(ch, Main))));
    } else {
        m_compressionBox->setEnabled(false);
    }

    if (m_resolutionBox->count() > 0) {
        m_resolutionBox->setEnabled(true);
        const QSignalBlocker blocker(m_resolutionBox);
        m_resolutionBox->setCurrentIndex(lists.resolutions.indexOfData(m_record.resolution(ch, Main)));
    } else {
        m_resolutionBox->setEnabled(false);
    }

    m_qualityBox->setCurrentIndex(EncodeCapability::SelectQuality(m_record, ch, true));
}

void EncodeDlg::ShowSubStream(int ch, int stream)
{
    if (ch < 0 || ch >= m_record.channelCount() || ch >= L::MaxLocalChannels || stream < 0 || stream > 2)
        return;
    EncodeCapability::StreamLists lists = EncodeCapability::FillSubLists(m_record, ch, stream, m_subStreamFlag);
    {
        const QSignalBlocker resolution(m_subResolutionBox);
        const QSignalBlocker fps(m_subFpsBox);
        ChoiceBox::Fill(m_subResolutionBox, lists.resolutions);
        m_subResolutionBox->setCurrentIndex(lists.resolutions.selected);
        ChoiceBox::Fill(m_subFpsBox, lists.frameRates);
    }

    if (ch < m_record.audioCount()) {
        m_subAudioBox->show();
        m_subAudioBox->setChecked(m_record.audio(ch, Sub) != 0);
    } else {
        m_subAudioBox->hide();
    }

    const uint8_t rateControl = m_record.rateControl(ch, Sub);
    m_subRateControlBox->setCurrentIndex(rateControl);
    m_subQualityBox->setEnabled(rateControl != 0);

    {
        const QSignalBlocker blocker(m_subFpsBox);
        offerStoredFrameRate(m_subFpsBox, lists.frameRates, m_record.frameRate(ch, Sub));
        const int index = EncodeCapability::SelectFrameRate(m_record, ch, false, lists.frameRates);
        if (index >= 0)
            m_subFpsBox->setCurrentIndex(index);
    }

    if (m_subResolutionBox->count() > 0) {
        m_subResolutionBox->setEnabled(true);
        const QSignalBlocker blocker(m_subResolutionBox);
        m_subResolutionBox->setCurrentIndex(lists.resolutions.indexOfData(m_record.resolution(ch, Sub)));
    } else {
        m_subResolutionBox->setEnabled(false);
    }

    m_subQualityBox->setCurrentIndex(EncodeCapability::SelectQuality(m_record, ch, false));
}

void EncodeDlg::SaveLocalStream(int ch, int main)
{
    if (ch < 0 || ch >= L::MaxLocalChannels || m_record.isNetworkChannel(ch))
        return;
    // Without a sub stream the sub column shows another channel's values, or none at all.
    if (!main && m_subStreamFlag != 1)
        return;
    const int stream = main ? Main : Sub;
    QComboBox* rateControl = main ? m_rateControlBox : m_subRateControlBox;
    QComboBox* quality = main ? m_qualityBox : m_subQualityBox;
    QComboBox* bitRate = main ? m_bitRateBox : m_subBitRateBox;
    QLineEdit* custom = main ? m_customEdit : m_subCustomEdit;

    // A box without a current item keeps the stored field: the user chose nothing there.
    if (rateControl->currentIndex() >= 0)
        m_record.setRateControl(ch, stream, uint8_t(rateControl->currentIndex()));
    if (main && m_compressionBox->currentIndex() >= 0)
        m_record.setCompression(ch, Main, uint8_t(ChoiceBox::CurrentData(m_compressionBox)));
    if (quality->currentIndex() >= 0)
        m_record.setQuality(ch, stream, uint8_t(ChoiceBox::CurrentData(quality)));

    const int index = bitRate->currentIndex();
    if (index < 0)
        return;
    const int data = ChoiceBox::CurrentData(bitRate);
    if (data & 0xFFFF) {
        m_record.setBitRate(ch, stream, uint16_t(data));
    } else if (index == bitRate->count() - 1) {
        // An untouched rate stays as the recorder has it, even outside the range; a typed one
        // goes in as typed (none as 0) and is refused at Save when the stream cannot take it.
        // An emptied edit keeps the stored rate here; GetConfig refuses it.
        bool ok = false;
        const long long typed = custom->text().trimmed().toLongLong(&ok);
        if (!ok || typed == m_record.bitRate(ch, stream))
            return;
        // More than the field holds goes in as none, which no range takes.
        m_record.setBitRate(ch, stream, uint16_t(typed >= 0 && typed <= BitRate::LocalMaxBitRate ? typed : 0));
    }
}

void EncodeDlg::ShowBitRate(int ch, int main)
{
    if (ch < 0 || ch >= L::MaxLocalChannels || m_record.isNetworkChannel(ch))
        return;
    qCDebug(lcEncode) << "----EncodeDlg::ShowBitRate----" << ch;
    QComboBox* box = main ? m_bitRateBox : m_subBitRateBox;
    const ChoiceList list = BitRate::ShowBitRate(m_record, ch, main != 0);
    // Not blocked: the queued slot calls leave the custom edit matching the final selection.
    ChoiceBox::Fill(box, list);
    box->setCurrentIndex(list.selected);
}

void EncodeDlg::ShowNetData(int ch)
{
    qCDebug(lcEncode) << "EncodeDlg::ShowNetData----" << ch;
    m_net->Show(ch);
}

void EncodeDlg::SaveNetData(int ch)
{
    m_net->Save(ch);
}

void EncodeDlg::comboxBitRateControlChanged(int nSel)
{
    // A disabled column (a locked or unusable camera) keeps its quality box disabled.
    m_qualityBox->setEnabled(nSel != 0 && m_rateControlBox->isEnabledTo(this));
}

void EncodeDlg::comboxSubBitRateControlChanged(int nSel)
{
    m_subQualityBox->setEnabled(nSel != 0 && m_subRateControlBox->isEnabledTo(this));
}

void EncodeDlg::comboxFpsChanged(int nIndex)
{
    const int ch = m_currentChannel;
    if (ch < 0 || m_fpsBox->count() == 0 || m_record.isNetworkChannel(ch) || nIndex < 0)
        return;
    if (ch >= L::MaxLocalChannels || nIndex >= m_fpsBox->count())
        return;
    m_record.setFrameRate(ch, Main, uint8_t(m_fpsBox->itemData(nIndex).toInt()));
    ShowBitRate(ch, 1);
}

void EncodeDlg::comboxSubFpsChanged(int nIndex)
{
    const int ch = m_currentChannel;
    if (ch < 0 || m_subFpsBox->count() == 0 || m_record.isNetworkChannel(ch) || nIndex < 0)
        return;
    if (ch >= L::MaxLocalChannels || nIndex >= m_subFpsBox->count())
        return;
    m_record.setFrameRate(ch, Sub, uint8_t(m_subFpsBox->itemData(nIndex).toInt()));
    if (m_subStreamFlag == 1)
        ShowBitRate(ch, 0);
}

void EncodeDlg::comboxResolutionChanged(int nSel)
{
    const int ch = m_currentChannel;
    if (ch < 0 || m_resolutionBox->count() == 0 || nSel < 0)
        return;
    if (m_record.isNetworkChannel(ch)) {
        m_net->ResolutionChanged(ch, true);
        return;
    }
    if (ch >= L::MaxLocalChannels || nSel >= m_resolutionBox->count())
        return;
    m_record.setResolution(ch, Main, uint8_t(m_resolutionBox->itemData(nSel).toInt()));
    ResolutionChangedInGroup(true);
    ShowBitRate(ch, 1);
    if (m_subStreamFlag == 1) {
        // The sub sizes on offer depend on the main resolution: a list built for the old one
        // would offer sizes the recorder refuses, and so would a sub size kept from it. Edits in
        // the sub column are kept.
        SaveLocalStream(ch, 0);
        EncodeCapability::FitSubResolution(m_record, ch, m_subStreamFlag);
        ShowSubStream(ch, 0);
        ShowBitRate(ch, 0);
    }
}

void EncodeDlg::comboxSubResolutionChanged(int nSel)
{
    const int ch = m_currentChannel;
    if (ch < 0 || nSel < 0)
        return;
    if (m_record.isNetworkChannel(ch)) {
        m_net->ResolutionChanged(ch, false);
        return;
    }
    // An index beyond the box would read no item and write code 0.
    if (ch >= L::MaxLocalChannels || nSel >= m_subResolutionBox->count())
        return;
    m_record.setResolution(ch, Sub, uint8_t(m_subResolutionBox->itemData(nSel).toInt()));
    ResolutionChangedInGroup(false);
    if (m_subStreamFlag == 1)
        ShowBitRate(ch, 0);
}

void EncodeDlg::ResolutionChangedInGroup(bool main)
{
    const int ch = m_currentChannel;
    const EncodeCapability::Group g = EncodeCapability::FindChannelGroup(m_record, ch);
    if (g.sharing != 1)
        return;
    const int stream = main ? Main : Sub;
    const uint8_t res = m_record.resolution(ch, stream);
    const int end = int(std::min<long long>((long long)g.firstChannel + g.channels, L::MaxLocalChannels));
    // All channels of the group take one resolution and split the capacity by frame rate.
    const uint32_t pixels = EncodeCapability::ResolutionPixels(m_record, res);
    const uint32_t capacity = m_record.groupCapacity(g.index);
    for (int c = g.firstChannel; c < end; ++c) {
        if (m_record.isNetworkChannel(c))
            continue;
        if (c != ch) {
            m_record.setResolution(c, stream, res);
            if (main && m_subStreamFlag == 1)
                EncodeCapability::FitSubResolution(m_record, c, m_subStreamFlag);
        }
        if (m_subStreamFlag == 0 && g.channels > 0) {
            const uint32_t f = (capacity / pixels) / g.channels;
            if (m_record.frameRate(c, stream) > f)
                m_record.setFrameRate(c, stream, uint8_t(f));
        }
    }
}

void EncodeDlg::comboxBitRateChanged(int nIndex)
{
    BitRateChanged(true, nIndex);
}

void EncodeDlg::comboxSubBitRateChanged(int nIndex)
{
    BitRateChanged(false, nIndex);
}

void EncodeDlg::BitRateChanged(bool main, int nIndex)
{
    const int ch = m_currentChannel;
    if (nIndex < 0 || ch < 0)
        return;
    const bool network = m_record.isNetworkChannel(ch);
    const int i = m_record.networkIndex(ch);
    if (network && i >= L::MaxNetChannels)
        return;
    QComboBox* box = main ? m_bitRateBox : m_subBitRateBox;
    QLineEdit* custom = main ? m_customEdit : m_subCustomEdit;
    const BitRate::Range range =
        network ? BitRate::NetCustomRange(main ? m_netLimits.maxBitRate : m_netLimits.subMaxBitRate)
                : BitRate::LocalCustomRange(m_record, ch, main);
    (main ? m_customValidator : m_subCustomValidator)->setRange(range.low, range.high);
    custom->setToolTip(tr("From %1 to %2 Kb/S").arg(range.low).arg(range.high));
    custom->setAccessibleDescription(custom->toolTip());
    if (nIndex == box->count() - 1) {
        const int stored = network ? m_record.netBitRate(main, i) : m_record.bitRate(ch, EncodeRecord::streamOf(main));
        custom->setText(QString::number(stored));
        // A disabled column (a locked camera) keeps its edit disabled too.
        custom->setEnabled(box->isEnabledTo(this));
        // Typing replaces the stored rate; a user who chose "Custom" types on at once.
        custom->selectAll();
        if (m_customChosen[main != 0] && box->hasFocus() && custom->isEnabled())
            custom->setFocus(Qt::OtherFocusReason);
        m_customChosen[main != 0] = false;
    } else {
        custom->clear();
        custom->setEnabled(false);
    }
}
