#include "pages/encode/ChoiceBox.h"

#include "records/ChoiceList.h"

#include <QComboBox>

void ChoiceBox::Fill(QComboBox* box, const ChoiceList& list)
{
    box->clear();
    for (const ChoiceList::Item& item : list.items)
        box->addItem(item.text, item.data);
}

int ChoiceBox::CurrentData(const QComboBox* box)
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}
