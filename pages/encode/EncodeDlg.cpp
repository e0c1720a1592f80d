#include "pages/encode/EncodeDlg.h"

#include "pages/encode/BitRateValidator.h"
#include "pages/encode/ChoiceBox.h"
#include "pages/encode/CustomRateKeys.h"
#include "records/BitRate.h"
#include "records/EncodeCapability.h"
#include "widgets/KvMessageBox.h"
#include "widgets/StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace L = EncodeLayout;

namespace {
// A host silences these lines with QT_LOGGING_RULES="orvconfig.encode.debug=false".
Q_LOGGING_CATEGORY(lcEncode, "orvconfig.encode")

// Every channel that can have a settings block: 32 local ones and 32 network cameras. A larger
// count from the recorder would only add entries with nothing behind them.
constexpr int MaxChannels = L::MaxLocalChannels + L::MaxNetChannels;

} // namespace

EncodeDlg::EncodeDlg(QWidget* parent, int buttons, bool movable)
    : OrvDlg(parent, buttons, movable), m_form(this, contentLayout()), m_w(m_form.w)
{
    m_rateKeys = new CustomRateKeys(m_w.bitRate, m_w.custom, m_w.subBitRate, m_w.subCustom, this);
    m_local = std::make_unique<EncodeLocalChannel>(m_record, m_w, m_subStreamFlag);
    m_net = std::make_unique<EncodeNetChannel>(m_record, m_w, m_netLimits);

    // Queued: a slot never runs inside the operation that changed its box.
    const struct {
        QComboBox* box;
        const char* slot;
    } queued[] = {
        {m_form.channelBox, SLOT(comboxChannelChanged(int))},
        {m_w.resolution, SLOT(comboxResolutionChanged(int))},
        {m_w.subResolution, SLOT(comboxSubResolutionChanged(int))},
        {m_w.rateControl, SLOT(comboxBitRateControlChanged(int))},
        {m_w.subRateControl, SLOT(comboxSubBitRateControlChanged(int))},
        {m_w.fps, SLOT(comboxFpsChanged(int))},
        {m_w.subFps, SLOT(comboxSubFpsChanged(int))},
        {m_w.bitRate, SLOT(comboxBitRateChanged(int))},
        {m_w.subBitRate, SLOT(comboxSubBitRateChanged(int))},
    };
    for (const auto& c : queued)
        connect(c.box, SIGNAL(currentIndexChanged(int)), this, c.slot, Qt::QueuedConnection);
    connect(this, SIGNAL(showInfo(int)), this, SLOT(ShowEncode(int)));
}

void EncodeDlg::SetConfig(void* data, int size)
{
    if (!m_record.assign(data, size))
        return;
    m_read = m_record;
    m_rateCheck.clear();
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
    CustomRateCheck::Problem problem;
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
        const QSignalBlocker blocker(m_form.channelBox);
        FillStaticLists();
        m_form.channelBox->setCurrentIndex(previous >= 0 && previous < m_form.channelBox->count() ? previous : 0);
    }
    comboxChannelChanged(m_form.channelBox->currentIndex());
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

CustomRateCheck::CameraRanges EncodeDlg::cameraRanges() const
{
    return {BitRate::NetCustomRange(m_netLimits.maxBitRate), BitRate::NetCustomRange(m_netLimits.subMaxBitRate)};
}

bool EncodeDlg::findRateProblem(const EncodeRecord& outgoing, CustomRateCheck::Problem* problem) const
{
    const int shown = m_currentChannel;
    // A custom edit the user emptied on screen: a custom rate is never saved as none.
    for (bool main : {true, false}) {
        const QLineEdit* custom = main ? m_w.custom : m_w.subCustom;
        const QComboBox* box = main ? m_w.bitRate : m_w.subBitRate;
        const bool inUse = box->isEnabled() && box->count() > 0 && box->currentIndex() == box->count() - 1
            && custom->isEnabled() && (main || m_subStreamFlag == 1 || m_record.isNetworkChannel(shown));
        bool ok = false;
        custom->text().trimmed().toLongLong(&ok);
        if (shown >= 0 && inUse && !ok) {
            *problem = CustomRateCheck::Problem{shown, main, customRange(shown, main)};
            return true;
        }
    }
    return m_rateCheck.find(outgoing, m_read, shown, cameraRanges(), problem);
}

