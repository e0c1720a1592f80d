/*
 * Shows a network camera's main and sub stream in the encode page's boxes and writes the boxes
 * back to the record. Show fills both columns and sets the limits and size texts in m_limits;
 * ResolutionChanged renews them when a resolution box changes, and Save takes the sizes from those
 * texts, not from the boxes. A channel therefore has to be shown before it is saved. Channel
 * numbers are first turned into a network index, which is negative for a local channel. On saving,
 * a box with nothing chosen leaves the stored value alone.
 */
#include "pages/encode/EncodeNetChannel.h"

#include "pages/encode/ChoiceBox.h"
#include "records/BitRate.h"
#include "records/EncodeRecord.h"
#include "records/EncodeTables.h"
#include "records/NetSizes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace L = EncodeLayout;

namespace {

// Network frame-rate boxes list 1..maximum; the maximum comes from the camera and is bounded
// so that a wild value cannot build a box of millions of items.
constexpr int MaxNetFrameRate = 255;
// Frame-rate limit used when no listed choice has the wanted size, so the box still offers 1..30.
constexpr int NetDefaultFrameRate = 30;

} // namespace

// The record and the working values are kept by reference and must outlive this object. The set of
// widget pointers is copied, so the pointers have to be filled in before construction.
EncodeNetChannel::EncodeNetChannel(EncodeRecord& record, const Widgets& widgets, Limits& limits)
    : m_record(record), m_w(widgets), m_limits(limits)
{
}

void EncodeNetChannel::Show(int ch)
{
    const int i = m_record.networkIndex(ch);
    if (i < 0)
        return;
    if (i >= L::MaxNetChannels || !m_record.isNetChannelUsable(i)) {
        ShowNoSettings();
        return;
    }
    // Has to run before ShowStream, which adds to the main resolution box without emptying it;
    // otherwise the sizes of the camera shown before would stay in the list.
    ResetColumns(true);
    m_w.audio->hide();
    m_w.subAudio->hide();
    ShowStream(i, true);
    ShowStream(i, false);
}

void EncodeNetChannel::ShowNoSettings()
{
    ResetColumns(false);
    // Empty boxes: whatever the channel shown before left there is not this channel's.
    for (QComboBox* box : {m_w.compression, m_w.stream, m_w.subResolution, m_w.subFps, m_w.bitRate, m_w.subBitRate}) {
        const QSignalBlocker blocker(box);
        box->clear();
    }
    // These boxes hold fixed items that nothing here puts back, so the selection is removed and
    // the items stay.
    for (QComboBox* box : {m_w.rateControl, m_w.subRateControl, m_w.quality, m_w.subQuality}) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(-1);
    }
    for (QLineEdit* edit : {m_w.custom, m_w.subCustom}) {
        edit->clear();
        edit->setToolTip(QString());
    }
    m_w.audio->hide();
    m_w.subAudio->hide();
}

void EncodeNetChannel::ResetColumns(bool enabled)
{
    SetMainColumnEnabled(enabled);
    SetSubColumnEnabled(enabled);
    // Both blockers last until the function returns, so emptying the two lists reports no index
    // change.
    const QSignalBlocker resolution(m_w.resolution);
    const QSignalBlocker fps(m_w.fps);
    m_w.resolution->clear();
    m_w.fps->clear();
}

void EncodeNetChannel::SetMainColumnEnabled(bool on)
{
    // The list type is spelled out because a braced list mixing combo box and line edit pointers
    // has no single type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{m_w.resolution, m_w.compression, m_w.fps, m_w.rateControl,
                                                      m_w.quality, m_w.bitRate, m_w.custom})
        w->setEnabled(on);
}

void EncodeNetChannel::SetSubColumnEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_w.stream, m_w.subResolution, m_w.subFps, m_w.subRateControl,
                                                      m_w.subQuality, m_w.subBitRate, m_w.subCustom})
        w->setEnabled(on);
}

