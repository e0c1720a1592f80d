#include "recorder-sim/DeviceModel.h"

#include "client/DeviceBlocks.h"
#include "client/RecordBytes.h"
#include "client/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/LoginGuard.h"
#include "recorder-sim/ProfileReader.h"
#include "recorder-sim/SimLayout.h"
#include "recorder-sim/WireIndex.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>

namespace sim {

namespace B = DeviceBlocks;
using namespace RecordBytes;

namespace {

constexpr int StateFormat = 1;

int answer(const QByteArray& block, QByteArray* reply)
{
    if (!reply)
        return KV_ERR_BAD_ARGUMENT;
    if (block.isEmpty()) {
        reply->clear();
        return KV_ERR_UNSUPPORTED;
    }
    *reply = block;
    return KV_ERR_NONE;
}

// A disk being formatted: what it showed before, until the format ends.
struct Formatting {
    int list = 0;
    int index = 0;
    uint32_t freeMb = 0;
    QDeadlineTimer end;
};

QByteArray diskListBlock(QVector<SimDisk> disks, int list, const QVector<Formatting>& formats)
{
    namespace L = B::DiskList;
    QByteArray block(B::DiskListSize, '\0');
    char* b = block.data();
    const int n = block.size();
    const int count = qMin(disks.size(), L::MaxEntries);
    for (const Formatting& f : formats)
        if (f.list == list && f.index < count) {
            disks[f.index].freeMb = f.freeMb;
            disks[f.index].status = 0; // not recording while it is being formatted
        }
    setU32(b, n, L::Count, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        const int off = L::EntriesOffset + i * L::EntrySize;
        setU32(b, n, off + L::Total, disks.at(i).totalMb);
        setU32(b, n, off + L::Free, disks.at(i).freeMb);
        setU8(b, n, off + L::Status, disks.at(i).status);
        setU8(b, n, off + L::Number, disks.at(i).number);
        setU8(b, n, off + SimLayout::DiskMode, disks.at(i).mode);
    }
    return block;
}

// The physical addresses belong to the cards; a written block never changes them.
QByteArray keepMacs(QByteArray block, const QByteArray& current)
{
    namespace N = B::Network;
    for (int c = 0; c < N::MaxCards; ++c) {
        const int off = N::CardsOffset + c * N::CardSize + N::CardMac;
        copyIn(block.data(), block.size(), off, current.constData() + off, N::MacSize);
    }
    return block;
}

const char* const kStateBlocks[] = {"network", "dns", "localEncode", "netEncodeMain", "netEncodeSub", "recordPlan"};

QByteArray* stateBlock(DeviceImage& d, int i)
{
    switch (i) {
    case 0: return &d.network;
    case 1: return &d.dns;
    case 2: return &d.localEncode;
    case 3: return &d.netConfig[0];
    case 4: return &d.netConfig[1];
    default: return &d.recordPlan;
    }
}

} // namespace

struct DeviceModel::Impl {
    mutable QMutex mutex;
    // Per-model secret that makes the salts of unknown users stable but unpredictable.
    const QByteArray secret = KvAuth::randomBytes(32);
    bool loaded = false;
    DeviceImage profile;   // as loaded, before any saved state: the reference for locked fields
    DeviceImage d;
    QVector<SimAccount> added;  // accounts the host added; they outlive a reload
    QString statePath;
    int busyLeft = 0;
    int formatMs = DefaultFormatMs;
    QVector<Formatting> formats; // formats under way; their result is already in d and saved

    // Drops the formats that have ended.
    void settleFormats()
    {
        formats.erase(std::remove_if(formats.begin(), formats.end(),
                                     [](const Formatting& f) { return f.end.hasExpired(); }),
                      formats.end());
    }
    bool formatting(int list, int index) const
    {
        for (const Formatting& f : formats)
            if (f.list == list && f.index == index && !f.end.hasExpired())
                return true;
        return false;
    }
    LoginGuard guard;
    DeviceImage atLoad;    // d as the last load left it
    QElapsedTimer started;
    std::function<int64_t()> clock;

    Impl() { started.start(); }
    int64_t now() const { return clock ? clock() : started.elapsed(); }

