#include "recorder-sim/DeviceModel.h"

#include "kvnetsdk/kvnetsdk.h"
#include "recorder-sim/AccountState.h"
#include "recorder-sim/BlockRequest.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DeviceStateFile.h"
#include "recorder-sim/DiskState.h"
#include "recorder-sim/EncodeState.h"
#include "recorder-sim/ProfileReader.h"
#include "recorder-sim/RecordState.h"
#include "recorder-sim/SimFamily.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace sim {

// The lock and the images are the model's; each record family's requests are served by its
// own state (one a family of SimFamily, in its order), on the live image.
struct DeviceModel::Impl {
    Impl();

    // The state of the family that serves a request, with its block; false when none does.
    bool serves(SimBlock::Request request, int32_t code, const SimBlock** block, RecordState** state) const;
    template <class State> State& family() const;
    void restart();

    mutable QMutex mutex;
    bool loaded = false;
    DeviceImage profile;   // as loaded, before any saved state: the reference for locked fields
    DeviceImage image;
    DeviceImage atLoad;    // image as the last load left it
    DeviceStateFile file;
    AccountState accounts{image};
    std::vector<std::unique_ptr<RecordState>> states;
};

DeviceModel::Impl::Impl()
{
    for (const SimFamily& f : SimFamily::all())
        states.push_back(f.makeState ? f.makeState(image, file) : std::unique_ptr<RecordState>(new RecordState(image, file)));
}

bool DeviceModel::Impl::serves(SimBlock::Request request, int32_t code, const SimBlock** block, RecordState** state) const
{
    int f = -1;
    *block = SimFamily::find(request, code, &f);
    if (!*block || f < 0 || f >= int(states.size()))
        return false;
    *state = states[size_t(f)].get();
    return true;
}

// The families' own requests beyond reads and writes of their blocks (the disk commands, the
// network encode streams).
template <class State> State& DeviceModel::Impl::family() const
{
    for (const auto& s : states)
        if (auto* found = dynamic_cast<State*>(s.get()))
            return *found;
    Q_UNREACHABLE();
}

void DeviceModel::Impl::restart()
{
    for (const auto& s : states)
        s->restart();
    // Earlier failures and locks are forgotten.
    accounts.restart();
}

DeviceModel::DeviceModel() : d(new Impl) {}

// Defined here, where Impl is complete; the unique_ptr could not delete it from the header, which
// only declares it.
DeviceModel::~DeviceModel() = default;

// A file found at path wins over a compiled-in profile of the same name. Otherwise both "x" and
// "x.json" open ":/profiles/x.json", since the suffix is added only when missing. A path with a
// slash is never looked up there. On failure *data is left as it was.
bool DeviceModel::readProfile(const QString& path, QByteArray* data, QString* error)
{
    QFile f(path);
    // A bare name selects a compiled-in profile.
    if (!f.exists() && !path.contains(QLatin1Char('/')))
        f.setFileName(QStringLiteral(":/profiles/") + path +
                      (path.endsWith(QLatin1String(".json")) ? QString() : QStringLiteral(".json")));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read profile %1: %2").arg(path, f.errorString());
        return false;
    }
    *data = f.readAll();
    return true;
}

