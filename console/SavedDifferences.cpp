#include "console/SavedDifferences.h"

#include "records/EncodeLayout.h"
#include "records/EncodeRecord.h"

#include <QCoreApplication>
#include <algorithm>

namespace SavedDifferences {

namespace {

QString line(const char* field, long long storedValue, long long sentValue, int ch, bool main)
{
    return QCoreApplication::translate("OrvConsole", "The recorder stored %1 %2 instead of %3 (channel %4, %5)")
        .arg(QCoreApplication::translate("OrvConsole", field))
        .arg(storedValue)
        .arg(sentValue)
        .arg(ch + 1)
        .arg(main ? QCoreApplication::translate("OrvConsole", "main stream")
                  : QCoreApplication::translate("OrvConsole", "sub stream"));
}

QStringList encodeDifferences(const QByteArray& beforeBytes, const QByteArray& sentBytes, const QByteArray& storedBytes)
{
    QStringList mine;
    QStringList others;
    if (sentBytes.size() != EncodeRecord::Size || storedBytes.size() != EncodeRecord::Size)
        return mine;
    const EncodeRecord sent(sentBytes.constData(), sentBytes.size());
    const EncodeRecord stored(storedBytes.constData(), storedBytes.size());
    const EncodeRecord before(beforeBytes.constData(), beforeBytes.size());
    const bool haveBefore = beforeBytes.size() == EncodeRecord::Size;
    const int channels = std::clamp(int(sent.channelCount()), 0,
                                    EncodeLayout::MaxLocalChannels + EncodeLayout::MaxNetChannels);
    for (int ch = 0; ch < channels; ++ch) {
        for (bool main : {true, false}) {
            const auto compare = [&](const char* field, long long storedValue, long long sentValue,
                                     long long beforeValue) {
                if (storedValue == sentValue)
                    return;
                (haveBefore && beforeValue != sentValue ? mine : others)
                    << line(field, storedValue, sentValue, ch, main);
            };
            const char* const bitRate = QT_TRANSLATE_NOOP("OrvConsole", "Bit Rate");
            const char* const frameRate = QT_TRANSLATE_NOOP("OrvConsole", "Frame Rate");
            if (sent.isNetworkChannel(ch)) {
                const int i = sent.networkIndex(ch);
                if (i < 0 || i >= EncodeLayout::MaxNetChannels)
                    continue;
                compare(bitRate, stored.netBitRate(main, i), sent.netBitRate(main, i), before.netBitRate(main, i));
                compare(frameRate, stored.netFrameRate(main, i), sent.netFrameRate(main, i),
                        before.netFrameRate(main, i));
            } else if (ch < EncodeLayout::MaxLocalChannels) {
                const int stream = EncodeRecord::streamOf(main);
                compare(bitRate, stored.bitRate(ch, stream), sent.bitRate(ch, stream), before.bitRate(ch, stream));
                compare(frameRate, stored.frameRate(ch, stream), sent.frameRate(ch, stream),
                        before.frameRate(ch, stream));
            }
        }
    }
    return mine + others;
}

} // namespace

QStringList describe(PageKind kind, const QByteArray& before, const QByteArray& sent,
                     const QByteArray& stored)
{
    if (kind == PageKind::Encode)
        return encodeDifferences(before, sent, stored);
    return QStringList();
}

}
