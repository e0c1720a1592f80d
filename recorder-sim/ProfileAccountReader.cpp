/*
 * Reads the login limits and the account list from the profile into d. Each account goes through
 * readAccount, which has a parser of its own and knows nothing of the entry's place in the list;
 * read() reports its error again under the path of that entry. The role names are kept in roleName
 * alone, and roleFromName searches through it.
 */
#include "recorder-sim/ProfileAccountReader.h"

#include "kvnetsdk/proto/Auth.h"
#include "recorder-sim/ProfileParser.h"

#include <QJsonArray>

namespace sim {

void ProfileAccountReader::read(const QJsonObject& root)
{
    const QString path = QStringLiteral("login");
    const QJsonObject o = p.object(root, "login", QString(), false);
    p.keys(o, path, {"lockAfterFailures", "lockSeconds", "busyLogins", "maxSessions"});
    d.lockAfterFailures = int(p.integer(o, "lockAfterFailures", path, 0, 0, 1000));
    d.lockSeconds = int(p.integer(o, "lockSeconds", path, 60, 1, 3600));
    d.busyLogins = int(p.integer(o, "busyLogins", path, 0, 0, 1000));
    d.maxSessions = int(p.integer(o, "maxSessions", path, 0, 0, 1000));

    const QString apath = QStringLiteral("accounts");
    const QJsonArray accounts = p.array(root, "accounts", QString(), 64);
    // Ends at the first bad entry. That entry is still appended, as a default account, so the list
    // is usable only if p has not failed.
    for (int i = 0; i < accounts.size() && !p.failed(); ++i) {
        SimAccount a;
        QString why;
        if (!readAccount(p.objectAt(accounts, i, apath), &a, &why))
            p.fail(ProfileParser::item(apath, i), why);
        // The new account is not in the list yet, so it cannot match itself. The comparison is
        // case-sensitive.
        for (const SimAccount& other : qAsConst(d.accounts))
            if (other.user == a.user)
                p.fail(ProfileParser::item(apath, i), QStringLiteral("user '%1' appears twice").arg(a.user));
        d.accounts << a;
    }
}

// Writes *out only on success; error may be null. The paths are empty, so an error names the bare
// key, such as "salt", and the caller adds the position.
bool ProfileAccountReader::readAccount(const QJsonObject& entry, SimAccount* out, QString* error)
{
    ProfileParser p;
    p.keys(entry, QString(), {"user", "salt", "iterations", "key", "role", "admin", "maxSessions", "remote"});
    SimAccount a;
    a.user = QString::fromUtf8(p.text(entry, "user", QString(), nullptr, 32));
    // The checks made here run only while nothing has failed, so a missing text is not reported a
    // second time as empty.
    if (!p.failed() && a.user.isEmpty())
        p.fail(QStringLiteral("user"), QStringLiteral("empty"));
    a.salt = QByteArray::fromHex(p.text(entry, "salt", QString(), nullptr, 257));
    if (!p.failed() && a.salt.isEmpty())
        p.fail(QStringLiteral("salt"), QStringLiteral("expected hex digits"));
    a.iterations = int(p.integer(entry, "iterations", QString(), KvAuth::DefaultIterations, 1, KvAuth::MaxIterations));
    a.key = QByteArray::fromHex(p.text(entry, "key", QString(), nullptr, 2 * KvAuth::KeySize + 1));
    if (!p.failed() && a.key.size() != KvAuth::KeySize)
        p.fail(QStringLiteral("key"), QStringLiteral("expected %1 hex bytes").arg(KvAuth::KeySize));
    // "admin": true, from entries made before roles, is the administrator role.
    const bool admin = p.boolean(entry, "admin", QString(), false);
    // Starting value for entries without a "role"; a valid "role" below replaces it. "admin": true
    // with "operator" is refused, while "admin": false with "administrator" passes.
    a.role = admin ? AccountRole::Administrator : AccountRole::Viewer;
    if (entry.contains(QStringLiteral("role"))) {
        const QJsonValue rv = entry.value(QStringLiteral("role"));
        if (!rv.isString() || !roleFromName(rv.toString(), &a.role))
            p.fail(QStringLiteral("role"), QStringLiteral("expected \"administrator\", \"operator\" or \"viewer\""));
        else if (admin && a.role != AccountRole::Administrator)
            p.fail(QStringLiteral("admin"), QStringLiteral("contradicts the role"));
    }
    a.maxSessions = int(p.integer(entry, "maxSessions", QString(), 0, 0, 1000));
    a.remote = p.boolean(entry, "remote", QString(), true);
    if (p.failed()) {
        if (error)
            *error = p.error;
        return false;
    }
    *out = a;
    return true;
}

QString ProfileAccountReader::roleName(AccountRole role)
{
    switch (role) {
    case AccountRole::Administrator: return QStringLiteral("administrator");
    case AccountRole::Operator: return QStringLiteral("operator");
    case AccountRole::Viewer: break;
    }
    return QStringLiteral("viewer");
}

// Matches case-sensitively and leaves *role alone when nothing fits. A new role needs a case in
// roleName and a place in this list.
bool ProfileAccountReader::roleFromName(const QString& name, AccountRole* role)
{
    for (AccountRole r : {AccountRole::Viewer, AccountRole::Operator, AccountRole::Administrator})
        if (name == roleName(r)) {
            *role = r;
            return true;
        }
    return false;
}

}
