/*
 * Shows a status text at once and has it spoken a little later. announce() sets the label and its
 * accessible name and starts a single-shot timer, whose timeout hands that name to the voice.
 */
#include "widgets/StatusLine.h"

#include "widgets/AccessibleFactory.h"
#include "widgets/StatusVoice.h"

#include <QTimer>

StatusLine::StatusLine(QWidget* parent)
    : QLabel(parent)
{
    AccessibleFactory::markScope(nullptr);
    m_announce = new QTimer(this);
    m_announce->setSingleShot(true);
    m_announce->setInterval(AnnounceDelayMs);
    connect(m_announce, &QTimer::timeout, this, &StatusLine::sendAnnouncement);
    m_voice = new StatusVoice(parent ? parent : this);
}

void StatusLine::announce(const QString& text, const QString& spoken)
{
    setText(text);
    setAccessibleName(spoken.isEmpty() ? text : spoken);
    show();
    raise();
    // Starting a running timer restarts it, so of two texts within the delay only the later is
    // spoken.
    m_announce->start();
}

void StatusLine::sendAnnouncement()
{
    // A line gone meanwhile (a read from the cache, over at once) says nothing more.
    if (!isVisible())
        return;
    m_voice->say(accessibleName());
    Q_EMIT announced(accessibleName());
}