// Fills one column in dependent steps: the choice lists, the lock state, the selections, and last
// the limits from which the frame-rate and bit-rate lists are built. Without choices the
// resolution list, and for the main stream the compression list, gets the stored value as its
// single item.
void EncodeNetChannel::ShowStream(int i, bool main)
{
    // Bounds the loops below: a count of -1 becomes 0, and a larger one than NaMaxChoices is cut
    // to it.
    const int choices = std::clamp(m_record.netChoiceCount(main, i), 0, int(L::NaMaxChoices));
    const bool noChoices = m_record.netNoChoices(main, i);
    const bool locked = m_record.netLocked(main, i);
    const int compression = m_record.netCompression(main, i);
    QComboBox* resolution = main ? m_w.resolution : m_w.subResolution;
    QComboBox* fps = main ? m_w.fps : m_w.subFps;
    QComboBox* rateControl = main ? m_w.rateControl : m_w.subRateControl;
    QComboBox* quality = main ? m_w.quality : m_w.subQuality;

    if (main) {
        m_w.compression->clear();
        // Choices may share a compression and differ in size, so a code is added the first time it
        // turns up: codes 3, 3, 5 give two items.
        for (int k = 0; !noChoices && k < choices; ++k) {
            const int code = m_record.netChoice(true, i, k).compression;
            if (m_w.compression->findData(code) < 0)
                m_w.compression->addItem(EncodeTables::NetCompressionName(code), code);
        }
    } else {
        m_w.stream->clear();
        m_w.stream->insertItem(0, tr("Minor Stream1"), 0);
    }
    // A locked stream is shown as the camera has it, with its column disabled.
    if (main)
        SetMainColumnEnabled(!locked);
    else
        SetSubColumnEnabled(!locked);
    {
        const QSignalBlocker blocker(resolution);
        if (!main)
            resolution->clear();
        // Sizes offered under another compression than the stored one are left out of the list.
        for (int k = 0; !noChoices && k < choices; ++k) {
            const EncodeRecord::NetChoice c = m_record.netChoice(main, i, k);
            if (c.compression == compression)
                resolution->addItem(NetSizes::SizeToText(c.width, c.height));
        }
    }

    const QString sizeText = NetSizes::SizeToText(m_record.netWidth(main, i), m_record.netHeight(main, i));
    if (choices == 0 || noChoices) {
        if (main)
            m_w.compression->addItem(EncodeTables::NetCompressionName(compression), compression);
        const QSignalBlocker blocker(resolution);
        resolution->addItem(sizeText);
    }
    if (main) {
        m_limits.compressionName = EncodeTables::NetCompressionName(compression);
        // By code, not by name: every unknown code is called "UnKnown Type". A code the camera
        // does not offer shows no item and is kept.
        m_w.compression->setCurrentIndex(m_w.compression->findData(compression));
        m_limits.sizeText = sizeText;
    } else {
        m_limits.subSizeText = sizeText;
    }

    // A mode other than 0 or 1 is shown as 0, and saving an unlocked stream then writes that 0 to
    // the record.
    int rc = m_record.netRateControl(main, i);
    if (rc != 0 && rc != 1)
        rc = 0;
    rateControl->setCurrentIndex(rc);
    // Has to follow the column switch above, which enables the quality box with the rest; in mode
    // 0 it must end up greyed.
    quality->setEnabled(!locked && rc != 0);
    const int q = m_record.netQuality(main, i);
    // A quality outside the table selects nothing, and SaveStream then keeps the stored number.
    quality->setCurrentIndex(q >= 0 && q < EncodeTables::QualityItems ? EncodeTables::NetQualityIndex(q) : -1);

    int maxFps = 0, maxBitRate = 0;
    ChoiceLimits(i, main, sizeText, maxFps, maxBitRate);
    (main ? m_limits.maxFps : m_limits.subMaxFps) = maxFps;
    (main ? m_limits.maxBitRate : m_limits.subMaxBitRate) = maxBitRate;

    {
        // A stored size the camera does not list shows no item; the size text keeps it.
        const QSignalBlocker blocker(resolution);
        resolution->setCurrentIndex(resolution->findText(sizeText));
    }
    {
        const QSignalBlocker blocker(fps);
        fps->clear();
        for (int v = 1; v <= maxFps; ++v)
            fps->addItem(QString::number(v));
        const int stored = m_record.netFrameRate(main, i);
        // The list starts at 1, so the index is the rate less one. With maxFps 25, a stored 15
        // selects index 14, a stored 30 is shown as 25 (index 24), and 0 selects nothing.
        fps->setCurrentIndex(stored < 1 ? -1 : (stored < maxFps ? stored - 1 : maxFps - 1));
    }
    ShowBitRate(main, maxBitRate, m_record.netBitRate(main, i));
}

void EncodeNetChannel::ChoiceLimits(int i, bool main, const QString& sizeText, int& maxFps, int& maxBitRate) const
{
    maxFps = NetDefaultFrameRate;
    maxBitRate = BitRate::NetDefaultMaxBitRate;
    const int choices = std::clamp(m_record.netChoiceCount(main, i), 0, int(L::NaMaxChoices));
    for (int k = 0; k < choices; ++k) {
        const EncodeRecord::NetChoice c = m_record.netChoice(main, i, k);
        // The first choice with this size text decides both limits; without a match the defaults
        // set above stay.
        if (NetSizes::SizeToText(c.width, c.height) == sizeText) {
            maxFps = c.maxFps;
            maxBitRate = c.maxBitRate;
            break;
        }
    }
    // The value sets the length of the frame-rate list: 1000 becomes 255, and -1 becomes 0, which
    // leaves the list empty.
    maxFps = std::clamp(maxFps, 0, MaxNetFrameRate);
}

