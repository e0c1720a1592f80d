// The encode page's widgets: captions and boxes created on the page in keyboard focus order
// with their style sheets, named for a screen reader, laid out in the page's grid, and the
// fixed rate-control and quality items in their boxes. The page fills and reads them.
#ifndef ENCODEFORM_H
#define ENCODEFORM_H

#include "pages/encode/EncodeWidgets.h"

#include <QCoreApplication>

class BitRateValidator;
class QBoxLayout;
class QComboBox;
class QLabel;
class QWidget;
class StatusLine;

class EncodeForm
{
    // Its texts are the page's own.
    Q_DECLARE_TR_FUNCTIONS(EncodeDlg)
public:
    // Creates them on PAGE and adds their grid to LAYOUT.
    EncodeForm(QWidget* page, QBoxLayout* layout);

    QLabel* channelLabel = nullptr;
    QComboBox* channelBox = nullptr;
    QLabel* compressionLabel = nullptr;
    QLabel* resolutionLabel = nullptr;
    QLabel* fpsLabel = nullptr;
    QLabel* rateControlLabel = nullptr;
    QLabel* qualityLabel = nullptr;
    QLabel* audioLabel = nullptr;
    QLabel* bitRateLabel = nullptr;
    EncodeWidgets w;
    // The custom edits' validators, set to the range of the stream shown.
    BitRateValidator* customValidator = nullptr;
    BitRateValidator* subCustomValidator = nullptr;
    // What a resolution change did to the frame rates, under the boxes; hidden while empty.
    StatusLine* fpsNote = nullptr;

private:
    void layOut(QBoxLayout* layout);
    // Names for a screen reader and the Tab order of the bit-rate row.
    void setUpKeyboardAccess();
};

#endif