    SimAccount* find(const QString& user)
    {
        for (SimAccount& a : d.accounts)
            if (a.user == user)
                return &a;
        return nullptr;
    }
    const SimAccount* find(const QString& user) const { return const_cast<Impl*>(this)->find(user); }
    // An empty name is the password-only login: the first administrator.
    SimAccount* resolve(const QString& user)
    {
        if (!user.isEmpty())
            return find(user);
        for (SimAccount& a : d.accounts)
            if (a.role == AccountRole::Administrator)
                return &a;
        return nullptr;
    }
    const SimAccount* resolve(const QString& user) const { return const_cast<Impl*>(this)->resolve(user); }

    QJsonObject stateJson() const;
    // reference: the device as its profile describes it, whose locked fields a state may not change.
    static bool applyState(const QByteArray& data, const DeviceImage& reference, DeviceImage* target, QString* error);
    static bool readStateFile(const QString& path, const DeviceImage& reference, DeviceImage* target, QString* error);
    static bool probeStateDirectory(const QString& path, QString* error);
    bool persist() const;
    int commit(QByteArray* field, const QByteArray& block);
};

QJsonObject DeviceModel::Impl::stateJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), StateFormat);
    o.insert(QStringLiteral("profile"), d.name);
    DeviceImage& dd = const_cast<DeviceImage&>(d);
    for (int i = 0; i < 6; ++i) {
        const QByteArray* block = stateBlock(dd, i);
        if (!block->isEmpty())
            o.insert(QLatin1String(kStateBlocks[i]), QString::fromLatin1(block->toBase64()));
    }
    QJsonObject disks;
    const char* const lists[] = {"first", "second"};
    for (int l = 0; l < 2; ++l) {
        if (!d.diskListSupported[l])
            continue;
        QJsonArray a;
        for (const SimDisk& disk : d.disks[l])
            a.append(QJsonObject{{QStringLiteral("totalMB"), double(disk.totalMb)},
                                 {QStringLiteral("freeMB"), double(disk.freeMb)},
                                 {QStringLiteral("status"), int(disk.status)},
                                 {QStringLiteral("mode"), int(disk.mode)}});
        disks.insert(QLatin1String(lists[l]), a);
    }
    o.insert(QStringLiteral("disks"), disks);
    return o;
}

bool DeviceModel::Impl::applyState(const QByteArray& data, const DeviceImage& reference, DeviceImage* target,
                                   QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
    if (pe.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not valid JSON at offset %1: %2").arg(pe.offset).arg(pe.errorString()));
    if (!doc.isObject())
        return fail(QStringLiteral("the state is not a JSON object"));
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toInt() != StateFormat)
        return fail(QStringLiteral("unknown format"));
    if (o.value(QStringLiteral("profile")).toString() != target->name)
        return fail(QStringLiteral("saved for profile '%1', not '%2'")
                        .arg(o.value(QStringLiteral("profile")).toString(), target->name));

    DeviceImage next = *target;
    for (int i = 0; i < 6; ++i) {
        const QString key = QLatin1String(kStateBlocks[i]);
        if (!o.contains(key))
            continue;
        QByteArray* field = stateBlock(next, i);
        const QByteArray block = QByteArray::fromBase64(o.value(key).toString().toLatin1());
        if (field->isEmpty() || block.size() != field->size())
            return fail(key + QStringLiteral(": wrong size"));
        *field = block;
    }
    QString why = BlockValidator::network(next.network, next.cardCount);
    if (why.isEmpty())
        why = BlockValidator::dns(next.dns);
    if (why.isEmpty() && !next.localEncode.isEmpty())
        why = BlockValidator::localEncode(next.localEncode, next);
    for (int s = 0; s < 2 && why.isEmpty(); ++s)
        if (!next.netConfig[s].isEmpty())
            why = BlockValidator::netEncodeConfig(next.netConfig[s], reference.netConfig[s], next.netAbility[s],
                                                  next.networkChannels);
    if (why.isEmpty())
        why = BlockValidator::recordPlan(next.recordPlan);
    if (!why.isEmpty())
        return fail(why);

    const QJsonValue disksValue = o.value(QStringLiteral("disks"));
    if (!disksValue.isUndefined() && !disksValue.isObject())
        return fail(QStringLiteral("disks: expected an object"));
    const QJsonObject disks = disksValue.toObject();
    const char* const lists[] = {"first", "second"};
    for (int l = 0; l < 2; ++l) {
        const QString key = QLatin1String(lists[l]);
        if (!disks.contains(key))
            continue;
        const QString path = QStringLiteral("disks.") + key;
        const QJsonValue listValue = disks.value(key);
        if (!listValue.isArray())
            return fail(path + QStringLiteral(": expected an array"));
        const QJsonArray a = listValue.toArray();
        if (!next.diskListSupported[l] || a.size() != next.disks[l].size())
            return fail(path + QStringLiteral(": does not match the profile's disks"));
        for (int i = 0; i < a.size(); ++i) {
            const QString item = path + QStringLiteral("[%1]").arg(i);
            if (!a.at(i).isObject())
                return fail(item + QStringLiteral(": expected an object"));
            const QJsonObject e = a.at(i).toObject();
            SimDisk& disk = next.disks[l][i];
            const double total = e.value(QStringLiteral("totalMB")).toDouble(-1);
            const double free = e.value(QStringLiteral("freeMB")).toDouble(-1);
            const int status = e.value(QStringLiteral("status")).toInt(-1);
            const int mode = e.value(QStringLiteral("mode")).toInt(-1);
            if (total < 0 || total > 4294967295.0)
                return fail(item + QStringLiteral(".totalMB: expected 0..4294967295"));
            if (free < 0 || free > total)
                return fail(item + QStringLiteral(".freeMB: expected 0..totalMB"));
            if (status < 0 || status > 255)
                return fail(item + QStringLiteral(".status: expected 0..255"));
            if (mode < 1 || mode > 3)
                return fail(item + QStringLiteral(".mode: expected 1..3"));
            disk.totalMb = uint32_t(total);
            disk.freeMb = uint32_t(free);
            disk.status = uint8_t(status);
            disk.mode = uint8_t(mode);
        }
    }
    *target = next;
    return true;
}

