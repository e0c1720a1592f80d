#include "output/CommittedFile.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

bool fail(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool CommittedFile::write(const QString& path, const QByteArray& data, QString* reason)
{
    QSaveFile f(path);
    // Unbuffered, so every write meets the file system here: a buffered one could fail only
    // in the flush at commit, which QSaveFile does not always count against the rename.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(reason, f.errorString());
    // A write that stops short (a disk filling up) says nothing; the next one then says why.
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = f.write(data.constData() + done, data.size() - done);
        if (n <= 0) {
            const QString why = f.errorString();
            f.cancelWriting();
            return fail(reason, why.isEmpty() ? QStringLiteral("wrote %1 of %2 bytes").arg(done).arg(data.size()) : why);
        }
        done += n;
    }
    // QSaveFile syncs before it renames but goes on when the sync fails: data the disk did not
    // take must not get the name.
    if (::fsync(f.handle()) != 0 && errno != EINVAL) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        f.cancelWriting();
        return fail(reason, why);
    }
    if (!f.commit())
        return fail(reason, f.errorString());
    return true;
}
