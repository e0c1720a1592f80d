// The simulated recorder's accounts: logins and their codes, sessions, locks, accounts the host
// adds, and the challenge an unknown user gets.
#include "kvnetsdk/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "recorder-sim/DeviceModel.h"
#include "support/ModelProbe.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using sim::DeviceModel;

namespace {

// A profile account entry with few key iterations, so that the login tables run quickly.
QJsonObject quickEntry(const QString& user, const QByteArray& password)
{
    // The salt is fresh for each entry. Salt and iterations go into the entry beside the key,
    // because a login has to derive the same key again from what the challenge returns.
    const QByteArray salt = KvAuth::randomBytes(KvAuth::SaltSize);
    const int iterations = 8;
    return QJsonObject{{"user", user},
                       {"salt", QString::fromLatin1(salt.toHex())},
                       {"iterations", iterations},
                       {"key", QString::fromLatin1(KvAuth::deriveKey(password, salt, iterations).toHex())}};
}

// Deriving is slow at the default iterations, so each key is derived once.
QByteArray keyFor(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // The cache lasts for the whole run and has no lock, so it must stay on the one thread that
    // runs the tests.
    static QHash<QByteArray, QByteArray> keys;
    // The id holds everything the key depends on. Without the salt, a password used again under a
    // new salt would be given the key of the old one. The zero bytes keep the end of one part from
    // running into the next.
    const QByteArray id = password + '\0' + salt + '\0' + QByteArray::number(iterations);
    if (!keys.contains(id))
        keys.insert(id, KvAuth::deriveKey(password, salt, iterations));
    return keys.value(id);
}

// One login round as the library does it, with the password the caller holds.
int attempt(DeviceModel& m, const QString& user, const QByteArray& password)
{
    // The challenge is asked for again on each attempt, so a salt replaced in between, as
    // addAccount() does in addedAccount(), is picked up.
    const sim::AccountChallenge c = m.challenge(user);
    return ModelProbe::attemptWithKey(m, user, keyFor(password, c.salt, c.iterations));
}

QByteArray runtimePassword()
{
    return KvAuth::randomBytes(12).toHex();
}

} // namespace

// Each slot loads a model of its own from profile JSON, with an account entry put in, and then
// logs in through attempt(). That helper asks the model for the user's challenge, derives the key
// from the salt and iterations in it, and hands the key to attemptWithKey(). Sessions, failures
// and locks are kept in the model, so within a slot the order of the attempts decides which code
// comes back.
class TestDeviceModelAccounts : public QObject, public ModelProbe
{
    Q_OBJECT

private slots:
    void login_data();
    void login();
    void logoutFreesSession();
    void lockClearsOnReload();
    void addedAccount();
    void unknownUserChallenge();
};

void TestDeviceModelAccounts::login_data()
{
    // With 0, wrong passwords lock nothing, as the row "no lock without option" shows with four of
    // them before a good login.
    QTest::addColumn<int>("lockAfter");
    // The number of logins answered as busy before the model starts to look at them.
    QTest::addColumn<int>("busy");
    // With 0 there is no limit that these rows reach: "success resets failures" logs in twice
    // without a logout.
    QTest::addColumn<int>("maxSessions");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QStringList>("steps");   // right, wrong, unknown
    // One code for each step, in the order of the steps.
    QTest::addColumn<QList<int>>("codes");

    QTest::newRow("right password") << 0 << 0 << 0 << true << QStringList{"right"} << QList<int>{0};
    QTest::newRow("wrong password") << 0 << 0 << 0 << true << QStringList{"wrong"} << QList<int>{1};
    QTest::newRow("unknown user") << 0 << 0 << 0 << true << QStringList{"unknown"} << QList<int>{2};
    // No step logs out, so the first two logins keep both slots and the third finds none.
    QTest::newRow("too many sessions") << 0 << 0 << 2 << true << QStringList{"right", "right", "right"}
                                       << QList<int>{0, 0, 4};
    // The last step has the right password and still gets 5, so the lock is looked at before a
    // login is granted.
    QTest::newRow("locked after three") << 3 << 0 << 0 << true << QStringList{"wrong", "wrong", "wrong", "right"}
                                        << QList<int>{1, 1, 1, 5};
    QTest::newRow("no lock without option") << 0 << 0 << 0 << true
                                            << QStringList{"wrong", "wrong", "wrong", "wrong", "right"}
                                            << QList<int>{1, 1, 1, 1, 0};
    // There are four wrong passwords against a limit of three. If the good login did not clear the
    // count, the first failure after it would be the third, and the last step would get 5 instead
    // of 0.
    QTest::newRow("success resets failures") << 3 << 0 << 0 << true
                                             << QStringList{"wrong", "wrong", "right", "wrong", "wrong", "right"}
                                             << QList<int>{1, 1, 0, 1, 1, 0};
    // With a limit of 1, a single counted failure would lock, so the two unknown logins before the
    // good one show that they count for nobody.
    QTest::newRow("unknown users never lock") << 1 << 0 << 0 << true << QStringList{"unknown", "unknown", "right"}
                                              << QList<int>{2, 2, 0};
    QTest::newRow("not remote") << 0 << 0 << 0 << false << QStringList{"right"} << QList<int>{6};
    // The password is judged before the remote right: the refusal 6 is given only to a caller who
    // holds the right password.
    QTest::newRow("not remote, wrong password") << 0 << 0 << 0 << false << QStringList{"wrong"} << QList<int>{1};
    // Busy comes before the password check, so the wrong password gets 7 as well. Each answer uses
    // up one of the two, and the third login is handled normally.
    QTest::newRow("busy first two") << 0 << 2 << 0 << true << QStringList{"right", "wrong", "right"}
                                    << QList<int>{7, 7, 0};
}

