/*
 * Loads a combo box with pairs of text and data, reads the current data back and sizes the box for
 * given texts. No state is kept here; all of it lives in the box passed in.
 */
#include "pages/encode/ChoiceBox.h"

#include "records/ChoiceList.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

void ChoiceBox::Fill(QComboBox* box, const ChoiceList& list)
{
    // Clearing a filled box drops its index to -1 and the first item added makes it 0, so
    // currentIndexChanged fires unless the caller blocks signals.
    box->clear();
    for (const ChoiceList::Item& item : list.items)
        box->addItem(item.text, item.data);
}

int ChoiceBox::CurrentData(const QComboBox* box)
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

void ChoiceBox::FitWidth(QComboBox* box, const QStringList& texts)
{
    const QFontMetrics metrics = box->fontMetrics();
    int longest = 0;
    for (const QString& text : texts)
        longest = std::max(longest, metrics.horizontalAdvance(text));
    box->ensurePolished();
    // What the frame, the arrow and the margins take: a probe's width less its text field's.
    QStyleOptionComboBox option;
    option.initFrom(box);
    constexpr int Probe = 200;
    // If the style leaves 170 of the 200 for text, the frame takes 30; a longest text of 90 and a
    // space of 4 then give 124.
    option.rect = QRect(0, 0, Probe, box->sizeHint().height());
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    box->setMinimumWidth(longest + (Probe - field.width()) + metrics.horizontalAdvance(QLatin1Char(' ')));
}
