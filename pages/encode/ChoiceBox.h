// A combo box as the encode page uses it: filled from a ChoiceList, read back by item data.
#ifndef CHOICEBOX_H
#define CHOICEBOX_H

class ChoiceList;
class QComboBox;

namespace ChoiceBox {

// Replaces the items; the selection is left to the caller.
void Fill(QComboBox* box, const ChoiceList& list);
// Data of the current item, 0 when there is none.
int CurrentData(const QComboBox* box);

} // namespace ChoiceBox

#endif
