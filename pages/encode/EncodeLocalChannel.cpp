#include "pages/encode/EncodeLocalChannel.h"

#include "pages/encode/ChoiceBox.h"
#include "records/BitRate.h"
#include "records/ChoiceList.h"
#include "records/EncodeCapability.h"
#include "records/EncodeRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace L = EncodeLayout;

namespace {

constexpr int Main = EncodeRecord::MainStream;
constexpr int Sub = 0; // the page shows and saves sub-stream entry 0 only

} // namespace

EncodeLocalChannel::EncodeLocalChannel(EncodeRecord& record, const EncodeWidgets& widgets, int& subStreamFlag)
    : m_record(record), m_w(widgets), m_subStreamFlag(subStreamFlag)
{
}

void EncodeLocalChannel::FillLists()
{
    ChoiceBox::Fill(m_w.compression, EncodeCapability::CompressionChoices(m_record));
    m_w.stream->clear();
    const uint32_t flags = m_record.streamFlags();
    if (flags & 2u)
        m_w.stream->insertItem(0, tr("Minor Stream1"), 0);
    if (flags & 4u)
        m_w.stream->insertItem(1, tr("Minor Stream2"), 1);
}

int EncodeLocalChannel::EnableSubStream()
{
    const int on = EncodeCapability::SubStreamFlag(m_record);
    for (QWidget* w : std::initializer_list<QWidget*>{m_w.stream, m_w.subResolution, m_w.subFps, m_w.subRateControl,
                                                      m_w.subQuality, m_w.subAudio, m_w.subBitRate})
        w->setEnabled(on == 1);
    return on;
}

void EncodeLocalChannel::ShowMainStream(int ch)
{
    if (ch < 0 || ch >= m_record.channelCount() || ch >= L::MaxLocalChannels)
        return;
    ShowStream(ch, true, EncodeCapability::FillMainLists(m_record, ch, m_subStreamFlag));
}

void EncodeLocalChannel::ShowSubStream(int ch, int stream)
{
    if (ch < 0 || ch >= m_record.channelCount() || ch >= L::MaxLocalChannels || stream < 0 || stream > 2)
        return;
    ShowStream(ch, false, EncodeCapability::FillSubLists(m_record, ch, stream, m_subStreamFlag));
}

void EncodeLocalChannel::ShowStream(int ch, bool main, EncodeCapability::StreamLists lists)
{
    const int stream = main ? Main : Sub;
    QComboBox* resolution = main ? m_w.resolution : m_w.subResolution;
    QComboBox* fps = main ? m_w.fps : m_w.subFps;
    QComboBox* rateControl = main ? m_w.rateControl : m_w.subRateControl;
    QComboBox* quality = main ? m_w.quality : m_w.subQuality;
    QCheckBox* audio = main ? m_w.audio : m_w.subAudio;
    {
        const QSignalBlocker resolutionBlocker(resolution);
        const QSignalBlocker fpsBlocker(fps);
        ChoiceBox::Fill(resolution, lists.resolutions);
        if (!main)
            resolution->setCurrentIndex(lists.resolutions.selected);
        ChoiceBox::Fill(fps, lists.frameRates);
    }

    if (ch < m_record.audioCount()) {
        audio->show();
        audio->setChecked(m_record.audio(ch, stream) != 0);
    } else {
        audio->hide();
    }

    if (main) {
        // A network camera may have left the main column disabled.
        m_w.rateControl->setEnabled(true);
        m_w.bitRate->setEnabled(true);
    }
    const uint8_t rc = m_record.rateControl(ch, stream);
    // A code other than CBR/VBR leaves the box without a current item, and the byte as it is.
    rateControl->setCurrentIndex(rc);
    quality->setEnabled(rc != 0);

    {
        const QSignalBlocker blocker(fps);
        OfferStoredFrameRate(fps, lists.frameRates, m_record.frameRate(ch, stream));
        const int index = EncodeCapability::SelectFrameRate(m_record, ch, main, lists.frameRates);
        if (index >= 0)
            fps->setCurrentIndex(index);
        if (main)
            fps->setEnabled(fps->count() > 0);
    }

    if (main && m_w.compression->count() > 0) {
        m_w.compression->setEnabled(true);
        // A code the recorder does not offer shows no item and is kept.
        m_w.compression->setCurrentIndex(m_w.compression->findData(int(m_record.compression(ch, Main))));
    } else if (main) {
        m_w.compression->setEnabled(false);
    }

    if (resolution->count() > 0) {
        resolution->setEnabled(true);
        const QSignalBlocker blocker(resolution);
        resolution->setCurrentIndex(lists.resolutions.indexOfData(m_record.resolution(ch, stream)));
    } else {
        resolution->setEnabled(false);
    }

    quality->setCurrentIndex(EncodeCapability::SelectQuality(m_record, ch, main));
}

