#include "recorder-sim/DeviceStateFile.h"

#include "kvnetsdk/kvnetsdk.h"
#include "output/CommittedFile.h"
#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DiskState.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr int StateFormat = 1;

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

QJsonObject DeviceStateFile::json(const DeviceImage& d)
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
    o.insert(QStringLiteral("disks"), DiskState::stateJson(d));
    if (d.loginPeers.size() > 0)
        o.insert(QStringLiteral("loginPeers"), d.loginPeers.json());
    return o;
}

bool DeviceStateFile::apply(const QByteArray& data, const DeviceImage& reference, DeviceImage* target,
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
    QString why = BlockValidator::settings(next, reference.netConfig);
    if (!why.isEmpty())
        return fail(why);

    if (!DiskState::applyState(o.value(QStringLiteral("disks")), &next, &why))
        return fail(why);
    if (!RecentPeers::fromJson(o.value(QStringLiteral("loginPeers")), QDateTime::currentSecsSinceEpoch(),
                               &next.loginPeers, &why))
        return fail(why);
    *target = next;
    return true;
}

bool DeviceStateFile::read(const QString& path, const DeviceImage& reference, DeviceImage* target,
                           QString* error)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    // Opened without waiting and checked on the descriptor: a FIFO would block the start until
    // some writer came, a device could hand out anything.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const QString why = fd < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                   : QStringLiteral("not a regular file");
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = QStringLiteral("%1: cannot read the state file: %2").arg(path, why);
        return false;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1: cannot read the state file: %2").arg(path, f.errorString());
        return false;
    }
    QString why;
    if (!apply(f.readAll(), reference, target, &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

// Try both a save's steps now, so that a state that could never be saved is noticed at start
// and not at the first write.
bool DeviceStateFile::probe(const QString& path, QString* error)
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

bool DeviceStateFile::save(const DeviceImage& d) const
{
    if (m_path.isEmpty())
        return true;
    // Written beside the file and renamed over it, so a crash or a full disk leaves the old state.
    QString why;
    if (!CommittedFile::write(m_path, QJsonDocument(json(d)).toJson(), &why)) {
        qWarning("orv-recorder-sim: %s: cannot write the state file: %s", qPrintable(m_path), qPrintable(why));
        return false;
    }
    return true;
}

int DeviceStateFile::commit(DeviceImage& image, QByteArray* field, const QByteArray& block) const
{
    const QByteArray old = *field;
    *field = block;
    if (!save(image)) {
        *field = old;
        return KV_ERR_REFUSED;
    }
    return KV_ERR_NONE;
}

}
