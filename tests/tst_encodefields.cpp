// The encode record's stream field table against the record's accessors, the document codec
// and the simulated recorder's checks that follow it, and the settings document's manual page.
#include "cli/EncodeSettings.h"
#include "cli/JsonCheck.h"
#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "records/EncodeFields.h"
#include "records/EncodeRecord.h"
#include "records/RecordBytes.h"
#include "support/ManualPage.h"

#include <QJsonObject>
#include <QtTest>

namespace L = EncodeLayout;
namespace F = EncodeFields;
namespace RB = RecordBytes;
using F::Field;
using F::Id;
using F::Stream;

namespace {

// Both are counts. Document channels are numbered from 1 across both kinds, so Local is also the
// last local channel's number and Local + Network the network channel's. Record indices start at 0
// within each kind: channel 2 is local index 1, channel 3 is network index 0.
constexpr int Local = 2;     // local channels 1 and 2, then network channel 3
constexpr int Network = 1;

// Two local channels with sub streams and one open network channel, each field set to a
// value inside what the recorder takes.
EncodeRecord record()
{
    EncodeRecord r;
    r.setChannelCount(Local);
    r.setNetworkFlag(1);
    r.setLocalChannelCount(Local);
    r.setNetworkChannelCount(Network);
    r.setStreamFlags(0x3);
    r.setNetAbilityWord(0, 0x10010);
    // A field gets min + 1, or min when its range is a single value, so a range of 0..1 stores 1.
    // Only the main stream and sub stream 0 are filled here, and main-only fields get a value in
    // the sub stream too.
    for (const Field& f : F::all())
        for (const int stream : {int(EncodeRecord::MainStream), 0})
            for (int index = 0; index < (f.stream == Stream::Local ? Local : Network); ++index)
                r.setValue(f, index, stream, int32_t(f.min + (f.max > f.min ? 1 : 0)));
    return r;
}

QByteArray bytes(const EncodeRecord& r)
{
    // This constructor copies the bytes, so the result stays a snapshot when the record changes
    // later.
    return QByteArray(reinterpret_cast<const char*>(r.data()), r.size());
}

// The value the record's own accessor for F reads.
int64_t accessor(const EncodeRecord& r, const Field& f, int index, int stream)
{
    // The network accessors take a main flag where the local ones take a stream number, so for a
    // network field any stream but MainStream reads the one sub stream.
    const bool main = stream == EncodeRecord::MainStream;
    if (f.stream == Stream::Local) {
        switch (f.id) {
        case Id::On: return r.streamOn(index, stream);
        case Id::RateControl: return r.rateControl(index, stream);
        case Id::FrameRate: return r.frameRate(index, stream);
        case Id::Compression: return r.compression(index, stream);
        case Id::Resolution: return r.resolution(index, stream);
        case Id::Quality: return r.quality(index, stream);
        case Id::BitRate: return r.bitRate(index, stream);
        case Id::Audio: return r.audio(index, stream);
        // Listed although a local stream has no accessor for them: without a default label, a
        // compiler that warns about unhandled enum values can point out a new Id.
        case Id::Width:
        case Id::Height: break;
        }
        // No test value is -1, so a table entry without an accessor fails the comparison instead
        // of passing by chance.
        return -1;
    }
    switch (f.id) {
    case Id::Compression: return r.netCompression(main, index);
    case Id::Width: return r.netWidth(main, index);
    case Id::Height: return r.netHeight(main, index);
    case Id::FrameRate: return r.netFrameRate(main, index);
    case Id::Quality: return r.netQuality(main, index);
    case Id::RateControl: return r.netRateControl(main, index);
    case Id::BitRate: return r.netBitRate(main, index);
    case Id::On:
    case Id::Resolution:
    case Id::Audio: break;
    }
    return -1;
}

// The document setting NAME of channel number CHANNEL (from 1), stream "main" or "sub".
QJsonObject settingsWith(int channel, bool main, const char* name, const QJsonValue& value)
{
    // Nested from the inside out: channel 3, sub, value 7 gives {"channels": {"3": {"sub": {name:
    // 7}}}}. No other setting is present, so any other change in the record is an error of the
    // codec.
    const QJsonObject stream{{QLatin1String(name), value}};
    const QJsonObject ch{{main ? QStringLiteral("main") : QStringLiteral("sub"), stream}};
    return QJsonObject{{QStringLiteral("channels"), QJsonObject{{QString::number(channel), ch}}}};
}

QJsonValue decoded(const QByteArray& record, int channel, bool main, const char* name)
{
    // A key missing at any level turns into an empty object and finally an undefined value, which
    // equals no number, so a missing field shows up as a failed comparison.
    return EncodeSettings::decode(record)
        .value(QLatin1String("channels")).toObject()
        .value(QString::number(channel)).toObject()
        .value(main ? QLatin1String("main") : QLatin1String("sub")).toObject()
        .value(QLatin1String(name));
}

// Returns the error text, empty on success. The record is changed in place, so callers that need
// the old bytes keep their own copy.
QString applied(const QJsonObject& settings, QByteArray* record)
{
    JsonCheck check;
    EncodeSettings::apply(settings, QStringLiteral("settings.encode"), record, check);
    return check.error();
}

// Test rows carry a field as its position in the table, which fits an int column. F must refer to
// an element of F::all() itself; the pointer subtraction has no meaning for a copied Field.
int fieldRow(const Field& f)
{
    return int(&f - F::all().data());
}

// With all 32 bits of both masks set, no code from 0 to 31 is refused for want of a capability,
// and the local range test counts on that.
sim::DeviceImage device()
{
    sim::DeviceImage d;
    d.localChannels = Local;
    d.mainResolutionMask = 0xFFFFFFFFu;
    d.compressionMask = 0xFFFFFFFFu;
    return d;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The tests take their cases from F::all(), so a new table entry is covered without new
// code. Each test builds its own records and shares no state, so their order doesn't matter.
class TestEncodeFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFieldLiesInItsStreamBlockApartFromTheOthers()
    {
        for (const Stream s : {Stream::Local, Stream::Network}) {
            const int size = s == Stream::Local ? L::StreamSize : L::NetStreamSize;
            // One mark per byte of the stream block. A two-byte field at offset 4 marks bytes 4
            // and 5; another field covering byte 5 then finds it taken and fails.
            QByteArray owner(size, '\0');
            for (const Field& f : F::all()) {
                if (f.stream != s)
                    continue;
                QVERIFY2(f.width == 1 || f.width == 2 || f.width == 4, f.name);
                // Local fields are one or two bytes wide and network fields four. The codec test
                // relies on this when it picks values by width.
                QVERIFY2(s == Stream::Local ? f.width < 4 : f.width == 4, f.name);
                QVERIFY2(f.offset >= 0 && f.offset + f.width <= size, f.name);
                for (int i = f.offset; i < f.offset + f.width; ++i) {
                    QVERIFY2(owner.at(i) == '\0', f.name);
                    owner[i] = 1;
                }
                QVERIFY2(F::storedMin(f) <= f.min && f.min <= f.max && f.max <= F::storedMax(f), f.name);
                // Compares addresses, so the lookup must return this very entry. Two entries of
                // one stream kind sharing an id or a name would fail here, since only one of them
                // can be found.
                QCOMPARE(F::find(s, f.id), &f);
                QCOMPARE(F::find(s, f.name), &f);
            }
        }
    }

    void everyFieldIsWhereTheRecordsAccessorsFindIt_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("stream");
        for (const Field& f : F::all())
            for (const int stream : {int(EncodeRecord::MainStream), 0, 2}) {
                if (f.stream == Stream::Network && stream == 2)
                    continue;
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 stream %3")
                                             .arg(f.stream == Stream::Local ? "local" : "network", f.name).arg(stream)))
                    << fieldRow(f) << stream;
            }
    }

    void everyFieldIsWhereTheRecordsAccessorsFindIt()
    {
        QFETCH(int, row);
        QFETCH(int, stream);
        const Field& f = F::all()[row];
        // Indices other than 0, because a wrong distance between channel blocks would not show on
        // the first one.
        const int index = f.stream == Stream::Local ? 5 : 7;
        EncodeRecord r;
        // The one- and two-byte patterns have their top bit set, so a signed read shows: 0xA5
        // would come back as -91 instead of 165. The bytes within the wider patterns all differ,
        // which exposes a wrong byte order.
        const int32_t value = f.width == 1 ? 0xA5 : f.width == 2 ? 0xBEEF : 0x12345678;
        r.setValue(f, index, stream, value);
        QCOMPARE(accessor(r, f, index, stream), int64_t(value));
        QCOMPARE(r.value(f, index, stream), value);
        // Only the field's own bytes were written.
        int changed = 0;
        // Counts nonzero bytes, which works because a new record is all zeros and no pattern
        // contains a zero byte.
        for (int i = 0; i < r.size(); ++i)
            changed += r.data()[i] != 0;
        QVERIFY(changed >= 1 && changed <= f.width);
        // An index outside the table reads 0 and writes nothing.
        EncodeRecord outside;
        // The table sizes are counts, so as an index each is the first one past the end.
        outside.setValue(f, f.stream == Stream::Local ? L::MaxLocalChannels : L::MaxNetChannels, stream, value);
        outside.setValue(f, -1, stream, value);
        QCOMPARE(bytes(outside), bytes(EncodeRecord()));
        QCOMPARE(r.value(f, -1, stream), 0);
    }

    void eachFieldTravelsThroughTheCodecAtItsPlaceAlone_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("main");
        for (const Field& f : F::all())
            for (const bool main : {true, false})
                if (main || !f.mainOnly)
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                                 .arg(f.stream == Stream::Local ? "local" : "network", f.name,
                                                      main ? "main" : "sub")))
                        << fieldRow(f) << main;
    }

    void eachFieldTravelsThroughTheCodecAtItsPlaceAlone()
    {
        QFETCH(int, row);
        QFETCH(bool, main);
        const Field& f = F::all()[row];
        // The channel number goes into the document and the index below addresses the same stream
        // in the record: 2 and 1 for a local field, 3 and 0 for a network field.
        const int channel = f.stream == Stream::Local ? Local : Local + Network;   // the last of its kind
        const int index = f.stream == Stream::Local ? Local - 1 : Network - 1;
        const int stream = EncodeRecord::streamOf(main);
        const QByteArray before = bytes(record());
        // The largest value the field's bytes hold: a number the document cannot name.
        const QJsonValue value = f.width == 4 ? QJsonValue(0x7FFFFFFF) : QJsonValue(int(F::storedMax(f)));
        QByteArray after = before;
        QCOMPARE(applied(settingsWith(channel, main, f.name, value), &after), QString());
        const EncodeRecord changed(after.constData(), after.size());
        // Reads the record directly, so encoding and decoding at the same wrong place can't cancel
        // each other out.
        QCOMPARE(int64_t(changed.value(f, index, stream)), F::storedMax(f));
        int differing = 0;
        for (int i = 0; i < before.size(); ++i)
            differing += before.at(i) != after.at(i);
        QVERIFY(differing >= 1 && differing <= f.width);
        QCOMPARE(decoded(after, channel, main, f.name), value);
        // Makes sure the starting record held something else; otherwise a codec that wrote nothing
        // could pass.
        QVERIFY(decoded(before, channel, main, f.name) != value);

        // One more than the bytes hold is refused and writes nothing.
        if (f.width < 4) {
            // Four-byte fields are left out because 2147483647 + 1 does not fit the int used here.
            QByteArray refused = before;
            const QString why = applied(settingsWith(channel, main, f.name, int(F::storedMax(f)) + 1), &refused);
            QVERIFY2(why.contains(QLatin1String(f.name)), qPrintable(why));
            QCOMPARE(refused, before);
        }
    }

    // A stream has the fields its table lists and no other.
    void aStreamRefusesTheFieldsOfTheOtherKind()
    {
        const QByteArray r = bytes(record());
        for (const Field& f : F::all()) {
            // Looked up by name, so a name present in both tables is expected to work on both
            // kinds of channel.
            const Field* local = F::find(Stream::Local, f.name);
            const Field* network = F::find(Stream::Network, f.name);
            for (const bool main : {true, false}) {
                QByteArray out = r;
                const QString atLocal = applied(settingsWith(1, main, f.name, 1), &out);
                // A main-only field is refused on a local sub stream, with a message of its own.
                // Network streams make no such distinction: below, a network field must be
                // accepted on main and sub alike.
                if (local && (main || !local->mainOnly))
                    QCOMPARE(atLocal, QString());
                else
                    QVERIFY2(atLocal.contains(main ? QLatin1String("not a setting of a local channel")
                                                   : QLatin1String("not a setting of a local sub stream")),
                             qPrintable(atLocal));
                out = r;
                const QString atNetwork = applied(settingsWith(Local + 1, main, f.name, 1), &out);
                if (network)
                    QCOMPARE(atNetwork, QString());
                else
                    QVERIFY2(atNetwork.contains(QLatin1String("not a setting of a network channel")), qPrintable(atNetwork));
            }
        }
        QByteArray out = r;
        // A name in neither table gets a different message from one that merely belongs to the
        // other kind of channel.
        QVERIFY(applied(settingsWith(1, true, "stray", 1), &out).contains(QLatin1String("unknown field")));
    }

    // The simulated recorder takes each field's range and refuses one past either end.
    void theRecorderChecksEachLocalFieldByTheTable()
    {
        const sim::DeviceImage d = device();
        const QByteArray taken = bytes(record()).mid(L::LocalChannels, L::LocalChannelsSize);
        // The unchanged block has to pass first, so that a later refusal can only come from the
        // one field that was altered.
        QCOMPARE(sim::BlockValidator::localEncode(taken, d), QString());
        for (const Field& f : F::all()) {
            if (f.stream != Stream::Local)
                continue;
            for (const int stream : {int(EncodeRecord::MainStream), 2}) {
                // Selects the limit: a capability field is capped at 31 on the main stream only,
                // while a main-only field in a sub stream is expected to pass with anything its
                // bytes hold.
                const bool main = stream == EncodeRecord::MainStream;
                // A PAL recorder runs 25 frames; the masks name codes up to 31.
                const int64_t max = f.rule == F::Rule::FrameRate                    ? 25
                                  : f.rule == F::Rule::Capability && main ? std::min<int64_t>(f.max, 31)
                                  : f.mainOnly && !main                             ? F::storedMax(f)
                                                                                    : f.max;
                EncodeRecord r = record();
                r.setValue(f, 1, stream, int32_t(max));
                QCOMPARE(sim::BlockValidator::localEncode(bytes(r).mid(L::LocalChannels, L::LocalChannelsSize), d), QString());
                // One more than this would not fit the field's bytes, so there is no value left to
                // refuse.
                if (max >= F::storedMax(f))
                    continue;
                r.setValue(f, 1, stream, int32_t(max + 1));
                const QString why = sim::BlockValidator::localEncode(bytes(r).mid(L::LocalChannels, L::LocalChannelsSize), d);
                // The validator's messages count channels from 0, unlike the document: index 1 is
                // reported as channel 1 but is channel 2 in the settings.
                const QString name = main ? QStringLiteral("channel 1 main: ") : QStringLiteral("channel 1 sub 2: ");
                QVERIFY2(why.startsWith(name), qPrintable(why));
            }
        }
    }

    void theRecorderChecksEachNetworkFieldByTheTable()
    {
        // Passed as the current configuration. Each block tested below differs from it in one
        // field at most.
        const QByteArray current = bytes(record()).mid(L::NetConfigMain, L::NetConfigSize);
        const QByteArray noAbility(L::NetAbilitySize, '\0');
        for (const Field& f : F::all()) {
            if (f.stream != Stream::Network)
                continue;
            // Without choices the camera allows the page's defaults.
            const int64_t max = f.rule == F::Rule::FrameRate ? 30 : f.rule == F::Rule::BitRate ? 16384 : f.max;
            // Both ends must be accepted and their outer neighbours refused; for the frame rate 30
            // passes and 31 does not. A minimum of 0 gives -1, which a four-byte field can store.
            for (const int64_t v : {f.min, max, f.min - 1, max + 1}) {
                EncodeRecord r = record();
                r.setValue(f, 0, EncodeRecord::MainStream, int32_t(v));
                const QByteArray block = bytes(r).mid(L::NetConfigMain, L::NetConfigSize);
                const QString why = sim::BlockValidator::netEncodeConfig(block, current, noAbility, Network);
                const bool inside = v >= f.min && v <= max;
                QVERIFY2(inside ? why.isEmpty() : why.startsWith(QLatin1String("network index 0: ")),
                         qPrintable(QStringLiteral("%1 = %2: %3").arg(QLatin1String(f.name)).arg(v).arg(why)));
            }
        }
    }

    void theManualPageNamesEveryField()
    {
        const QString section = ManualPage::section(QStringLiteral("orvconfig-settings.5"), QStringLiteral("settings.encode"));
        QVERIFY(!section.isEmpty());
        // Each field's entry: its ".BR" line, up to the next entry.
        const QStringList entries = section.split(QStringLiteral("\n.TP\n"));
        for (const Field& f : F::all()) {
            const Field* local = F::find(Stream::Local, f.name);
            const Field* network = F::find(Stream::Network, f.name);
            QString entry;
            for (const QString& e : entries) {
                // Only an entry's first line names its fields. One entry may cover several, as in
                // .BR width ", " height, hence the second pattern. The space after the name keeps
                // a longer name with the same beginning from matching.
                const QString head = e.section(QLatin1Char('\n'), 0, 0);
                if (head.startsWith(QStringLiteral(".BR %1 ").arg(QLatin1String(f.name)))
                    || head.contains(QStringLiteral("\", \" %1 ").arg(QLatin1String(f.name))))
                    entry = e;
            }
            QVERIFY2(!entry.isEmpty(), f.name);
            // The note must be there exactly when the name is missing from the other table, so
            // moving a field between tables also means editing the page.
            QCOMPARE(entry.contains(QLatin1String("local channels only")), local && !network);
            QCOMPARE(entry.contains(QLatin1String("network channels only")), network && !local);
            QCOMPARE(entry.contains(QLatin1String("Not a field of a local sub stream")), local && local->mainOnly);
        }
        // The ranges the page gives are what the fields' bytes hold.
        const Field& bitRate = *F::find(Stream::Local, Id::BitRate);
        const Field& fps = *F::find(Stream::Local, Id::FrameRate);
        // The sentence is matched word for word with the limits filled in from the field widths,
        // so widening a field or rewording the page requires changing the other.
        QVERIFY(section.contains(QStringLiteral("On a local channel every integer is 0..%1, \\fBbitRate\\fR 0..%2")
                                     .arg(F::storedMax(fps)).arg(F::storedMax(bitRate))));
        // The line break is part of the expected text, so reflowing this paragraph of the page
        // fails the test.
        QVERIFY(F::storedMin(*F::find(Stream::Network, Id::BitRate)) == -(int64_t(1) << 31)
                && section.contains(QLatin1String("on a network channel\nany 32-bit integer")));
    }
};

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestEncodeFields)
#include "tst_encodefields.moc"
