/*
 * Builds the table that ties each group of device settings to its profile reader, its blocks,
 * their checks and its extra saved state. Small adapter functions give the readers, state classes
 * and validators the uniform signatures the table needs. The handwritten families come first and
 * the registry's flat pages are appended through flat, which derives reader, block and check from
 * a page's field table. all builds the table once and hands out the same one from then on; find
 * and sectionNames search or flatten it, so table order decides both reading order and which match
 * wins.
 */
#include "recorder-sim/SimFamily.h"

#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/DiskState.h"
#include "recorder-sim/EncodeState.h"
#include "recorder-sim/NetworkState.h"
#include "recorder-sim/ProfileAccountReader.h"
#include "recorder-sim/ProfileAdaptReader.h"
#include "recorder-sim/ProfileDiskReader.h"
#include "recorder-sim/ProfileEncodeReader.h"
#include "recorder-sim/ProfileIdentityReader.h"
#include "recorder-sim/ProfileNetworkReader.h"
#include "recorder-sim/ProfileParser.h"
#include "recorder-sim/ProfilePlanReader.h"
#include "records/DeviceBlocks.h"
#include "records/PageRegistry.h"

#include <QDateTime>

namespace sim {

namespace B = DeviceBlocks;
using R = SimBlock::Request;

namespace {

// Fits any reader class to the readProfile signature; the class needs a constructor from parser
// and image, and a read(root).
template <class Reader>
void readSection(ProfileParser& p, DeviceImage& d, const QJsonObject& root)
{
    Reader(p, d).read(root);
}

// Fits a state class to makeState. The result is owned by the caller, while the image is passed by
// reference.
template <class State>
std::unique_ptr<RecordState> make(DeviceImage& image, const DeviceStateFile& file)
{
    return std::unique_ptr<RecordState>(new State(image, file));
}

// This and the checks below adapt validators to SimBlock::check, dropping the arguments they don't
// need. The card count comes from the device, so the same block can pass on one recorder and be
// refused on another.
QString checkNetwork(const QByteArray& b, const QByteArray&, const DeviceImage& d)
{
    return BlockValidator::network(b, d.cardCount);
}

QString checkDns(const QByteArray& b, const QByteArray&, const DeviceImage&)
{
    return BlockValidator::dns(b);
}

QString checkLocalEncode(const QByteArray& b, const QByteArray&, const DeviceImage& d)
{
    return BlockValidator::localEncode(b, d);
}

// Stream picks the ability the block is checked against: 0 for the main stream, 1 for the sub
// stream. This is the one check here that passes on the reference block, so its verdict can depend
// on what the new block replaces.
template <int Stream>
QString checkNetEncode(const QByteArray& b, const QByteArray& reference, const DeviceImage& d)
{
    return BlockValidator::netEncodeConfig(b, reference, d.netAbility[Stream], d.networkChannels);
}

QString checkRecordPlan(const QByteArray& b, const QByteArray&, const DeviceImage&)
{
    return BlockValidator::recordPlan(b);
}

void savePeers(const DeviceImage& d, QJsonObject* state)
{
    // The key is left out when there are no peers, so applyPeers must cope with its absence:
    // value() then gives fromJson an undefined value.
    if (d.loginPeers.size() > 0)
        state->insert(QStringLiteral("loginPeers"), d.loginPeers.json());
}

bool applyPeers(const QJsonObject& state, DeviceImage* next, QString* error)
{
    // The current time is passed in for the restore, and the result goes into next, not into an
    // image already in use.
    return RecentPeers::fromJson(state.value(QStringLiteral("loginPeers")), QDateTime::currentSecsSinceEpoch(),
                                 &next->loginPeers, error);
}

void saveDisks(const DeviceImage& d, QJsonObject* state)
{
    // Written on every save, unlike the peers, even for a device without disks.
    state->insert(QStringLiteral("disks"), DiskState::stateJson(d));
}

bool applyDisks(const QJsonObject& state, DeviceImage* next, QString* error)
{
    return DiskState::applyState(state.value(QStringLiteral("disks")), next, error);
}

// One entry a family, in the order the profile's sections are read (each finds what it builds
// on: the network cards complete the identity's configuration block, the encode settings need
// the channel counts) and a recorder checks its settings.
std::vector<SimFamily> families()
{
    // A block row gives request, code, state key, field, writable, check and checkedWhenEmpty.
    // Rows with R::None exist for their state key, field and check; find never returns them. A row
    // with a null field, as for the disk lists, has no stored bytes, so code that walks the blocks
    // must test field before calling it.
    std::vector<SimFamily> table = {
        {"accounts", {"login", "accounts"}, &readSection<ProfileAccountReader>, {}, nullptr, &savePeers, &applyPeers},
        {"identity",
         {"identity", "io", "deviceType", "channelCounts"},
         &readSection<ProfileIdentityReader>,
         {
             // The device's identity is not writable.
             {R::Config, B::CmdDeviceConfig, nullptr, [](DeviceImage& d) -> QByteArray& { return d.deviceConfig; }, false, nullptr, false},
             {R::Query, B::QueryDeviceInfo, nullptr, [](DeviceImage& d) -> QByteArray& { return d.deviceInfo; }, false, nullptr, false},
             {R::Query, B::QueryModelText, nullptr, [](DeviceImage& d) -> QByteArray& { return d.modelText; }, false, nullptr, false},
         },
         nullptr, nullptr, nullptr},
        {"network",
         {"network"},
         &readSection<ProfileNetworkReader>,
         {
             {R::Config, B::CmdNetwork, "network", [](DeviceImage& d) -> QByteArray& { return d.network; }, true, &checkNetwork, true},
             {R::Config, B::CmdDns, "dns", [](DeviceImage& d) -> QByteArray& { return d.dns; }, true, &checkDns, true},
         },
         &make<NetworkState>, nullptr, nullptr},
        {"encode",
         {"channelLimits", "encodeAbility", "localChannels", "networkChannels"},
         &readSection<ProfileEncodeReader>,
         {
             {R::Config, B::CmdLocalEncode, "localEncode", [](DeviceImage& d) -> QByteArray& { return d.localEncode; }, true, &checkLocalEncode, false},
             {R::Query, B::QueryEncodeAbility, nullptr, [](DeviceImage& d) -> QByteArray& { return d.encodeAbility; }, false, nullptr, false},
             {R::None, 0, "netEncodeMain", [](DeviceImage& d) -> QByteArray& { return d.netConfig[0]; }, false, &checkNetEncode<0>, false},
             {R::None, 0, "netEncodeSub", [](DeviceImage& d) -> QByteArray& { return d.netConfig[1]; }, false, &checkNetEncode<1>, false},
         },
         &make<EncodeState>, nullptr, nullptr},
        {"recordPlan",
         {"recordPlan"},
         &readSection<ProfilePlanReader>,
         {
             {R::Config, B::CmdRecordPlan, "recordPlan", [](DeviceImage& d) -> QByteArray& { return d.recordPlan; }, true, &checkRecordPlan, true},
         },
         nullptr, nullptr, nullptr},
        {"disks",
         {"disks"},
         &readSection<ProfileDiskReader>,
         {
             // The lists are made from the disks on each query.
             {R::Query, B::QueryDisks, nullptr, nullptr, false, nullptr, false},
             {R::Query, B::QueryNetDisks, nullptr, nullptr, false, nullptr, false},
         },
         &make<DiskState>, &saveDisks, &applyDisks},
        {"adapt", {"adapt"}, &readSection<ProfileAdaptReader>, {}, nullptr, nullptr, nullptr},
    };
    // Pages without a command get no family. The others follow the handwritten entries, so their
    // sections are read after all of those.
    for (const PageInfo& page : PageRegistry::all())
        if (page.command != 0)
            table.push_back(SimFamily::flat(page));
    return table;
}

} // namespace

// The family of a flat page: its block built from the table's initial values and its profile
// section, which gives the settings by their document names.
SimFamily SimFamily::flat(const PageInfo& page)
{
    // The lambdas below outlive this call inside the static table, so they capture the name, field
    // table and size by value.
    const QString name = QLatin1String(page.name);
    const RecordFieldTable table = page.fields;
    const int size = page.recordSize;
    // Indexing inserts an empty block when the image has none under this name, so the reference
    // can be used even before the profile is read.
    const auto block = [name](DeviceImage& d) -> QByteArray& { return d.flatBlocks[name]; };
    const auto read = [name, table, size](ProfileParser& p, DeviceImage& d, const QJsonObject& root) {
        // Starts as zeros at the full record size, so bytes that no field covers stay zero.
        QByteArray b(size, '\0');
        // Fields without the setting mark are internal to the block: their names are not offered
        // to the parser as keys, and they keep their initial value.
        std::vector<const char*> settings;
        for (const RecordField& f : table)
            if (f.setting)
                settings.push_back(f.name);
        const QJsonObject o = p.object(root, qPrintable(name), QString(), false);
        p.keys(o, name, settings);
        // A value comes from the section only if the field is a setting and its key is present. A
        // number with initial value 10 becomes 30 when the section says 30, and stays 10 when the
        // key is absent. Text differs: without a key it is stored empty, and the table's initial
        // value is not consulted.
        for (const RecordField& f : table) {
            const bool given = f.setting && o.contains(QLatin1String(f.name));
            if (f.type == RecordField::Type::Text)
                f.setText(&b, given ? QString::fromUtf8(p.text(o, f.name, name, "", f.width)) : QString());
            else if (f.type == RecordField::Type::Flag)
                f.setValue(&b, given ? int64_t(p.boolean(o, f.name, name, false)) : f.initial);
            else
                f.setValue(&b, given ? p.integer(o, f.name, name, f.initial, f.min, f.max) : f.initial);
        }
        d.flatBlocks.insert(name, b);
    };
    // Clients may write the page only if it is saved as a whole record. The check compares against
    // the page's own size, and the final true has it run on an empty block as well.
    SimBlock config{R::Config, page.command, page.name, block, page.save == PageSave::Record,
                    [table, size](const QByteArray& b, const QByteArray&, const DeviceImage&) { return table.refusal(b, size); },
                    true};
    return {page.name, {page.name}, read, {config}, nullptr, nullptr, nullptr};
}

// The local static is initialised on first use, once even if several threads arrive together, and
// is constant afterwards. Pointers returned by find therefore stay valid while the program runs.
const std::vector<SimFamily>& SimFamily::all()
{
    static const std::vector<SimFamily> table = families();
    return table;
}

// Both request and code must match, since a command and a query may share a number. For R::Config
// with B::CmdRecordPlan it returns that block and sets family to 4, the entry's place in the
// table. On a miss family is left untouched, so callers must test the returned pointer first.
const SimBlock* SimFamily::find(SimBlock::Request request, int32_t code, int* family)
{
    // The blocks marked None all carry code 0, so a search for them could not tell one from
    // another.
    if (request == R::None)
        return nullptr;
    const std::vector<SimFamily>& table = all();
    for (size_t f = 0; f < table.size(); ++f)
        for (const SimBlock& b : table[f].blocks)
            if (b.request == request && b.code == code) {
                if (family)
                    *family = int(f);
                return &b;
            }
    return nullptr;
}

// Names come out in table order, flat pages last; the pointers refer to the table's own strings
// and are not copies.
std::vector<const char*> SimFamily::sectionNames()
{
    std::vector<const char*> out;
    for (const SimFamily& f : all())
        out.insert(out.end(), f.sections.begin(), f.sections.end());
    return out;
}

}
