// The keyboard on the encode page's bit-rate lists: "Custom" chosen (Return, Space, a click,
// the open list) takes the focus on into its edit, "Custom" merely passed over by arrowing or
// typing through the closed list does not, and Return on it goes on into the edit.
#ifndef CUSTOMRATEKEYS_H
#define CUSTOMRATEKEYS_H

#include <QObject>

class QComboBox;
class QLineEdit;

class CustomRateKeys : public QObject
{
    Q_OBJECT
public:
    // The main and sub bit-rate lists with their custom edits; PARENT owns this.
    CustomRateKeys(QComboBox* mainBox, QLineEdit* mainCustom, QComboBox* subBox, QLineEdit* subCustom,
                   QObject* parent);

    // Whether the main (main = true) or sub list's last activation chose "Custom"; asked once,
    // when that list's selection is handled.
    bool takeChosen(bool main);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // [0] the sub stream's, [1] the main's.
    QComboBox* m_box[2];
    QLineEdit* m_custom[2];
    bool m_chosen[2] = {};
    bool m_keyMove = false; // the key being handled moves through a closed list
};

#endif
