#ifndef STATUSLINE_H
#define STATUSLINE_H

#include <QLabel>

class QTimer;
class StatusVoice;

// A line that tells what the window is doing or what came of it ("Saving…", "Saved"). Each
// new text is announced to screen readers as a notification (its StatusVoice), which they
// speak wherever the focus is.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    // The announcement follows the text by this much: a screen reader drops what arrives
    // amid the burst of changes that the window makes at the same moment (a page disabled,
    // a record shown), and speaks what comes once the burst is over.
    static constexpr int AnnounceDelayMs = 300;

    explicit StatusLine(QWidget* parent = nullptr);

    // Shows TEXT and announces it, even when it is the text already shown; SPOKEN, when
    // given, is what screen readers say instead (the whole of a shortened text).
    void announce(const QString& text, const QString& spoken = QString());

Q_SIGNALS:
    // The notification went out to screen readers, with the name they read.
    void announced(const QString& spoken);

private:
    void sendAnnouncement();

    QTimer* m_announce = nullptr;
    StatusVoice* m_voice = nullptr; // beside the line, in the same parent
};

#endif
