#ifndef STATUSVOICEACCESSIBLE_H
#define STATUSVOICEACCESSIBLE_H

#include <QAccessibleWidget>

class StatusVoice;

// A status line's voice reaches screen readers as a notification named by what it says.
class StatusVoiceAccessible : public QAccessibleWidget
{
public:
    explicit StatusVoiceAccessible(StatusVoice* voice);
};

#endif
