#ifndef STATUSVOICE_H
#define STATUSVOICE_H

#include <QWidget>

// What a status line says to screen readers: a notification of no size that appears for an
// instant each time, which is when screen readers speak a notification. The line itself
// stays a plain label, so that showing it is not spoken a second time.
class StatusVoice : public QWidget
{
    Q_OBJECT
public:
    explicit StatusVoice(QWidget* parent);

    void say(const QString& text);
};

#endif
