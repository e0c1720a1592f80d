// A combo box as the encode page uses it: filled from a ChoiceList, read back by item data.
#ifndef CHOICEBOX_H
#define CHOICEBOX_H

class ChoiceList;
class QComboBox;
class QStringList;

namespace ChoiceBox {

// Replaces the items; the selection is left to the caller.
void Fill(QComboBox* box, const ChoiceList& list);
// Data of the current item, 0 when there is none.
int CurrentData(const QComboBox* box);
// At least as wide as the longest of TEXTS needs, with a space to spare.
void FitWidth(QComboBox* box, const QStringList& texts);

} // namespace ChoiceBox

#endif
