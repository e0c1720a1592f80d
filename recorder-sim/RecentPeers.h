// The addresses that logged in successfully lately, per account, so that the recorder can
// keep pre-login room for them which a flood from other addresses cannot take, and so that
// one account's logins never push another's addresses out. Bounded per account and in all,
// each entry with the wall-clock second of its last login; old entries age out. Saved in the
// state file.
#ifndef SIM_RECENTPEERS_H
#define SIM_RECENTPEERS_H

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

namespace sim {

class RecentPeers
{
public:
    // Per account.
    static constexpr int MaxEntries = 32;
    // Over all accounts.
    static constexpr int MaxTotal = 256;
    // A login older than this no longer counts.
    static constexpr int64_t KeepSeconds = 30 * 24 * 3600;
    // A login from a known address rewrites the state only when its time is this stale, so
    // that frequent logins do not mean frequent saves.
    static constexpr int64_t RefreshSeconds = 3600;

    // For any account.
    bool contains(const QString& peer, int64_t now) const;
    bool containsFor(const QString& peer, const QString& account, int64_t now) const;
    // The accounts that logged in from peer lately.
    QStringList accountsOf(const QString& peer, int64_t now) const;
    // Records a login of account from peer at now (seconds since the epoch); when the
    // account's list is full its least recent entry gives way, when all are full the least
    // recent of the account holding the most. True when the saved form changed enough to be
    // written.
    bool note(const QString& peer, const QString& account, int64_t now);
    int size() const { return m_entries.size(); }

    QJsonArray json() const;
    // From a state file: an array of {"address", "account", "at"} ("account" absent in files
    // of earlier versions: kept for no account in particular). Aged-out entries and times
    // ahead of now are dropped (the clock may have been set back); a malformed entry, more
    // than MaxEntries for one account or more than MaxTotal refuse the whole list.
    static bool fromJson(const QJsonValue& value, int64_t now, RecentPeers* out, QString* error);

private:
    struct Entry {
        QString peer;
        QString account;
        int64_t at = 0;
    };
    static bool fresh(const Entry& e, int64_t now) { return e.at <= now && now - e.at <= KeepSeconds; }
    // What gives way first: aged-out entries, then the least recent.
    static int64_t age(const Entry& e, int64_t now) { return fresh(e, now) ? now - e.at : INT64_MAX; }
    int countFor(const QString& account) const;
    int find(const QString& peer, const QString& account) const;
    // The entry to give way for a new one of account: its own least recent when its list is
    // full, else the least recent of the account holding the most; -1 when there is room.
    int giveWay(const QString& account, int64_t now) const;

    QVector<Entry> m_entries;
};

}

#endif