bool DeviceModel::Impl::readStateFile(const QString& path, const DeviceImage& reference, DeviceImage* target,
                                      QString* error)
{
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot read the state file: %2").arg(path, f.errorString());
        return false;
    }
    QString why;
    if (!applyState(f.readAll(), reference, target, &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

// Every save writes a file beside the state file and renames it over; try both now, so that
// a state that could never be saved is noticed at start and not at the first write.
bool DeviceModel::Impl::probeStateDirectory(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    const QFileInfo info(path);
    if (info.isDir())
        return fail(QStringLiteral("is a directory, not a state file"));
    const QDir dir = info.absoluteDir();
    if (!dir.exists())
        return fail(QStringLiteral("the directory %1 does not exist").arg(dir.path()));
    QTemporaryFile probe(dir.filePath(QStringLiteral(".%1.probe-XXXXXX").arg(info.fileName())));
    if (!probe.open())
        return fail(QStringLiteral("cannot create files in %1: %2").arg(dir.path(), probe.errorString()));
    probe.close();
    const QString renamed = probe.fileName() + QStringLiteral(".renamed");
    if (!probe.rename(renamed))
        return fail(QStringLiteral("cannot rename files in %1: %2").arg(dir.path(), probe.errorString()));
    QFile::remove(renamed);
    return true;
}

bool DeviceModel::Impl::persist() const
{
    if (statePath.isEmpty())
        return true;
    // QSaveFile writes beside the file and renames, so a crash leaves the old or the new state.
    QSaveFile f(statePath);
    if (!f.open(QIODevice::WriteOnly)) {
        qWarning() << "recorder-sim: cannot write state file" << statePath << f.errorString();
        return false;
    }
    f.write(QJsonDocument(stateJson()).toJson());
    if (!f.commit()) {
        qWarning() << "recorder-sim: cannot write state file" << statePath << f.errorString();
        return false;
    }
    return true;
}

// A setting that cannot be kept is refused, so the recorder never reports a change it will lose.
int DeviceModel::Impl::commit(QByteArray* field, const QByteArray& block)
{
    const QByteArray old = *field;
    *field = block;
    if (!persist()) {
        *field = old;
        return KV_ERR_REFUSED;
    }
    return KV_ERR_NONE;
}

DeviceModel::DeviceModel() : d(new Impl) {}

DeviceModel::~DeviceModel() = default;

bool DeviceModel::loadProfile(const QString& path, QString* error)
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
    const QByteArray data = f.readAll();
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
    if (!d->statePath.isEmpty() && !Impl::readStateFile(d->statePath, reference, &next, error))
        return false;
    for (const SimAccount& a : qAsConst(d->added)) {
        bool replaced = false;
        for (SimAccount& existing : next.accounts)
            if (existing.user == a.user) {
                existing = a;
                replaced = true;
            }
        if (!replaced)
            next.accounts << a;
    }
    d->profile = reference;
    d->d = next;
    d->atLoad = next;
    d->formats.clear();
    d->loaded = true;
    d->busyLeft = d->d.busyLogins;
    // A reload restarts the recorder: earlier failures and locks are forgotten.
    d->guard.clear();
    d->guard.configure(d->d.lockAfterFailures, d->d.lockSeconds);
    return true;
}

bool DeviceModel::setStateFile(const QString& path, QString* error)
{
    QMutexLocker lock(&d->mutex);
    if (path.isEmpty()) {
        d->statePath.clear();
        return true;
    }
    if (!Impl::probeStateDirectory(path, error))
        return false;
    if (d->loaded) {
        DeviceImage next = d->d;
        if (!Impl::readStateFile(path, d->profile, &next, error))
            return false;
        d->d = next;
    }
    d->statePath = path;
    return true;
}

bool DeviceModel::loadStateData(const QByteArray& data, QString* error)
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded) {
        if (error)
            *error = QStringLiteral("no profile loaded");
        return false;
    }
    DeviceImage next = d->d;
    if (!Impl::applyState(data, d->profile, &next, error))
        return false;
    d->d = next;
    return true;
}

