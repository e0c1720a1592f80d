// The encode page's stream boxes, as its local and network halves fill and read them. The page
// owns the widgets; the halves get this set of pointers.
#ifndef ENCODEWIDGETS_H
#define ENCODEWIDGETS_H

class QCheckBox;
class QComboBox;
class QLineEdit;

struct EncodeWidgets {
    QComboBox* stream = nullptr;
    QComboBox* compression = nullptr;
    QComboBox* resolution = nullptr;
    QComboBox* subResolution = nullptr;
    QComboBox* fps = nullptr;
    QComboBox* subFps = nullptr;
    QComboBox* rateControl = nullptr;
    QComboBox* subRateControl = nullptr;
    QComboBox* quality = nullptr;
    QComboBox* subQuality = nullptr;
    QCheckBox* audio = nullptr;
    QCheckBox* subAudio = nullptr;
    QComboBox* bitRate = nullptr;
    QComboBox* subBitRate = nullptr;
    QLineEdit* custom = nullptr;
    QLineEdit* subCustom = nullptr;
};

#endif