int EncodeDlg::refuseRate(const CustomRateCheck::Problem& problem)
{
    if (collectingQuietly())
        return RefusedExplained;
    // The named field must be the one on screen.
    if (problem.ch != m_currentChannel) {
        m_form.channelBox->setCurrentIndex(problem.ch);
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    const QPointer<EncodeDlg> alive(this);
    const QString field = tr("%1, %2").arg(m_form.bitRateLabel->text(), problem.main ? tr("main stream") : tr("sub stream"));
    KvMessageBox::ShowMessage(this, tr("Error"),
                              tr("%1: enter a number from %2 to %3").arg(field).arg(problem.range.low).arg(problem.range.high),
                              KvMessageBox::Ok);
    if (alive) {
        QLineEdit* custom = problem.main ? m_w.custom : m_w.subCustom;
        if (custom->isEnabled()) {
            custom->setFocus(Qt::OtherFocusReason);
            custom->selectAll();
        }
    }
    return RefusedExplained;
}

void EncodeDlg::FillStaticLists()
{
    m_form.channelBox->clear();
    const int count = std::clamp(m_record.channelCount(), 0, MaxChannels);
    for (int i = 0; i < count; ++i)
        m_form.channelBox->insertItem(i, QString::number(i + 1));
    m_local->FillLists();
}

void EncodeDlg::comboxChannelChanged(int nSel)
{
    if (nSel == m_currentChannel || nSel < 0)
        return;
    const int ch = m_currentChannel;
    if (ch != -1) {
        applyChannelEdits(ch, m_record);
        // A camera's range comes from the size shown: kept for the check at Save.
        m_rateCheck.leaveCamera(m_record, ch, cameraRanges());
    }
    m_currentChannel = nSel;
    m_snapshotChannel = -1;
    m_local->ForgetLowered();
    for (bool main : {true, false})
        sayFrameRateLowered(main, 0);
    showWithoutWriting(nSel);
    ExplainChannel(nSel);
}

void EncodeDlg::ExplainChannel(int ch)
{
    const bool net = m_record.isNetworkChannel(ch);
    const QString mainReason = net ? m_net->WhyDisabled(ch, true) : m_local->WhyDisabled(ch, true);
    const QString subReason = net ? m_net->WhyDisabled(ch, false) : m_local->WhyDisabled(ch, false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_w.compression, m_w.resolution, m_w.fps, m_w.rateControl,
                                                      m_w.quality, m_w.bitRate}) {
        w->setToolTip(mainReason);
        w->setAccessibleDescription(mainReason);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_w.stream, m_w.subResolution, m_w.subFps, m_w.subRateControl,
                                                      m_w.subQuality, m_w.subAudio, m_w.subBitRate}) {
        w->setToolTip(subReason);
        w->setAccessibleDescription(subReason);
    }
    m_form.audioLabel->setVisible(m_w.audio->isVisibleTo(this) || m_w.subAudio->isVisibleTo(this));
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
    m_local->FillLists();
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
    return m_local->EnableSubStream();
}

void EncodeDlg::ShowMainStream(int ch)
{
    m_local->ShowMainStream(ch);
}

void EncodeDlg::ShowSubStream(int ch, int stream)
{
    m_local->ShowSubStream(ch, stream);
}

void EncodeDlg::SaveLocalStream(int ch, int main)
{
    m_local->SaveStream(ch, main);
}

void EncodeDlg::ShowBitRate(int ch, int main)
{
    if (ch < 0 || ch >= L::MaxLocalChannels || m_record.isNetworkChannel(ch))
        return;
    qCDebug(lcEncode) << "----EncodeDlg::ShowBitRate----" << ch;
    m_local->ShowBitRate(ch, main);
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
    m_w.quality->setEnabled(nSel != 0 && m_w.rateControl->isEnabledTo(this));
}

void EncodeDlg::comboxSubBitRateControlChanged(int nSel)
{
    m_w.subQuality->setEnabled(nSel != 0 && m_w.subRateControl->isEnabledTo(this));
}

