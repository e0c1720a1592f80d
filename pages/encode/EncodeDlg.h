#ifndef ENCODEDLG_H
#define ENCODEDLG_H

#include "pages/OrvDlg.h"
#include "pages/encode/EncodeForm.h"
#include "pages/encode/EncodeLocalChannel.h"
#include "pages/encode/EncodeNetChannel.h"
#include "pages/encode/EncodeWidgets.h"
#include "records/CustomRateCheck.h"
#include "records/EncodeRecord.h"
#include "records/FieldMerge.h"

#include <memory>

class CustomRateKeys;
class QComboBox;

// Streams of one channel at a time: compression, resolution, frame rate, rate control,
// quality, audio and bit rate of the main stream and the first sub stream. Local channels
// keep their settings in LocalChannelBlocks, network cameras in NetStreamBlocks; every list
// comes from the recorder's abilities in the record, through the encode model.
class EncodeDlg : public OrvDlg
{
    Q_OBJECT
public:
    // The console passes (itself, 3, false).
    explicit EncodeDlg(QWidget* parent, int buttons = RefreshButton | SaveButton, bool movable = false);

    void SetConfig(void* data, int size) override;
    int GetConfig(void* out, int size) override;
    int RecordSize() const override { return EncodeRecord::Size; }

    // Channel index shown, -1 while none is.
    int currentChannel() const { return m_currentChannel; }

signals:
    void showInfo(int);

private slots:
    void ShowEncode(int nIndex);
    void comboxChannelChanged(int nSel);
    void comboxBitRateControlChanged(int nSel);
    void comboxSubBitRateControlChanged(int nSel);
    void comboxResolutionChanged(int nSel);
    void comboxSubResolutionChanged(int nSel);
    void comboxFpsChanged(int nIndex);
    void comboxSubFpsChanged(int nIndex);
    void comboxBitRateChanged(int nIndex);
    void comboxSubBitRateChanged(int nIndex);

private:
    void FillStaticLists();
    void ShowChannel(int ch);
    int EnableSubStream();
    void ShowMainStream(int ch);
    void ShowSubStream(int ch, int stream);
    void SaveLocalStream(int ch, int main);
    void ShowBitRate(int ch, int main);
    void ShowNetData(int ch);
    void SaveNetData(int ch);

    void BitRateChanged(bool main, int nIndex);
    // Says that the main (main = true) or sub stream's frame rate was lowered from FROM to what
    // its box shows by a new resolution; FROM 0 takes the line back.
    void sayFrameRateLowered(bool main, int from);
    // Tooltips that say why a column of the channel shown is greyed out, and the "Audio"
    // caption only where an audio box is shown.
    void ExplainChannel(int ch);

    // Looking is not editing: the settings of channel ch that its widgets change are only
    // those the user changed since it was shown.
    FieldMerge::Fields channelFields(int ch) const;
    // The record as the widgets of channel ch (shown) would leave it; the page's record
    // itself stays as it is.
    EncodeRecord collectChannel(int ch);
    // record with what the user changed on channel ch since it was shown.
    void applyChannelEdits(int ch, EncodeRecord& record);
    // Shows channel ch without writing anything of its own into the record, and remembers
    // what its widgets collect once the queued list updates have run.
    void showWithoutWriting(int ch);
    // A typed bit rate outside what the stream takes, or none, in the record a Save would send.
    bool findRateProblem(const EncodeRecord& outgoing, CustomRateCheck::Problem* problem) const;
    int refuseRate(const CustomRateCheck::Problem& problem);
    // The custom-rate range of the stream shown, or of local channel ch's stream.
    BitRate::Range customRange(int ch, bool main) const;
    CustomRateCheck::CameraRanges cameraRanges() const;

    EncodeForm m_form;
    // The stream boxes, shared with the local and network halves.
    const EncodeWidgets& m_w;
    CustomRateKeys* m_rateKeys = nullptr;
    int m_currentChannel = -1;
    int m_subStreamFlag = 0;
    EncodeRecord m_record;
    EncodeRecord m_read;             // the record as it arrived
    EncodeRecord m_shownChannel;     // what the widgets of channel m_snapshotChannel collected when shown
    EncodeRecord m_shownRecord;      // the record then
    int m_snapshotChannel = -1;
    // What a resolution change lowered, the sub and the main stream's line.
    QString m_fpsNotes[2];
    // Cameras left with a typed rate outside their range.
    CustomRateCheck m_rateCheck;
    // Working values of the network channel shown, main and sub stream.
    EncodeNetChannel::Limits m_netLimits;
    // Show and save local channels and network cameras on the record, the widgets and the
    // values above.
    std::unique_ptr<EncodeLocalChannel> m_local;
    std::unique_ptr<EncodeNetChannel> m_net;
};

#endif
