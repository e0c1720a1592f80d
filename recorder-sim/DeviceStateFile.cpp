#include "recorder-sim/DeviceStateFile.h"

#include "kvnetsdk/kvnetsdk.h"
#include "output/CommittedFile.h"
#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/SimFamily.h"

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

// apply() takes no other number, and a missing or non-numeric "format" reads as 0, so it is
// refused too.
constexpr int StateFormat = 1;

} // namespace

QJsonObject DeviceStateFile::json(const DeviceImage& d)
{
    QJsonObject o;
    o.insert(QStringLiteral("format"), StateFormat);
    o.insert(QStringLiteral("profile"), d.name);
    // The blocks are only read here; the accessors serve writes too.
    DeviceImage& image = const_cast<DeviceImage&>(d);
    for (const SimFamily& f : SimFamily::all()) {
        for (const SimBlock& b : f.blocks)
            if (b.stateKey && !b.field(image).isEmpty())
                o.insert(QLatin1String(b.stateKey), QString::fromLatin1(b.field(image).toBase64()));
        if (f.saveState)
            f.saveState(d, &o);
    }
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
    for (const SimFamily& f : SimFamily::all())
        for (const SimBlock& b : f.blocks) {
            const QString key = QLatin1String(b.stateKey);
            if (!b.stateKey || !o.contains(key))
                continue;
            QByteArray& field = b.field(next);
            const QByteArray block = QByteArray::fromBase64(o.value(key).toString().toLatin1());
            if (field.isEmpty() || block.size() != field.size())
                return fail(key + QStringLiteral(": wrong size"));
            field = block;
        }
    QString why = BlockValidator::settings(next, reference);
    if (!why.isEmpty())
        return fail(why);
    for (const SimFamily& f : SimFamily::all())
        if (f.applyState && !f.applyState(o, &next, &why))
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
    // Tested first, because a directory at this path would pass the trial in its parent and still
    // block the final rename.
    if (info.isDir())
        return fail(QStringLiteral("is a directory, not a state file"));
    const QDir dir = info.absoluteDir();
    if (!dir.exists())
        return fail(QStringLiteral("the directory %1 does not exist").arg(dir.path()));
    // The trial file must lie in the state file's own directory, since that is where a save
    // creates and renames its file. For state.json the name is .state.json.probe- and six
    // generated characters.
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

// field must point into image: save() writes the image as a whole, so a block held elsewhere would
// not reach the file. Without a state file save() returns true and the change stays in memory.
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