void TestDeviceModelAccounts::login()
{
    QFETCH(int, lockAfter);
    QFETCH(int, busy);
    QFETCH(int, maxSessions);
    QFETCH(bool, remote);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, codes);

    const QByteArray password = runtimePassword();
    QJsonObject entry = quickEntry(QStringLiteral("operator"), password);
    entry.insert(QStringLiteral("remote"), remote);
    QJsonObject root = profileObject(QStringLiteral("local8"));
    // Inserting replaces the value under the key, so this account is the only one the profile
    // brings.
    root.insert(QStringLiteral("accounts"), QJsonArray{entry});
    // The whole login object is replaced, so no option the profile sets there can change a row's
    // codes.
    root.insert(QStringLiteral("login"), QJsonObject{{"lockAfterFailures", lockAfter}, {"busyLogins", busy},
                                                    {"maxSessions", maxSessions}});
    DeviceModel m;
    QString error;
    QVERIFY2(m.loadProfileData(QJsonDocument(root).toJson(), &error), qPrintable(error));

    QList<int> got;
    for (const QString& step : steps) {
        if (step == QLatin1String("right"))
            got << attempt(m, QStringLiteral("operator"), password);
        else if (step == QLatin1String("wrong"))
            got << attempt(m, QStringLiteral("operator"), password + "x");
        else   // whatever key is used: the user does not exist
            got << attemptWithKey(m, QStringLiteral("operatorx"), KvAuth::randomBytes(KvAuth::KeySize));
    }
    // Comparing whole lists also catches a missing code, and a failure names the first index that
    // differs.
    QCOMPARE(got, codes);
}

void TestDeviceModelAccounts::logoutFreesSession()
{
    const QByteArray password = runtimePassword();
    QJsonObject entry = quickEntry(QStringLiteral("viewer"), password);
    // The limit stands on the account entry here, not in the login object that the table uses.
    entry.insert(QStringLiteral("maxSessions"), 1);
    QJsonObject root = profileObject(QStringLiteral("local8"));
    root.insert(QStringLiteral("accounts"), QJsonArray{entry});
    DeviceModel m;
    QString error;
    QVERIFY2(m.loadProfileData(QJsonDocument(root).toJson(), &error), qPrintable(error));
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), 0);
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), int(KV_LOGIN_TOO_MANY_SESSIONS));
    m.logout(QStringLiteral("viewer"));
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), 0);
    m.logout(QStringLiteral("viewer"));
    m.logout(QStringLiteral("viewer"));   // one too many does not open an extra slot
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), 0);
    // Had the second logout taken the count from 0 to -1, this login would still find a slot and
    // get 0.
    QCOMPARE(attempt(m, QStringLiteral("viewer"), password), int(KV_LOGIN_TOO_MANY_SESSIONS));
}

void TestDeviceModelAccounts::lockClearsOnReload()
{
    const QByteArray password = runtimePassword();
    QJsonObject root = profileObject(QStringLiteral("local8"));   // locks after 3 failures
    root.insert(QStringLiteral("accounts"), QJsonArray{quickEntry(QStringLiteral("admin"), password)});
    // The same bytes are loaded twice, so salt and key are equal both times and only the lock can
    // make a difference after the reload.
    const QByteArray profile = QJsonDocument(root).toJson();
    DeviceModel m;
    QString error;
    QVERIFY2(m.loadProfileData(profile, &error), qPrintable(error));
    // The third failure still reads as a bad password; the lock shows from the next attempt on.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(attempt(m, QStringLiteral("admin"), "not-" + password), int(KV_LOGIN_BAD_PASSWORD));
    QCOMPARE(attempt(m, QStringLiteral("admin"), password), int(KV_LOGIN_LOCKED));
    // A reload restarts the recorder: the lock is gone.
    QVERIFY2(m.loadProfileData(profile, &error), qPrintable(error));
    QCOMPARE(attempt(m, QStringLiteral("admin"), password), 0);
}