bool DeviceModel::loadProfile(const QString& path, QString* error)
{
    QByteArray data;
    if (!readProfile(path, &data, error))
        return false;
    // Collected apart from error, so that the path can be put in front of the reason and a null
    // error is still allowed.
    QString why;
    if (!loadProfileData(data, &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

bool DeviceModel::loadProfileData(const QByteArray& json, QString* error)
{
    DeviceImage next;
    if (!ProfileReader::read(json, &next, error))
        return false;
    QMutexLocker lock(&d->mutex);
    const DeviceImage reference = next;
    if (!d->file.path().isEmpty() && !DeviceStateFile::read(d->file.path(), reference, &next, error))
        return false;
    d->accounts.addTo(&next);
    d->profile = reference;
    d->image = next;
    d->atLoad = next;
    d->loaded = true;
    // A reload restarts the recorder.
    d->restart();
    return true;
}

bool DeviceModel::setStateFile(const QString& path, QString* error)
{
    QMutexLocker lock(&d->mutex);
    // An empty path ends the saving; the image keeps what it holds.
    if (path.isEmpty()) {
        d->file.setPath(QString());
        return true;
    }
    if (!DeviceStateFile::probe(path, error))
        return false;
    // Without a profile there is nothing to apply the state to yet. The path is still stored, and
    // loadProfileData() reads the file later.
    if (d->loaded) {
        DeviceImage next = d->image;
        if (!DeviceStateFile::read(path, d->profile, &next, error))
            return false;
        d->image = next;
    }
    // Set last, so a failed probe or read leaves the former state file in use.
    d->file.setPath(path);
    return true;
}

bool DeviceModel::loadStateData(const QByteArray& data, QString* error)
{
    QMutexLocker lock(&d->mutex);
    // Saved state is applied on top of an image and checked with the profile as reference, so a
    // profile must come first.
    if (!d->loaded) {
        if (error)
            *error = QStringLiteral("no profile loaded");
        return false;
    }
    DeviceImage next = d->image;
    if (!DeviceStateFile::apply(data, d->profile, &next, error))
        return false;
    // Changes the live image only: no state file is written, and atLoad stays as it was.
    d->image = next;
    return true;
}

void DeviceModel::revertToLoad()
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return;
    d->image = d->atLoad;
    d->restart();
}

void DeviceModel::addAccount(const QString& user, const QByteArray& password, AccountRole role)
{
    // An empty name stands for the password-only login, so no account may carry it.
    if (user.isEmpty())
        return;
    SimAccount a;
    QString unused;
    // Takes the same way as an account in a profile: an entry is made, then parsed. Both happen
    // before the lock, so other calls do not wait for it.
    ProfileReader::readAccount(makeAccountEntry(user, password, role), &a, &unused);
    QMutexLocker lock(&d->mutex);
    d->accounts.add(user, a);
}

QJsonObject DeviceModel::makeAccountEntry(const QString& user, const QByteArray& password, AccountRole role)
{
    return AccountState::entry(user, password, role);
}

QString DeviceModel::adminUser() const
{
    QMutexLocker lock(&d->mutex);
    return d->accounts.adminUser();
}

void DeviceModel::setClock(std::function<int64_t()> nowMs)
{
    QMutexLocker lock(&d->mutex);
    d->accounts.setClock(std::move(nowMs));
}

AccountChallenge DeviceModel::challenge(const QString& user) const
{
    QMutexLocker lock(&d->mutex);
    return d->accounts.challenge(user);
}

int DeviceModel::loginDelayMs(const QString& user, const QString& peer) const
{
    QMutexLocker lock(&d->mutex);
    return d->accounts.loginDelayMs(user, peer);
}

int DeviceModel::login(const QString& user, const QByteArray& serverNonce, const QByteArray& clientNonce,
                       const QByteArray& proof, const QString& peer, LoginSession* session)
{
    QMutexLocker lock(&d->mutex);
    LoginSession opened;
    const int code = d->accounts.login(user, serverNonce, clientNonce, proof, peer, &opened);
    // A state that cannot be saved costs the address its place after a restart, not the login.
    if (code == KV_LOGIN_OK && d->image.loginPeers.note(peer, opened.account, QDateTime::currentSecsSinceEpoch()))
        d->file.save(d->image);
    if (code == KV_LOGIN_OK && session)
        *session = opened;
    return code;
}

bool DeviceModel::isRecentPeer(const QString& peer) const
{
    QMutexLocker lock(&d->mutex);
    // Uses wall clock seconds like login(), not the clock of setClock(): the list is saved with
    // the state and must still make sense after a restart. A test clock therefore does not age
    // these entries.
    return d->image.loginPeers.contains(peer, QDateTime::currentSecsSinceEpoch());
}

DeviceModel::Remembered DeviceModel::remembered(const QString& peer) const
{
    QMutexLocker lock(&d->mutex);
    const QStringList accounts = d->image.loginPeers.accountsOf(peer, QDateTime::currentSecsSinceEpoch());
    for (const QString& account : accounts)
        if (d->accounts.isAdministrator(account))
            return Remembered::Administrator;
    return accounts.isEmpty() ? Remembered::No : Remembered::Yes;
}

void DeviceModel::logout(const QString& account)
{
    QMutexLocker lock(&d->mutex);
    d->accounts.logout(account);
}

QByteArray DeviceModel::loginInfo() const
{
    QMutexLocker lock(&d->mutex);
    // Before a load the reply is zero bytes of the full size, so the caller gets KV_LOGININFO_SIZE
    // bytes in that case too.
    return d->loaded ? d->image.loginInfo : QByteArray(KV_LOGININFO_SIZE, '\0');
}

int DeviceModel::getConfig(int32_t command, int32_t channel, QByteArray* reply)
{
    Q_UNUSED(channel) // every block covers all channels
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    const SimBlock* block = nullptr;
    RecordState* state = nullptr;
    if (!d->serves(SimBlock::Request::Config, command, &block, &state))
        return BlockRequest::answer(QByteArray(), reply);
    return state->read(*block, reply);
}

int DeviceModel::setConfig(int32_t command, int32_t channel, const QByteArray& block)
{
    Q_UNUSED(channel)
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    const SimBlock* found = nullptr;
    RecordState* state = nullptr;
    if (!d->serves(SimBlock::Request::Config, command, &found, &state))
        return KV_ERR_UNSUPPORTED;
    return found->writable ? state->write(*found, block) : KV_ERR_REFUSED;
}

int DeviceModel::queryState(int32_t query, QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    const SimBlock* block = nullptr;
    RecordState* state = nullptr;
    if (!d->serves(SimBlock::Request::Query, query, &block, &state))
        return BlockRequest::answer(QByteArray(), reply);
    return state->read(*block, reply);
}

int DeviceModel::control(int32_t command, const QByteArray& param, int* answerAfterMs)
{
    if (answerAfterMs)
        *answerAfterMs = 0;
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    return d->family<DiskState>().control(command, param, answerAfterMs);
}

void DeviceModel::setFormatTime(int ms)
{
    QMutexLocker lock(&d->mutex);
    d->family<DiskState>().setFormatTime(ms);
}

int DeviceModel::formatTime() const
{
    QMutexLocker lock(&d->mutex);
    return d->family<DiskState>().formatTime();
}

int DeviceModel::queryChannelCounts(QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    // loaded is read under the lock, here and in the queries below, because a load on another
    // thread may set it while the image is being replaced.
    return d->loaded ? BlockRequest::answer(d->image.channelCounts, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::queryDeviceType(QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? BlockRequest::answer(d->image.deviceType, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::queryChannelLimits(QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? BlockRequest::answer(d->image.channelLimits, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::queryAddressSets(QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? BlockRequest::answer(d->image.addressSets, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::netEncodeAbility(int32_t stream, QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? d->family<EncodeState>().netAbility(stream, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::netEncodeConfig(int32_t stream, QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? d->family<EncodeState>().netConfig(stream, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::setNetEncodeConfig(int32_t stream, const QByteArray& block)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? d->family<EncodeState>().writeNetConfig(stream, block) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::netAbilityWord(int32_t channel, QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? d->family<EncodeState>().abilityWord(channel, reply) : KV_ERR_NOT_INITIALIZED;
}

}
