// The network-camera half of the encode page: a camera's main and first sub stream shown in the
// page's boxes from the choices and NetStreamBlocks of the record, and the boxes written back.
// The page owns the record, the widgets and the working values; this class only works on them.
#ifndef ENCODENETCHANNEL_H
#define ENCODENETCHANNEL_H

#include "pages/encode/EncodeWidgets.h"

#include <QCoreApplication>
#include <QString>

class EncodeRecord;

class EncodeNetChannel
{
    // Its texts are the page's own.
    Q_DECLARE_TR_FUNCTIONS(EncodeDlg)
public:
    // The page's boxes a camera is shown in; the rate-control and quality boxes hold their fixed
    // items already.
    using Widgets = EncodeWidgets;

    // Working values of the camera shown: set when it is shown and by the resolution boxes, read
    // when it is saved. They stay as they are while local channels are shown.
    struct Limits {
        int maxFps = 0;
        int maxBitRate = 0;
        QString compressionName;
        QString sizeText;
        int subMaxFps = 0;
        int subMaxBitRate = 0;
        QString subSizeText;
    };

    EncodeNetChannel(EncodeRecord& record, const Widgets& widgets, Limits& limits);

    // ch is a channel index; a local channel is left alone by all three.
    void Show(int ch);
    void Save(int ch);
    // After the main (main = true) or sub resolution box of network channel ch changed.
    void ResolutionChanged(int ch, bool main);
    // Why the main (main = true) or sub column of network channel ch is greyed out; empty
    // where it is not.
    QString WhyDisabled(int ch, bool main) const;

    // A channel the record has no settings for, or whose settings the recorder does not offer:
    // every stream widget empty and disabled and no audio boxes, so nothing on the page can be
    // chosen or saved, nor be taken for this channel's.
    void ShowNoSettings();

private:
    // Both columns enabled or disabled, and the main resolution and frame-rate lists emptied.
    void ResetColumns(bool enabled);
    void SetMainColumnEnabled(bool on);
    void SetSubColumnEnabled(bool on);
    void ShowStream(int i, bool main);
    // Highest frame and bit rate of the choice whose size text is sizeText.
    void ChoiceLimits(int i, bool main, const QString& sizeText, int& maxFps, int& maxBitRate) const;
    void ShowBitRate(bool main, int maxBitRate, int storedBitRate);
    void SaveStream(int i, bool main);

    EncodeRecord& m_record;
    const Widgets m_w;
    Limits& m_limits;
};

#endif
