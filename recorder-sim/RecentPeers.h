// The addresses that logged in successfully lately, so that the recorder can keep pre-login
// room for them which a flood from other addresses cannot take. Bounded in number, each entry
// with the wall-clock second of its last login; old entries age out. Saved in the state file.
#ifndef SIM_RECENTPEERS_H
#define SIM_RECENTPEERS_H

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QVector>
#include <cstdint>

namespace sim {

class RecentPeers
{
public:
    static constexpr int MaxEntries = 32;
    // A login older than this no longer counts.
    static constexpr int64_t KeepSeconds = 30 * 24 * 3600;
    // A login from a known address rewrites the state only when its time is this stale, so
    // that frequent logins do not mean frequent saves.
    static constexpr int64_t RefreshSeconds = 3600;

    bool contains(const QString& peer, int64_t now) const;
    // Records a login of peer at now (seconds since the epoch); the least recent entry gives
    // way when the list is full. True when the saved form changed enough to be written.
    bool note(const QString& peer, int64_t now);
    int size() const { return m_entries.size(); }

    QJsonArray json() const;
    // From a state file: an array of {"address", "at"}. Aged-out entries and times ahead of
    // now are dropped (the clock may have been set back); a malformed entry or more than
    // MaxEntries refuse the whole list.
    static bool fromJson(const QJsonValue& value, int64_t now, RecentPeers* out, QString* error);

private:
    struct Entry {
        QString peer;
        int64_t at = 0;
    };
    static bool fresh(const Entry& e, int64_t now) { return e.at <= now && now - e.at <= KeepSeconds; }
    // What gives way first: aged-out entries, then the least recent.
    static int64_t age(const Entry& e, int64_t now) { return fresh(e, now) ? now - e.at : INT64_MAX; }

    QVector<Entry> m_entries;
};

}

#endif
