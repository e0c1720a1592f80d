/*
 * Parses the JSON text of a profile into a scratch device image and hands it over only if nothing
 * failed. build() checks the top-level keys, lets the record families read their sections and then
 * has validate() judge the finished image. One ProfileParser passes through all of it, and its
 * error decides the result. The account and role functions just forward to ProfileAccountReader.
 */
#include "recorder-sim/ProfileReader.h"

#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/ProfileAccountReader.h"
#include "recorder-sim/ProfileParser.h"
#include "recorder-sim/SimFamily.h"
#include "records/DeviceBlocks.h"
#include "records/EncodeLayout.h"
#include "records/RecordBytes.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace sim {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;
using namespace RecordBytes;

namespace {

// The profile's own settings must be ones the recorder would take.
void validate(ProfileParser& p, const DeviceImage& d)
{
    // Compared with empty entries under the same head, every described stream is checked.
    DeviceImage empty = d;
    // Keeps the head of each described config, zeroes its streams and then puts back those of
    // locked channels. Locked streams are thus equal in both images, while other streams with any
    // content differ from their counterpart.
    for (QByteArray& config : empty.netConfig)
        if (!config.isEmpty()) {
            // config refers to the entry being rewritten, so the described bytes must be held
            // before it is cut down to its head.
            const QByteArray described = config;
            config = described.left(E::NeBlocks);
            config.append(QByteArray(B::NetEncodeConfigSize - E::NeBlocks, '\0'));
            for (int i = 0; i < E::MaxNetChannels; ++i)
                if (i32(config.constData(), config.size(), E::NeLocked + 4 * i))
                    copyIn(config.data(), config.size(), E::NeBlocks + i * E::NetStreamSize,
                           described.constData() + E::NeBlocks + i * E::NetStreamSize, E::NetStreamSize);
        }
    // An empty answer means accepted. The fault gets no path because it concerns the settings as a
    // whole.
    const QString why = BlockValidator::settings(d, empty);
    if (!why.isEmpty())
        p.fail(QString(), QStringLiteral("settings a recorder would refuse: ") + why);
}

// Every family reads its sections, in the table's order.
void build(const QJsonObject& root, ProfileParser& p, DeviceImage& d)
{
    // The profile's own two keys come first; a family's section is accepted because sectionNames()
    // lists it.
    std::vector<const char*> sections = {"profile", "description"};
    const std::vector<const char*> families = SimFamily::sectionNames();
    sections.insert(sections.end(), families.begin(), families.end());
    p.keys(root, QString(), sections);
    // The null default makes the name required, and with its NUL it must fit 64 bytes, so 63 bytes
    // of text at most.
    d.name = QString::fromUtf8(p.text(root, "profile", QString(), nullptr, 64));
    if (root.contains(QStringLiteral("description")) && !root.value(QStringLiteral("description")).isString())
        p.fail(QStringLiteral("description"), QStringLiteral("expected a text"));
    // No stop on a fault is needed: the parser keeps the first one, and later readers get
    // defaults.
    for (const SimFamily& f : SimFamily::all())
        f.readProfile(p, d, root);
    // After a fault the image may hold those defaults, so judging it would say nothing about the
    // profile.
    if (!p.failed())
        validate(p, d);
}

} // namespace

bool ProfileReader::readAccount(const QJsonObject& entry, SimAccount* out, QString* error)
{
    return ProfileAccountReader::readAccount(entry, out, error);
}

QString ProfileReader::roleName(AccountRole role)
{
    return ProfileAccountReader::roleName(role);
}

bool ProfileReader::roleFromName(const QString& name, AccountRole* role)
{
    return ProfileAccountReader::roleFromName(name, role);
}

bool ProfileReader::read(const QByteArray& json, DeviceImage* out, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // An array at the top level is valid JSON but still refused, with a message of its own.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = pe.error != QJsonParseError::NoError
                         ? QStringLiteral("not valid JSON at offset %1: %2").arg(pe.offset).arg(pe.errorString())
                         : QStringLiteral("the profile is not a JSON object");
        return false;
    }
    ProfileParser p;
    // Built apart from *out, so a refused profile leaves the caller's image untouched.
    DeviceImage d;
    build(doc.object(), p, d);
    if (p.failed()) {
        if (error)
            *error = p.error;
        return false;
    }
    *out = d;
    return true;
}

}
