#ifndef ORVDLG_H
#define ORVDLG_H

#include "widgets/DropShadowWidget.h"

class QByteArray;
class QPushButton;
class QString;
class QVBoxLayout;

// Base of every configuration page: a content area the page fills, an optional button row
// wired to the console's get_config()/save_config(), and the record hand-over operations.
class OrvDlg : public DropShadowWidget
{
    Q_OBJECT
public:
    // Bits of the button set.
    enum Button { RefreshButton = 1, SaveButton = 2, ControlButton = 4 };

    // parent is also the receiver of the button connections and must offer the slots
    // get_config() and save_config().
    OrvDlg(QWidget* parent, int buttons, bool movable);

    // Copies a record of exactly RecordSize() bytes into the page and shows it; any other
    // call is ignored.
    virtual void SetConfig(void* data, int size) = 0;
    // Brings the page's record up to date from its widgets and copies it to out; returns 1,
    // or 0 (out untouched) for a null pointer, a wrong size or nothing to save, or
    // RefusedExplained (out untouched).
    virtual int GetConfig(void* out, int size) = 0;
    // GetConfig's result when the page refuses to hand over what its widgets hold and has
    // already told the user why in a message box of its own: nothing is to be sent, and
    // the save is over without a further message.
    static constexpr int RefusedExplained = -1;
    // GetConfig without a word to the user (no message box, nothing moved on screen), for
    // comparing what the widgets hold rather than for saving it.
    int collectQuietly(void* out, int size);
    // Size in bytes of the record this page takes.
    virtual int RecordSize() const = 0;
    // What the console's waiting line says while RECORD, as GetConfig handed it over, is being
    // saved; empty for the console's own "Saving\u2026".
    virtual QString savingText(const QByteArray& record) const;
    // What the outcome line says once the recorder took SENT; RUNSON: it said that it goes on
    // with the work after its answer. Empty for the console's own "Saved" or "Done".
    virtual QString savedText(const QByteArray& sent, bool runsOn) const;

    QPushButton* refreshButton() const { return m_refreshButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* controlButton() const { return m_controlButton; }

    // Return and Enter act on the focused push button inside scope, as Space does, and on
    // nothing else; true when a button was clicked.
    static bool clickFocusedButton(QWidget* scope);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Before the page is first shown its content is complete: the buttons go to the end of
    // the Tab order, as they come last in reading order.
    bool event(QEvent* event) override;
    // A page is a sub-window only so as to sit inside the console: Tab goes on from the
    // page to the rest of the console instead of cycling within the page.
    bool focusNextPrevChild(bool next) override;
    // A page is a dialog only in type: Escape belongs to the console around it, and Return
    // or Enter never reach a dialog's default-button handling.
    void keyPressEvent(QKeyEvent* event) override;

    // True inside collectQuietly: GetConfig refuses without telling.
    bool collectingQuietly() const { return m_quiet; }

    // Pages add their own layouts here.
    QVBoxLayout* contentLayout() const { return m_contentLayout; }

private:
    void putButtonsLast();

    QVBoxLayout* m_contentLayout = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_controlButton = nullptr;
    bool m_quiet = false;
};

#endif
