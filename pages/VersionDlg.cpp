/*
 * Lays out captions and value labels in a grid and fills the values from the record handed to
 * SetConfig. The constructor leaves the values blank; each accepted record is copied into m_record
 * and rewrites all six texts from that copy. Data runs one way only, as GetConfig hands nothing
 * back.
 */
#include "pages/VersionDlg.h"

#include "records/RecordBytes.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cstring>

namespace VR = VersionRecord;

VersionDlg::VersionDlg(QWidget* parent, int buttons, bool movable)
    : OrvDlg(parent, buttons, movable)
{
    // Captions start without a parent; the grid reparents them. Values belong to the page.
    auto value = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        // Device texts are shown as they stand, never interpreted as markup.
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    m_versionCaption = new QLabel(tr("Software Version"));
    m_versionValue = value("versionValue");
    m_serialCaption = new QLabel(tr("SN"));
    m_serialValue = value("serialValue");
    m_videoInCaption = new QLabel(tr("Video In"));
    m_videoInValue = value("videoInValue");
    m_audioInCaption = new QLabel(tr("Audio In"));
    m_audioInValue = value("audioInValue");
    m_alarmInCaption = new QLabel(tr("Alarm In"));
    m_alarmInValue = value("alarmInValue");
    m_alarmOutCaption = new QLabel(tr("Alarm Out"));
    m_alarmOutValue = value("alarmOutValue");
    m_notice = new QLabel(tr("The version information is read from the recorder."));
    m_notice->setObjectName(QStringLiteral("notice"));
    // Wrapping keeps a long translation from being cut off.
    m_notice->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->addWidget(m_versionCaption, 0, 0);
    grid->addWidget(m_versionValue, 0, 1);
    grid->addWidget(m_serialCaption, 1, 0);
    grid->addWidget(m_serialValue, 1, 1);
    grid->addWidget(m_videoInCaption, 2, 0);
    grid->addWidget(m_videoInValue, 2, 1);
    grid->addWidget(m_audioInCaption, 3, 0);
    grid->addWidget(m_audioInValue, 3, 1);
    grid->addWidget(m_alarmInCaption, 4, 0);
    grid->addWidget(m_alarmInValue, 4, 1);
    grid->addWidget(m_alarmOutCaption, 5, 0);
    grid->addWidget(m_alarmOutValue, 5, 1);
    // Across both columns: in the captions' column alone it would break into three lines.
    grid->addWidget(m_notice, 6, 0, 1, 2);
    grid->setContentsMargins(80, 40, 40, 40);
    grid->setSpacing(20);
    // Until this call the grid has no owner, nor have the captions put into it without a parent.
    // Nesting it in the page's layout gives them one; otherwise they would be neither shown with
    // the page nor deleted with it.
    contentLayout()->addLayout(grid);
}

void VersionDlg::SetConfig(void* data, int size)
{
    // A record of any other length is dropped whole and the labels keep their previous texts. The
    // exact match also bounds the copy below, which reads VR::Size bytes.
    if (!data || size != VR::Size)
        return;
    std::memcpy(m_record, data, sizeof m_record);

    const int n = VR::Size;
    m_versionValue->setText(RecordBytes::utf8Text(m_record, n, VR::Version, VR::VersionSize));
    m_serialValue->setText(RecordBytes::utf8Text(m_record, n, VR::Serial, VR::SerialSize));
    // The counts are printed as plain decimal without grouping, so 0 shows as "0" rather than as a
    // blank.
    m_videoInValue->setText(QString::number(RecordBytes::i32(m_record, n, VR::VideoInputs)));
    m_audioInValue->setText(QString::number(RecordBytes::i32(m_record, n, VR::AudioInputs)));
    m_alarmInValue->setText(QString::number(RecordBytes::i32(m_record, n, VR::AlarmInputs)));
    m_alarmOutValue->setText(QString::number(RecordBytes::i32(m_record, n, VR::AlarmOutputs)));
}

int VersionDlg::GetConfig(void*, int)
{
    return 0;
}
