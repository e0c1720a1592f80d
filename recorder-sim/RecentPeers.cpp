/*
 * Keeps a small list of peer addresses, each with the time of its last login, and converts it to
 * and from JSON. Both note() and fromJson() hold each address at most once, which lets lookups
 * stop at the first match. The caller passes in the current time, and entries are judged against
 * it when they are used; no timer removes them.
 */
#include "recorder-sim/RecentPeers.h"

#include <QHostAddress>
#include <QJsonObject>

namespace sim {

// Addresses are compared as text, so a peer must be spelled the same way in every call.
bool RecentPeers::contains(const QString& peer, int64_t now) const
{
    for (const Entry& e : m_entries)
        if (e.peer == peer)
            return fresh(e, now);
    return false;
}

bool RecentPeers::note(const QString& peer, int64_t now)
{
    if (peer.isEmpty())
        return false;
    int stalest = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.peer == peer) {
            // Worked out before e.at is overwritten, since it depends on the previous login. With
            // a last login at 1000, one at 4599 returns false and one at 4600 returns true.
            const bool worth = !fresh(e, now) || now - e.at >= RefreshSeconds;
            e.at = now;
            return worth;
        }
        // Aged-out entries and those ahead of now count as oldest; on a tie the earlier one in the
        // list is chosen.
        if (stalest < 0 || age(e, now) > age(m_entries[stalest], now))
            stalest = i;
    }
    if (m_entries.size() < MaxEntries)
        m_entries.append(Entry{peer, now});
    else
        m_entries[stalest] = Entry{peer, now};
    return true;
}

QJsonArray RecentPeers::json() const
{
    QJsonArray list;
    // Aged-out entries are written too; fromJson() drops them on loading.
    for (const Entry& e : m_entries)
        list.append(QJsonObject{{QStringLiteral("address"), e.peer}, {QStringLiteral("at"), double(e.at)}});
    return list;
}

bool RecentPeers::fromJson(const QJsonValue& value, int64_t now, RecentPeers* out, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = QStringLiteral("loginPeers: ") + why;
        return false;
    };
    // Filled apart from *out, so a refused list leaves the caller's entries unchanged.
    RecentPeers next;
    if (value.isUndefined() || value.isNull()) {
        *out = next;
        return true;
    }
    if (!value.isArray())
        return fail(QStringLiteral("expected a list"));
    const QJsonArray list = value.toArray();
    if (list.size() > MaxEntries)
        return fail(QStringLiteral("more than %1 entries").arg(MaxEntries));
    for (const QJsonValue& item : list) {
        const QJsonObject o = item.toObject();
        const QString peer = o.value(QStringLiteral("address")).toString();
        const QJsonValue at = o.value(QStringLiteral("at"));
        // Whole seconds inside what a double holds exactly.
        const double seconds = at.toDouble(-1);
        // The range tests come before the cast, because converting a double outside the int64_t
        // range is undefined.
        if (!item.isObject() || QHostAddress(peer).isNull() || !at.isDouble() || seconds < 0
            || seconds > 9007199254740992.0 || seconds != double(int64_t(seconds)))
            return fail(QStringLiteral("malformed entry"));
        Entry e{peer, int64_t(seconds)};
        bool seen = false;
        for (const Entry& kept : next.m_entries)
            seen = seen || kept.peer == peer;
        // The first fresh entry for an address wins; an aged-out one is not kept and so does not
        // block a later duplicate.
        if (!seen && fresh(e, now))
            next.m_entries.append(e);
    }
    *out = next;
    return true;
}

}