void DeviceModel::revertToLoad()
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return;
    d->d = d->atLoad;
    d->formats.clear();
    d->busyLeft = d->d.busyLogins;
    d->guard.clear();
}

void DeviceModel::addAccount(const QString& user, const QByteArray& password, AccountRole role)
{
    if (user.isEmpty())
        return;
    SimAccount a;
    QString unused;
    ProfileReader::readAccount(makeAccountEntry(user, password, role), &a, &unused);
    QMutexLocker lock(&d->mutex);
    bool found = false;
    for (SimAccount& existing : d->added)
        if (existing.user == user) {
            existing = a;
            found = true;
        }
    if (!found)
        d->added << a;
    if (SimAccount* live = d->find(user)) {
        // A new password; the open sessions stay open.
        const int sessions = live->sessions;
        *live = a;
        live->sessions = sessions;
    } else {
        d->d.accounts << a;
    }
}

QJsonObject DeviceModel::makeAccountEntry(const QString& user, const QByteArray& password, AccountRole role)
{
    const QByteArray salt = KvAuth::randomBytes(KvAuth::SaltSize);
    QByteArray key = KvAuth::deriveKey(password, salt, KvAuth::DefaultIterations);
    const QJsonObject entry{{QStringLiteral("user"), user},
                            {QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
                            {QStringLiteral("iterations"), KvAuth::DefaultIterations},
                            {QStringLiteral("key"), QString::fromLatin1(key.toHex())},
                            {QStringLiteral("role"), ProfileReader::roleName(role)}};
    key.fill('\0');
    return entry;
}

QString DeviceModel::adminUser() const
{
    QMutexLocker lock(&d->mutex);
    const SimAccount* a = d->resolve(QString());
    return a ? a->user : QString();
}

void DeviceModel::setClock(std::function<int64_t()> nowMs)
{
    QMutexLocker lock(&d->mutex);
    d->clock = std::move(nowMs);
}

AccountChallenge DeviceModel::challenge(const QString& user) const
{
    QMutexLocker lock(&d->mutex);
    AccountChallenge c;
    if (const SimAccount* a = d->resolve(user)) {
        c.salt = a->salt;
        c.iterations = a->iterations;
        return c;
    }
    c.salt = QMessageAuthenticationCode::hash(QByteArray("salt:") + user.toUtf8(), d->secret, QCryptographicHash::Sha256)
                 .left(KvAuth::SaltSize);
    c.iterations = KvAuth::DefaultIterations;
    return c;
}

int DeviceModel::loginDelayMs(const QString& user, const QString& peer) const
{
    QMutexLocker lock(&d->mutex);
    const SimAccount* a = d->resolve(user);
    return int(d->guard.waitMs(a ? a->user : QString(), peer, d->now()));
}

int DeviceModel::login(const QString& user, const QByteArray& serverNonce, const QByteArray& clientNonce,
                       const QByteArray& proof, const QString& peer, LoginSession* session)
{
    QMutexLocker lock(&d->mutex);
    if (d->busyLeft > 0) {
        --d->busyLeft;
        return KV_LOGIN_BUSY;
    }
    const int64_t now = d->now();
    SimAccount* a = d->resolve(user);
    // Unknown users cost the same work as known ones.
    const QByteArray expected = KvAuth::proof(a ? a->key : d->secret, serverNonce, clientNonce, user.toUtf8());
    const bool match = KvAuth::equalProof(expected, proof);
    if (!a) {
        d->guard.failed(QString(), peer, now);
        return KV_LOGIN_UNKNOWN_USER;
    }
    if (d->guard.locked(a->user, peer, now)) {
        d->guard.failed(a->user, peer, now, true);
        return KV_LOGIN_LOCKED;
    }
    if (!match) {
        d->guard.failed(a->user, peer, now);
        return KV_LOGIN_BAD_PASSWORD;
    }
    d->guard.succeeded(a->user, peer);
    if (!a->remote)
        return KV_LOGIN_INVALID_USER;
    const int limit = a->maxSessions > 0 ? a->maxSessions : d->d.maxSessions;
    if (limit > 0 && a->sessions >= limit)
        return KV_LOGIN_TOO_MANY_SESSIONS;
    ++a->sessions;
    if (session) {
        session->account = a->user;
        session->role = a->role;
    }
    return KV_LOGIN_OK;
}

void DeviceModel::logout(const QString& account)
{
    QMutexLocker lock(&d->mutex);
    if (SimAccount* a = d->find(account))
        if (a->sessions > 0)
            --a->sessions;
}

QByteArray DeviceModel::loginInfo() const
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? d->d.loginInfo : QByteArray(KV_LOGININFO_SIZE, '\0');
}

