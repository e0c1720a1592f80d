/*
 * Compares the encode record a save sent with the one read back, and turns differing bit rates and
 * frame rates into translated sentences. Both records are walked channel by channel, main stream
 * before sub stream, through the same field lookup. The record from before the save only decides
 * the order of the lines. Other page kinds give an empty list, and nothing is kept between calls.
 */
#include "console/SavedDifferences.h"

#include "records/EncodeFields.h"
#include "records/EncodeLayout.h"
#include "records/EncodeRecord.h"

#include <QCoreApplication>
#include <algorithm>

namespace SavedDifferences {

namespace {

QString line(const QString& field, long long storedValue, long long sentValue, int ch, bool main)
{
    return QCoreApplication::translate("OrvConsole", "The recorder stored %1 %2 instead of %3 (channel %4, %5)")
        .arg(field)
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
    // A wrong-sized record gives the same empty list as no difference, so callers can't tell the
    // two apart.
    if (sentBytes.size() != EncodeRecord::Size || storedBytes.size() != EncodeRecord::Size)
        return mine;
    const EncodeRecord sent(sentBytes.constData(), sentBytes.size());
    const EncodeRecord stored(storedBytes.constData(), storedBytes.size());
    const EncodeRecord before(beforeBytes.constData(), beforeBytes.size());
    const bool haveBefore = beforeBytes.size() == EncodeRecord::Size;
    // The count comes out of the record itself, so it is bounded before it drives the loop.
    const int channels = std::clamp(int(sent.channelCount()), 0,
                                    EncodeLayout::MaxLocalChannels + EncodeLayout::MaxNetChannels);
    namespace F = EncodeFields;
    for (int ch = 0; ch < channels; ++ch) {
        const bool network = sent.isNetworkChannel(ch);
        const int index = network ? sent.networkIndex(ch) : ch;
        // A total within bounds can still exceed the limit for one kind of channel, so each index
        // is checked before use.
        if (network ? index < 0 || index >= EncodeLayout::MaxNetChannels : ch >= EncodeLayout::MaxLocalChannels)
            continue;
        for (bool main : {true, false})
            // The settings a recorder may store otherwise than sent (it lowers a rate to what it can do).
            for (F::Id id : {F::Id::BitRate, F::Id::FrameRate}) {
                const F::Field* f = F::find(network ? F::Stream::Network : F::Stream::Local, id);
                const int stream = EncodeRecord::streamOf(main);
                const long long sentValue = sent.value(*f, index, stream);
                const long long storedValue = stored.value(*f, index, stream);
                // With 2048 before, 3000 sent and 2048 stored, the line goes to mine; with 3000
                // before, it goes to others, as it does when before has the wrong size.
                if (storedValue == sentValue)
                    continue;
                (haveBefore && before.value(*f, index, stream) != sentValue ? mine : others)
                    << line(F::labelWithoutUnit(*f), storedValue, sentValue, ch, main);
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
