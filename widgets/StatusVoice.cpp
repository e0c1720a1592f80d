#include "widgets/StatusVoice.h"

StatusVoice::StatusVoice(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statusVoice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void StatusVoice::say(const QString& text)
{
    setAccessibleName(text);
    // Shown and gone at once: nothing to see, the appearance is what is heard.
    show();
    hide();
}