void EncodeNetChannel::ShowBitRate(bool main, int maxBitRate, int storedBitRate)
{
    QComboBox* box = main ? m_w.bitRate : m_w.subBitRate;
    const ChoiceList list = BitRate::ShowNetBitRate(maxBitRate, storedBitRate);
    ChoiceBox::Fill(box, list);
    box->setCurrentIndex(list.selected);
}

void EncodeNetChannel::Save(int ch)
{
    const int i = m_record.networkIndex(ch);
    if (i < 0 || i >= L::MaxNetChannels || !m_record.isNetChannelUsable(i))
        return;
    // A locked main stream does not lock the sub stream: its edits are saved too.
    if (!m_record.netLocked(true, i))
        SaveStream(i, true);
    if (!m_record.netLocked(false, i))
        SaveStream(i, false);
}

void EncodeNetChannel::SaveStream(int i, bool main)
{
    QComboBox* fps = main ? m_w.fps : m_w.subFps;
    QComboBox* rateControl = main ? m_w.rateControl : m_w.subRateControl;
    QComboBox* quality = main ? m_w.quality : m_w.subQuality;
    QComboBox* bitRate = main ? m_w.bitRate : m_w.subBitRate;
    QLineEdit* custom = main ? m_w.custom : m_w.subCustom;

    // One compression box serves both streams; it shows nothing chosen while the main stream
    // is locked, and then the sub stream keeps its own.
    if ((main || !m_record.netLocked(true, i)) && m_w.compression->currentIndex() >= 0)
        m_record.setNetCompression(main, i, ChoiceBox::CurrentData(m_w.compression));
    NetSizes::TextToSize(main ? m_limits.sizeText : m_limits.subSizeText, m_record, main, i);
    // Reverses the offset used when showing: index 14 is saved as 15 frames.
    if (fps->currentIndex() >= 0)
        m_record.setNetFrameRate(main, i, fps->currentIndex() + 1);
    if (quality->currentIndex() >= 0)
        m_record.setNetQuality(main, i, EncodeTables::NetQualityFromIndex(quality->currentIndex()));
    if (rateControl->currentIndex() >= 0)
        m_record.setNetRateControl(main, i, rateControl->currentIndex());
    // The bit rate comes last, so returning here skips nothing else.
    if (bitRate->currentIndex() < 0)
        return;
    // Item data 0 stands for the typed rate in the edit beside the box; other data is the rate
    // itself.
    int rate = ChoiceBox::CurrentData(bitRate);
    if (rate == 0) {
        // A typed number goes in as typed; the page refuses it at Save when the camera cannot
        // take it, rather than save another rate without a word. An emptied edit keeps the
        // camera's rate here, and the page refuses it too.
        bool ok = false;
        const long long typed = custom->text().trimmed().toLongLong(&ok);
        // Text that is no number, or one too large for 64 bits, leaves ok false and keeps the
        // stored rate. Otherwise -5 is saved as 0 and 3000000000 as 2147483647.
        rate = ok ? int(std::clamp<long long>(typed, 0, std::numeric_limits<int32_t>::max())) : m_record.netBitRate(main, i);
    }
    m_record.setNetBitRate(main, i, rate);
}

void EncodeNetChannel::ResolutionChanged(int ch, bool main)
{
    const int i = m_record.networkIndex(ch);
    if (i < 0 || i >= L::MaxNetChannels || !m_record.isNetChannelUsable(i))
        return;
    QString& sizeText = main ? m_limits.sizeText : m_limits.subSizeText;
    // The size text follows the box even for a locked stream, while the limits and the bit-rate
    // list then stay as ShowStream left them.
    sizeText = (main ? m_w.resolution : m_w.subResolution)->currentText();
    if (m_record.netLocked(main, i))
        return;
    int& maxBitRate = main ? m_limits.maxBitRate : m_limits.subMaxBitRate;
    ChoiceLimits(i, main, sizeText, main ? m_limits.maxFps : m_limits.subMaxFps, maxBitRate);
    // The list is rebuilt for the new maximum around the rate in the record, so a rate picked but
    // not yet saved is not carried over.
    ShowBitRate(main, maxBitRate, m_record.netBitRate(main, i));
}

QString EncodeNetChannel::WhyDisabled(int ch, bool main) const
{
    const int i = m_record.networkIndex(ch);
    // A local channel's negative index gets this text too, so the caller has to ask about network
    // channels.
    if (i < 0 || i >= L::MaxNetChannels || !m_record.isNetChannelUsable(i))
        return tr("The recorder offers no settings for this camera.");
    return m_record.netLocked(main, i) ? tr("The camera does not let this stream be changed.") : QString();
}
