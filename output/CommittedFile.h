// A file written whole or not at all: the bytes go to a file beside it, reach the disk and
// only then take its name. A full disk, a short write or a failed sync leaves what was there
// before (or nothing) and no partial copy.
#ifndef COMMITTEDFILE_H
#define COMMITTEDFILE_H

#include <QByteArray>
#include <QString>

class CommittedFile
{
public:
    // false, with the reason (without the path, which the caller names), when path does not
    // now hold exactly data.
    static bool write(const QString& path, const QByteArray& data, QString* reason);
};

#endif