void EncodeLocalChannel::SaveStream(int ch, int main)
{
    if (ch < 0 || ch >= L::MaxLocalChannels || m_record.isNetworkChannel(ch))
        return;
    // Without a sub stream the sub column shows another channel's values, or none at all.
    if (!main && m_subStreamFlag != 1)
        return;
    const int stream = main ? Main : Sub;
    QComboBox* rateControl = main ? m_w.rateControl : m_w.subRateControl;
    QComboBox* quality = main ? m_w.quality : m_w.subQuality;
    QComboBox* bitRate = main ? m_w.bitRate : m_w.subBitRate;
    QLineEdit* custom = main ? m_w.custom : m_w.subCustom;

    // A box without a current item keeps the stored field: the user chose nothing there.
    if (rateControl->currentIndex() >= 0)
        m_record.setRateControl(ch, stream, uint8_t(rateControl->currentIndex()));
    if (main && m_w.compression->currentIndex() >= 0)
        m_record.setCompression(ch, Main, uint8_t(ChoiceBox::CurrentData(m_w.compression)));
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
        // An emptied edit keeps the stored rate here; the page refuses it at Save.
        bool ok = false;
        const long long typed = custom->text().trimmed().toLongLong(&ok);
        if (!ok || typed == m_record.bitRate(ch, stream))
            return;
        // More than the field holds goes in as none, which no range takes.
        m_record.setBitRate(ch, stream, uint16_t(typed >= 0 && typed <= BitRate::LocalMaxBitRate ? typed : 0));
    }
}

void EncodeLocalChannel::ShowBitRate(int ch, int main)
{
    if (ch < 0 || ch >= L::MaxLocalChannels || m_record.isNetworkChannel(ch))
        return;
    QComboBox* box = main ? m_w.bitRate : m_w.subBitRate;
    const ChoiceList list = BitRate::ShowBitRate(m_record, ch, main != 0);
    // Not blocked: the queued slot calls leave the custom edit matching the final selection.
    ChoiceBox::Fill(box, list);
    box->setCurrentIndex(list.selected);
}

bool EncodeLocalChannel::SetFrameRate(int ch, bool main, int nIndex)
{
    QComboBox* box = main ? m_w.fps : m_w.subFps;
    if (ch < 0 || box->count() == 0 || m_record.isNetworkChannel(ch) || nIndex < 0)
        return false;
    if (ch >= L::MaxLocalChannels || nIndex >= box->count())
        return false;
    m_record.setFrameRate(ch, main ? Main : Sub, uint8_t(box->itemData(nIndex).toInt()));
    m_lowered[main] = 0; // the user's own choice now
    return true;
}

bool EncodeLocalChannel::SetResolution(int ch, bool main, int nSel)
{
    QComboBox* box = main ? m_w.resolution : m_w.subResolution;
    // An index beyond the box would read no item and write code 0.
    if (ch < 0 || ch >= L::MaxLocalChannels || m_record.isNetworkChannel(ch) || nSel < 0 || nSel >= box->count())
        return false;
    m_record.setResolution(ch, main ? Main : Sub, uint8_t(box->itemData(nSel).toInt()));
    EncodeCapability::ShareGroupResolution(m_record, ch, main, m_subStreamFlag);
    return true;
}

int EncodeLocalChannel::FitFrameRate(int ch, bool main)
{
    if (ch < 0 || ch >= m_record.channelCount() || ch >= L::MaxLocalChannels || m_record.isNetworkChannel(ch))
        return 0;
    const int stream = main ? Main : Sub;
    // Built on a copy: the builders' own writes (streams switched on or off) are no choice of
    // the user's.
    EncodeRecord scratch = m_record;
    ChoiceList rates = main ? EncodeCapability::FillMainLists(scratch, ch, m_subStreamFlag).frameRates
                            : EncodeCapability::FillSubLists(scratch, ch, 0, m_subStreamFlag).frameRates;
    if (rates.isEmpty())
        return 0;
    const int wanted = m_lowered[main] > 0 ? m_lowered[main] : m_record.frameRate(ch, stream);
    const int top = rates.dataAt(rates.count() - 1);
    const bool lower = rates.indexOfData(wanted) < 0 && wanted > top;
    const int rate = lower ? top : wanted;
    QComboBox* box = main ? m_w.fps : m_w.subFps;
    {
        const QSignalBlocker blocker(box);
        ChoiceBox::Fill(box, rates);
        OfferStoredFrameRate(box, rates, rate);
        box->setCurrentIndex(rates.indexOfData(rate));
    }
    m_record.setFrameRate(ch, stream, uint8_t(rate));
    m_lowered[main] = lower ? wanted : 0;
    return m_lowered[main];
}

void EncodeLocalChannel::ForgetLowered()
{
    m_lowered[0] = m_lowered[1] = 0;
}

void EncodeLocalChannel::OfferStoredFrameRate(QComboBox* box, ChoiceList& list, int stored)
{
    if (stored <= 0 || list.isEmpty() || list.indexOfData(stored) >= 0)
        return;
    // Shown as the recorder holds it, marked so, rather than as the list's nearest.
    const QString text = tr("%1 (as stored)").arg(stored);
    list.append(text, stored);
    const QSignalBlocker blocker(box);
    box->addItem(text, stored);
}

QString EncodeLocalChannel::WhyDisabled(int ch, bool main) const
{
    if (ch >= L::MaxLocalChannels)
        return tr("The recorder offers no settings for this channel.");
    if (!main && m_subStreamFlag != 1)
        return tr("The recorder has no sub stream.");
    return QString();
}
