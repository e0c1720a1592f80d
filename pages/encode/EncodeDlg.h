#ifndef ENCODEDLG_H
#define ENCODEDLG_H

#include "pages/OrvDlg.h"
#include "pages/encode/EncodeNetChannel.h"
#include "records/EncodeRecord.h"

#include <memory>

class BitRateValidator;
class ChoiceList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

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

protected:
    // Tells a move through the closed bit-rate list by key from a choice.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Names for a screen reader and the Tab order of the bit-rate row.
    void setUpKeyboardAccess();
    void FillStaticLists();
    void ShowChannel(int ch);
    int EnableSubStream();
    void ShowMainStream(int ch);
    void ShowSubStream(int ch, int stream);
    void SaveLocalStream(int ch, int main);
    void ShowBitRate(int ch, int main);
    void ShowNetData(int ch);
    void SaveNetData(int ch);

    // The local compressions and the device's sub streams, as a local channel shows them.
    void FillLocalLists();
    void BitRateChanged(bool main, int nIndex);
    void ResolutionChangedInGroup(bool main);
    // Tooltips that say why a column of the channel shown is greyed out, and the "Audio"
    // caption only where an audio box is shown.
    void ExplainChannel(int ch);

    QLabel* m_channelLabel = nullptr;
    QComboBox* m_channelBox = nullptr;
    QComboBox* m_streamBox = nullptr;
    QLabel* m_compressionLabel = nullptr;
    QComboBox* m_compressionBox = nullptr;
    QLabel* m_resolutionLabel = nullptr;
    QComboBox* m_resolutionBox = nullptr;
    QComboBox* m_subResolutionBox = nullptr;
    QLabel* m_fpsLabel = nullptr;
    QComboBox* m_fpsBox = nullptr;
    QComboBox* m_subFpsBox = nullptr;
    QLabel* m_rateControlLabel = nullptr;
    QComboBox* m_rateControlBox = nullptr;
    QComboBox* m_subRateControlBox = nullptr;
    QLabel* m_qualityLabel = nullptr;
    QComboBox* m_qualityBox = nullptr;
    QComboBox* m_subQualityBox = nullptr;
    QLabel* m_audioLabel = nullptr;
    QCheckBox* m_audioBox = nullptr;
    QCheckBox* m_subAudioBox = nullptr;
    QLabel* m_bitRateLabel = nullptr;
    QComboBox* m_bitRateBox = nullptr;
    QComboBox* m_subBitRateBox = nullptr;
    QLineEdit* m_customEdit = nullptr;
    QLineEdit* m_subCustomEdit = nullptr;
    // The custom edits' validators, set to the range of the stream shown.
    BitRateValidator* m_customValidator = nullptr;
    // "Custom" was chosen (Return, Space, a click, the open list), not passed over by key in the
    // closed list: the focus goes on into its edit. [0] the sub stream's, [1] the main's.
    bool m_customChosen[2] = {};
    bool m_keyMove = false; // the key being handled moves through a closed bit-rate list
    BitRateValidator* m_subCustomValidator = nullptr;
    int m_currentChannel = -1;
    int m_subStreamFlag = 0;
    EncodeRecord m_record;
    // Working values of the network channel shown, main and sub stream.
    EncodeNetChannel::Limits m_netLimits;
    // Shows and saves network channels on the record, the widgets and the working values above.
    std::unique_ptr<EncodeNetChannel> m_net;
};

#endif
