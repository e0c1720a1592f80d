#ifndef KVMESSAGEBOX_H
#define KVMESSAGEBOX_H

#include <QDialog>
#include <QPixmap>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QLabel;
class QVBoxLayout;

// The system's own frameless, application-modal message box. Its only entry is
// ShowMessage; a box lives for the duration of one call.
class KvMessageBox : public QDialog
{
    Q_OBJECT
public:
    // Button values, those of QMessageBox::StandardButton.
    enum Button { Ok = 0x400, Save = 0x800, Yes = 0x4000, No = 0x10000, Cancel = 0x400000, Discard = 0x800000 };

    // Shows TITLE and TEXT with the buttons whose bits are set in BUTTONS (always in the
    // order Ok, Yes, No, Save, Discard, Cancel) and blocks until the box closes. Returns the
    // value of the button clicked, or Ok when the box was closed any other way (Escape).
    // DEFAULT_BUTTON, when one of BUTTONS, has the focus and is what Return clicks. PARENT is
    // accepted for the callers' convenience; the box is always a parentless top-level window.
    static int ShowMessage(QWidget* parent, const QString& title, const QString& text, int buttons,
                           int defaultButton = 0);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KvMessageBox();

    void setMessageText(const QString& text);
    QPushButton* addButton(int value, const QString& caption);

    int m_result = Ok;
    QVBoxLayout* m_mainLayout = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QLabel* m_titleLabel = nullptr;
    QString m_text;
    bool m_wrapped = false; // a text of several lines
    int m_textWidth = 0;
    QPixmap m_shadow;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
};

#endif
