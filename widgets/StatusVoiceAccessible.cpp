/*
 * Gives the voice's accessible object the notification role.
 */
#include "widgets/StatusVoiceAccessible.h"

#include "widgets/StatusVoice.h"

StatusVoiceAccessible::StatusVoiceAccessible(StatusVoice* voice)
    : QAccessibleWidget(voice, QAccessible::Notification)
{
}