void TestDeviceModelAccounts::addedAccount()
{
    // An entry made for a run-time password holds only its salted key, and it logs in.
    const QByteArray first = runtimePassword();
    const QJsonObject entry = DeviceModel::makeAccountEntry(QStringLiteral("root"), first, sim::AccountRole::Administrator);
    // The password is hex text, which JSON writes without escapes, so a plain search of the bytes
    // would find it.
    QVERIFY(!QJsonDocument(entry).toJson().contains(first));
    QCOMPARE(entry.value(QStringLiteral("role")).toString(), QStringLiteral("administrator"));
    QJsonObject root = profileObject(QStringLiteral("hybrid"));
    root.insert(QStringLiteral("accounts"), QJsonArray{entry});
    const QByteArray profile = QJsonDocument(root).toJson();
    DeviceModel m;
    QString error;
    QVERIFY2(m.loadProfileData(profile, &error), qPrintable(error));
    // The name is taken from the entry whose role is administrator.
    QCOMPARE(m.adminUser(), QStringLiteral("root"));
    QCOMPARE(attempt(m, QStringLiteral("root"), first), 0);

    m.addAccount(QStringLiteral("guest"), first, sim::AccountRole::Operator);
    // An operator added later does not take the administrator's place.
    QCOMPARE(m.adminUser(), QStringLiteral("root"));
    // Added accounts outlive a reload.
    QVERIFY2(m.loadProfileData(profile, &error), qPrintable(error));
    // Kept from before the change, because the old key can only be derived with the old salt and
    // iterations.
    const sim::AccountChallenge before = m.challenge(QStringLiteral("guest"));
    QCOMPARE(attempt(m, QStringLiteral("guest"), first), 0);
    // A new password replaces the old key.
    const QByteArray second = runtimePassword();
    m.addAccount(QStringLiteral("guest"), second, sim::AccountRole::Operator);
    QVERIFY(m.challenge(QStringLiteral("guest")).salt != before.salt);
    // attempt() would derive from the new salt. Here the very key that logged in a moment ago is
    // sent, to show that the key itself no longer counts.
    QCOMPARE(attemptWithKey(m, QStringLiteral("guest"), keyFor(first, before.salt, before.iterations)),
             int(KV_LOGIN_BAD_PASSWORD));
    QCOMPARE(attempt(m, QStringLiteral("guest"), second), 0);

    // The profile as it stands, with no account put in, has no administrator, and the name is then
    // empty.
    DeviceModel none;
    QVERIFY(none.loadProfileData(profileBytes(QStringLiteral("hybrid")), &error));
    QCOMPARE(none.adminUser(), QString());
}

void TestDeviceModelAccounts::unknownUserChallenge()
{
    QJsonObject root = profileObject(QStringLiteral("local8"));
    root.insert(QStringLiteral("accounts"), QJsonArray{quickEntry(QStringLiteral("admin"), runtimePassword())});
    auto m = std::make_unique<DeviceModel>();
    QString error;
    QVERIFY2(m->loadProfileData(QJsonDocument(root).toJson(), &error), qPrintable(error));
    const sim::AccountChallenge known = m->challenge(QStringLiteral("admin"));
    // The same unknown name is asked for twice. A salt that changed between calls, or had another
    // length than a real one, would tell the caller that the user does not exist.
    const sim::AccountChallenge a1 = m->challenge(QStringLiteral("nobody"));
    const sim::AccountChallenge a2 = m->challenge(QStringLiteral("nobody"));
    const sim::AccountChallenge b = m->challenge(QStringLiteral("somebody"));
    QCOMPARE(a1.salt, a2.salt);
    QCOMPARE(a1.iterations, a2.iterations);
    QVERIFY(a1.salt != b.salt);
    QVERIFY(a1.salt != known.salt);
    QCOMPARE(a1.salt.size(), known.salt.size());
    // Compared with the constant and not with the known account, whose entry from quickEntry() has
    // only 8 iterations.
    QCOMPARE(a1.iterations, KvAuth::DefaultIterations);
    // Stable across a reload, but another recorder answers differently.
    QVERIFY(m->loadProfileData(profileBytes(QStringLiteral("local8")), &error));
    // The reload brings the profile's own accounts in place of the one above, so the salt for an
    // unknown name does not depend on which accounts are loaded.
    QCOMPARE(m->challenge(QStringLiteral("nobody")).salt, a1.salt);
    // A second model from the same profile: what sets the two salts apart belongs to the model and
    // not to the profile.
    auto other = loadedModel(QStringLiteral("local8"));
    QVERIFY(other->challenge(QStringLiteral("nobody")).salt != a1.salt);
}

QTEST_GUILESS_MAIN(TestDeviceModelAccounts)
#include "tst_devicemodelaccounts.moc"