int DeviceModel::getConfig(int32_t command, int32_t channel, QByteArray* reply)
{
    Q_UNUSED(channel) // every block covers all channels
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    switch (command) {
    case B::CmdDeviceConfig: return answer(d->d.deviceConfig, reply);
    case B::CmdNetwork: return answer(d->d.network, reply);
    case B::CmdLocalEncode: return answer(d->d.localEncode, reply);
    case B::CmdRecordPlan: return answer(d->d.recordPlan, reply);
    case B::CmdDns: return answer(d->d.dns, reply);
    default: return answer(QByteArray(), reply);
    }
}

int DeviceModel::setConfig(int32_t command, int32_t channel, const QByteArray& block)
{
    Q_UNUSED(channel)
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    QByteArray* field = nullptr;
    switch (command) {
    case B::CmdDeviceConfig: return KV_ERR_REFUSED; // the device's identity is not writable
    case B::CmdNetwork: field = &d->d.network; break;
    case B::CmdLocalEncode: field = &d->d.localEncode; break;
    case B::CmdRecordPlan: field = &d->d.recordPlan; break;
    case B::CmdDns: field = &d->d.dns; break;
    default: return KV_ERR_UNSUPPORTED;
    }
    if (field->isEmpty())
        return KV_ERR_UNSUPPORTED;
    if (block.size() != field->size())
        return KV_ERR_SIZE_MISMATCH;
    QString why;
    QByteArray next = block;
    switch (command) {
    case B::CmdNetwork:
        why = BlockValidator::network(block, d->d.cardCount);
        next = keepMacs(block, d->d.network);
        break;
    case B::CmdLocalEncode:
        if (d->d.adapt.adapts())
            next = d->d.adapt.localEncode(block, d->d.localChannels);
        why = BlockValidator::localEncode(next, d->d);
        break;
    case B::CmdRecordPlan: why = BlockValidator::recordPlan(block); break;
    default: why = BlockValidator::dns(block); break;
    }
    if (!why.isEmpty()) {
        qDebug() << "recorder-sim: refused command" << command << why;
        return KV_ERR_REFUSED;
    }
    return d->commit(field, next);
}

int DeviceModel::queryState(int32_t query, QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    switch (query) {
    case B::QueryDisks:
    case B::QueryNetDisks: {
        const int l = query == B::QueryDisks ? 0 : 1;
        d->settleFormats();
        return answer(d->d.diskListSupported[l] ? diskListBlock(d->d.disks[l], l, d->formats) : QByteArray(), reply);
    }
    case B::QueryDeviceInfo: return answer(d->d.deviceInfo, reply);
    case B::QueryEncodeAbility: return answer(d->d.encodeAbility, reply);
    case B::QueryModelText: return answer(d->d.modelText, reply);
    default: return answer(QByteArray(), reply);
    }
}