void EncodeDlg::comboxFpsChanged(int nIndex)
{
    if (!m_local->SetFrameRate(m_currentChannel, true, nIndex))
        return;
    sayFrameRateLowered(true, 0);
    ShowBitRate(m_currentChannel, 1);
}

void EncodeDlg::comboxSubFpsChanged(int nIndex)
{
    if (!m_local->SetFrameRate(m_currentChannel, false, nIndex))
        return;
    sayFrameRateLowered(false, 0);
    if (m_subStreamFlag == 1)
        ShowBitRate(m_currentChannel, 0);
}

void EncodeDlg::comboxResolutionChanged(int nSel)
{
    const int ch = m_currentChannel;
    if (ch < 0 || m_w.resolution->count() == 0 || nSel < 0)
        return;
    if (m_record.isNetworkChannel(ch)) {
        m_net->ResolutionChanged(ch, true);
        return;
    }
    if (!m_local->SetResolution(ch, true, nSel))
        return;
    sayFrameRateLowered(true, m_local->FitFrameRate(ch, true));
    ShowBitRate(ch, 1);
    if (m_subStreamFlag == 1) {
        // The sub sizes on offer depend on the main resolution: a list built for the old one
        // would offer sizes the recorder refuses, and so would a sub size kept from it. Edits in
        // the sub column are kept.
        SaveLocalStream(ch, 0);
        EncodeCapability::FitSubResolution(m_record, ch, m_subStreamFlag);
        ShowSubStream(ch, 0);
        sayFrameRateLowered(false, m_local->FitFrameRate(ch, false));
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
    if (!m_local->SetResolution(ch, false, nSel) || m_subStreamFlag != 1)
        return;
    sayFrameRateLowered(false, m_local->FitFrameRate(ch, false));
    ShowBitRate(ch, 0);
}

void EncodeDlg::sayFrameRateLowered(bool main, int from)
{
    QString& note = m_fpsNotes[main];
    note.clear();
    if (from > 0) {
        const QString field = tr("%1, %2").arg(m_form.fpsLabel->text(), main ? tr("main stream") : tr("sub stream"));
        note = tr("%1: lowered from %2 to %3, the most %4 allows")
                   .arg(field)
                   .arg(from)
                   .arg(ChoiceBox::CurrentData(main ? m_w.fps : m_w.subFps))
                   .arg((main ? m_w.resolution : m_w.subResolution)->currentText());
    }
    QStringList lines{m_fpsNotes[1], m_fpsNotes[0]};
    lines.removeAll(QString());
    const QString text = lines.join(QLatin1Char('\n'));
    if (text.isEmpty()) {
        m_form.fpsNote->clear();
        m_form.fpsNote->hide();
    } else if (text != m_form.fpsNote->text()) {
        m_form.fpsNote->announce(text);
        m_form.fpsNote->show();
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
    QComboBox* box = main ? m_w.bitRate : m_w.subBitRate;
    QLineEdit* custom = main ? m_w.custom : m_w.subCustom;
    const BitRate::Range range =
        network ? BitRate::NetCustomRange(main ? m_netLimits.maxBitRate : m_netLimits.subMaxBitRate)
                : BitRate::LocalCustomRange(m_record, ch, main);
    (main ? m_form.customValidator : m_form.subCustomValidator)->setRange(range.low, range.high);
    custom->setToolTip(tr("From %1 to %2 Kb/S").arg(range.low).arg(range.high));
    custom->setAccessibleDescription(custom->toolTip());
    if (nIndex == box->count() - 1) {
        const int stored = network ? m_record.netBitRate(main, i) : m_record.bitRate(ch, EncodeRecord::streamOf(main));
        custom->setText(QString::number(stored));
        // A disabled column (a locked camera) keeps its edit disabled too.
        custom->setEnabled(box->isEnabledTo(this));
        // Typing replaces the stored rate; a user who chose "Custom" types on at once.
        custom->selectAll();
        if (m_rateKeys->takeChosen(main) && box->hasFocus() && custom->isEnabled())
            custom->setFocus(Qt::OtherFocusReason);
    } else {
        custom->clear();
        custom->setEnabled(false);
    }
}
