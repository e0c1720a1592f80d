// libFuzzer target: arbitrary bytes as orvconfig-cli's inputs. As a settings document: the
// duplicate-key scan never reads past the text, never reports a key twice in what Qt itself
// writes, and agrees with the document check. As a hosts file: every recorder taken holds
// no control character in its address or user (names are compared as written, never looked up).
#include "cli/HostList.h"
#include "cli/JsonDuplicates.h"
#include "cli/SettingsDocument.h"

#include <QJsonDocument>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the fuzzer's bytes in a buffer of their own, so a read past them is caught.
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    QString path;
    const bool twice = JsonDuplicates::find(text, &path);
    if (twice && path.isEmpty())
        abort();
    // Qt's parser loses memory on a key given twice, so it sees only texts without one.
    QJsonParseError pe;
    const QJsonDocument doc = twice ? QJsonDocument() : QJsonDocument::fromJson(text, &pe);
    if (!twice && pe.error == QJsonParseError::NoError) {
        QString again;
        if (JsonDuplicates::find(doc.toJson(QJsonDocument::Compact), &again))
            abort();   // Qt writes each key once
    }
    SettingsDocument settings;
    QString error;
    if (SettingsDocument::parse(text, &settings, &error) && twice)
        abort();       // a key given twice is never taken

    QVector<RecorderSession::Target> targets;
    // Numeric addresses only: a fuzzer must send no name lookup out.
    if (HostList::parse(text, 8000, QStringLiteral("admin"), &targets, &error, HostList::Names::NumericOnly))
        for (const RecorderSession::Target& t : targets)
            for (const QString& s : {t.address, t.user})
                for (const QChar c : s)
                    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                        abort();
    return 0;
}
