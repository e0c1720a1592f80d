/*
 * Keeps a bounded list of peer and account pairs, each with the time of its last login, and
 * answers who logged in lately. note() renews a known pair, or else adds a new one, in the slot
 * giveWay() picks if a limit is reached. The lookups by time skip entries that are no longer
 * fresh, yet these stay in the list and count toward the limits until they are overwritten. json()
 * and fromJson() carry the list to and from its saved form.
 */
#include "recorder-sim/RecentPeers.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>

namespace sim {

bool RecentPeers::contains(const QString& peer, int64_t now) const
{
    for (const Entry& e : m_entries)
        if (e.peer == peer && fresh(e, now))
            return true;
    return false;
}

// Finds aged-out entries too, so that note() renews them in place. A pair occurs at most once,
// since note() and fromJson() both look here before they append.
int RecentPeers::find(const QString& peer, const QString& account) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].peer == peer && m_entries[i].account == account)
            return i;
    return -1;
}

bool RecentPeers::containsFor(const QString& peer, const QString& account, int64_t now) const
{
    const int i = find(peer, account);
    return i >= 0 && fresh(m_entries[i], now);
}

// An account is listed once, as pairs are unique. An entry loaded without an account adds an empty
// string.
QStringList RecentPeers::accountsOf(const QString& peer, int64_t now) const
{
    QStringList accounts;
    for (const Entry& e : m_entries)
        if (e.peer == peer && fresh(e, now))
            accounts << e.account;
    return accounts;
}

int RecentPeers::countFor(const QString& account) const
{
    int n = 0;
    for (const Entry& e : m_entries)
        n += e.account == account;
    return n;
}

int RecentPeers::giveWay(const QString& account, int64_t now) const
{
    QString from;
    // The account's own limit is tested first: with 32 entries it replaces one of its own, even
    // when the whole list is full as well.
    if (countFor(account) >= MaxEntries) {
        from = account;
    } else if (m_entries.size() >= MaxTotal) {
        QHash<QString, int> counts;
        int most = 0;
        // Finds the largest holder in one pass. On a tie the account that reached the top count
        // first is kept: for entries A, B, B, A that is B.
        for (const Entry& e : m_entries)
            if (++counts[e.account] > most) {
                most = counts[e.account];
                from = e.account;
            }
    } else {
        return -1;
    }
    int stalest = -1;
    // Entries that are not fresh have the age INT64_MAX and so go first; among equal ages the
    // earliest in the list is taken.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].account == from && (stalest < 0 || age(m_entries[i], now) > age(m_entries[stalest], now)))
            stalest = i;
    return stalest;
}

bool RecentPeers::note(const QString& peer, const QString& account, int64_t now)
{
    if (peer.isEmpty())
        return false;
    const int known = find(peer, account);
    if (known >= 0) {
        Entry& e = m_entries[known];
        // Worked out before e.at moves, as it needs the old time. With a last login at 1000, one
        // at 4599 gives false and one at 4600 gives true.
        const bool worth = !fresh(e, now) || now - e.at >= RefreshSeconds;
        e.at = now;
        return worth;
    }
    const int gone = giveWay(account, now);
    if (gone < 0)
        m_entries.append(Entry{peer, account, now});
    else
        m_entries[gone] = Entry{peer, account, now};
    return true;
}

QJsonArray RecentPeers::json() const
{
    QJsonArray list;
    // Aged-out entries are written as well; fromJson() drops them. The time is a double because
    // that is how JSON numbers are held here.
    for (const Entry& e : m_entries)
        list.append(QJsonObject{{QStringLiteral("address"), e.peer},
                                {QStringLiteral("account"), e.account},
                                {QStringLiteral("at"), double(e.at)}});
    return list;
}

// *out is assigned only on success, so a refused list leaves it as it was. A missing or null value
// is a success that empties it.
bool RecentPeers::fromJson(const QJsonValue& value, int64_t now, RecentPeers* out, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = QStringLiteral("loginPeers: ") + why;
        return false;
    };
    RecentPeers next;
    if (value.isUndefined() || value.isNull()) {
        *out = next;
        return true;
    }
    if (!value.isArray())
        return fail(QStringLiteral("expected a list"));
    const QJsonArray list = value.toArray();
    if (list.size() > MaxTotal)
        return fail(QStringLiteral("more than %1 entries").arg(MaxTotal));
    QHash<QString, int> perAccount;
    for (const QJsonValue& item : list) {
        const QJsonObject o = item.toObject();
        const QString peer = o.value(QStringLiteral("address")).toString();
        const QJsonValue account = o.value(QStringLiteral("account"));
        const QJsonValue at = o.value(QStringLiteral("at"));
        // Whole seconds inside what a double holds exactly.
        const double seconds = at.toDouble(-1);
        // A missing time reads as -1 and is refused. The range tests stand before the cast, which
        // would be undefined for a double that int64_t cannot hold; 12.5 is cast to 12 and fails
        // the comparison.
        if (!item.isObject() || QHostAddress(peer).isNull() || !at.isDouble() || seconds < 0
            || seconds > 9007199254740992.0 || seconds != double(int64_t(seconds))
            || !(account.isUndefined() || account.isString()))
            return fail(QStringLiteral("malformed entry"));
        Entry e{peer, account.toString(), int64_t(seconds)};
        // Counted before the test below, so aged-out and repeated entries use up the limit too.
        if (++perAccount[e.account] > MaxEntries)
            return fail(QStringLiteral("more than %1 entries for one account").arg(MaxEntries));
        // Of a repeated pair the first fresh entry stays, even if a later one has a newer time.
        if (next.find(peer, e.account) < 0 && fresh(e, now))
            next.m_entries.append(e);
    }
    *out = next;
    return true;
}

}