int DeviceModel::control(int32_t command, const QByteArray& param, int* answerAfterMs)
{
    namespace C = B::DiskCommand;
    if (answerAfterMs)
        *answerAfterMs = 0;
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    if (command != B::CtrlDisk && command != B::CtrlNetDisk)
        return KV_ERR_UNSUPPORTED;
    const int l = command == B::CtrlDisk ? 0 : 1;
    if (!d->d.diskListSupported[l])
        return KV_ERR_UNSUPPORTED;
    if (param.size() != B::DiskCommandSize)
        return KV_ERR_SIZE_MISMATCH;
    const int index = WireIndex::index(i32(param.constData(), param.size(), C::DiskIndex), d->d.disks[l].size());
    const int32_t op = i32(param.constData(), param.size(), C::Operation);
    if (index < 0 || op < C::OpFormat || op > C::OpRedundant)
        return KV_ERR_REFUSED;
    d->settleFormats();
    if (d->formatting(l, index))
        return KV_ERR_REFUSED; // a disk being formatted takes no other command

    const QVector<SimDisk> old = d->d.disks[l];
    SimDisk& disk = d->d.disks[l][index];
    Formatting format;
    if (op == C::OpFormat) {
        format.list = l;
        format.index = index;
        format.freeMb = disk.freeMb;
        disk.freeMb = disk.totalMb;
        disk.status = 1;
    } else {
        disk.mode = uint8_t(op);
    }
    // The state file gets the outcome at once: a format the recorder took on is finished
    // after a restart too.
    if (!d->persist()) {
        d->d.disks[l] = old;
        return KV_ERR_REFUSED;
    }
    if (op != C::OpFormat)
        return KV_ERR_NONE;
    format.end = QDeadlineTimer(d->formatMs);
    d->formats << format;
    if (l == 1)
        return KV_ERR_IN_PROGRESS; // the second list's format runs on after the answer
    if (answerAfterMs)
        *answerAfterMs = d->formatMs;
    return KV_ERR_NONE;
}

void DeviceModel::setFormatTime(int ms)
{
    QMutexLocker lock(&d->mutex);
    d->formatMs = qBound(0, ms, MaxFormatMs);
}

int DeviceModel::formatTime() const
{
    QMutexLocker lock(&d->mutex);
    return d->formatMs;
}

int DeviceModel::queryChannelCounts(QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? answer(d->d.channelCounts, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::queryDeviceType(QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? answer(d->d.deviceType, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::queryChannelLimits(QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? answer(d->d.channelLimits, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::queryAddressSets(QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    return d->loaded ? answer(d->d.addressSets, reply) : KV_ERR_NOT_INITIALIZED;
}

int DeviceModel::netEncodeAbility(int32_t stream, QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    const int s = WireIndex::stream(stream);
    if (s < 0)
        return KV_ERR_BAD_ARGUMENT;
    return answer(d->d.netAbility[s], reply);
}

int DeviceModel::netEncodeConfig(int32_t stream, QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    const int s = WireIndex::stream(stream);
    if (s < 0)
        return KV_ERR_BAD_ARGUMENT;
    return answer(d->d.netConfig[s], reply);
}

int DeviceModel::setNetEncodeConfig(int32_t stream, const QByteArray& block)
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    const int s = WireIndex::stream(stream);
    if (s < 0)
        return KV_ERR_BAD_ARGUMENT;
    QByteArray* field = &d->d.netConfig[s];
    if (field->isEmpty())
        return KV_ERR_UNSUPPORTED;
    if (block.size() != field->size())
        return KV_ERR_SIZE_MISMATCH;
    const QByteArray next = d->d.adapt.adapts() ? d->d.adapt.netEncodeConfig(block, *field) : block;
    const QString why =
        BlockValidator::netEncodeConfig(next, *field, d->d.netAbility[s], d->d.networkChannels);
    if (!why.isEmpty()) {
        qDebug() << "recorder-sim: refused network encode settings" << why;
        return KV_ERR_REFUSED;
    }
    return d->commit(field, next);
}

int DeviceModel::netAbilityWord(int32_t channel, QByteArray* reply)
{
    QMutexLocker lock(&d->mutex);
    if (!d->loaded)
        return KV_ERR_NOT_INITIALIZED;
    if (d->d.networkChannels <= 0)
        return answer(QByteArray(), reply);
    // Network channels are numbered after the local ones.
    const int index = WireIndex::offset(channel, d->d.localChannels, d->d.netAbilityBlocks.size());
    if (index < 0)
        return KV_ERR_BAD_ARGUMENT;
    return answer(d->d.netAbilityBlocks.at(index), reply);
}

}
