/*
 * Tells choosing the last item of either list from merely passing over it. The event filter sees a
 * key before the box does and notes in m_keyMove whether it only moves the selection; the box's
 * activated signal then turns that into m_chosen, which takeChosen hands out. Both lists share
 * m_keyMove, which a loss of focus resets.
 */
#include "pages/encode/CustomRateKeys.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

CustomRateKeys::CustomRateKeys(QComboBox* mainBox, QLineEdit* mainCustom, QComboBox* subBox, QLineEdit* subCustom,
                               QObject* parent)
    : QObject(parent), m_box{subBox, mainBox}, m_custom{subCustom, mainCustom}
{
    for (int main : {0, 1}) {
        QComboBox* box = m_box[main];
        box->installEventFilter(this);
        connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box, main](int index) {
            // With five items, a click on index 4 gives true; arrowing onto it, or activating
            // index 3, gives false and also drops an earlier choice not yet taken.
            m_chosen[main] = !m_keyMove && index == box->count() - 1;
            m_keyMove = false;
        });
    }
}

bool CustomRateKeys::takeChosen(bool main)
{
    const bool chosen = m_chosen[main];
    // Cleared on reading, so that a later index change made by code, which emits no activated,
    // does not pass for the user's choice.
    m_chosen[main] = false;
    return chosen;
}

bool CustomRateKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box[0] && watched != m_box[1])
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* box = static_cast<QComboBox*>(watched);
        // The comparison yields 1 for the main list and 0 for the sub list, matching the array
        // order.
        QLineEdit* custom = m_custom[box == m_box[1]];
        // Return on "Custom", reached by arrowing, chooses it: on into its edit.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && box->count() > 0
            && box->currentIndex() == box->count() - 1 && custom->isEnabled()) {
            custom->setFocus(Qt::OtherFocusReason);
            custom->selectAll();
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Alt+Down opens the list, where a choice is a choice.
            m_keyMove = !(key->modifiers() & Qt::AltModifier);
            break;
        default:
            // Type-ahead moves through the closed list as the arrows do.
            m_keyMove = !key->text().isEmpty() && key->text().at(0).isPrint() && key->key() != Qt::Key_Space;
            break;
        }
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusOut) {
        // Down on the last item activates nothing and leaves the flag set; without this reset, a
        // following click on "Custom" would count as a move.
        m_keyMove = false;
    }
    return QObject::eventFilter(watched, event);
}
