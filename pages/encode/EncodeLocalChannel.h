// The local-channel half of the encode page: a local channel's main stream and first sub stream
// shown in the page's boxes from its LocalChannelBlock and the recorder's abilities, and the
// boxes written back. The page owns the record, the widgets and the sub-stream flag, and calls
// these in its own order; this class only works on them.
#ifndef ENCODELOCALCHANNEL_H
#define ENCODELOCALCHANNEL_H

#include "pages/encode/EncodeWidgets.h"
#include "records/EncodeCapability.h"

#include <QCoreApplication>


class EncodeLocalChannel
{
    // Its texts are the page's own.
    Q_DECLARE_TR_FUNCTIONS(EncodeDlg)
public:
    EncodeLocalChannel(EncodeRecord& record, const EncodeWidgets& widgets, int& subStreamFlag);

    // The local compressions and the device's sub streams in their boxes.
    void FillLists();
    // 1 when the device has a first sub stream, else 0; the sub column enabled by it.
    int EnableSubStream();
    // ch is a local channel 0..31 below the channel count; any other is left alone.
    void ShowMainStream(int ch);
    void ShowSubStream(int ch, int stream);
    // main non-zero: the main stream, else sub-stream entry 0.
    void SaveStream(int ch, int main);
    void ShowBitRate(int ch, int main);

    // Item nIndex of the main (main = true) or sub frame-rate box of channel ch written into
    // the record; false when there is nothing to write.
    bool SetFrameRate(int ch, bool main, int nIndex);
    // Item nSel of the main or sub resolution box written into the record, and into the
    // channel's group where it shares one resolution; false when there is nothing to write.
    bool SetResolution(int ch, bool main, int nSel);

    // After a resolution change of channel ch: its main (main = true) or sub frame-rate box
    // rebuilt for the new size. A rate above what the box then offers is lowered to its top,
    // and the rate the user had comes back with a later size that offers it. The rate lowered
    // from, 0 when none was.
    int FitFrameRate(int ch, bool main);
    // The rates kept from before a lowering: forgotten when a channel is shown anew.
    void ForgetLowered();

    // Why the main (main = true) or sub column of channel ch is greyed out; empty where it is not.
    QString WhyDisabled(int ch, bool main) const;

private:
    // The stream's lists put in its boxes and its stored values selected in them.
    void ShowStream(int ch, bool main, EncodeCapability::StreamLists lists);
    // A stored value the frame-rate box does not offer is shown as an item of its own.
    void OfferStoredFrameRate(QComboBox* box, ChoiceList& list, int stored);

    EncodeRecord& m_record;
    const EncodeWidgets m_w;
    int& m_subStreamFlag;
    // The rate each stream had before a resolution change lowered it, 0 for none; [1] the main's.
    int m_lowered[2] = {};
};

#endif
