#include "recorder-sim/ProfileReader.h"

#include "client/DeviceBlocks.h"
#include "client/RecordBytes.h"
#include "client/kvnetsdk.h"
#include "kvnetsdk/proto/Auth.h"
#include "pages/encode/EncodeLayout.h"
#include "pages/recordplan/RecordPlanRecord.h"
#include "recorder-sim/BlockValidator.h"
#include "recorder-sim/DeviceImage.h"
#include "recorder-sim/SimLayout.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <cmath>
#include <initializer_list>

namespace sim {

namespace B = DeviceBlocks;
namespace E = EncodeLayout;
namespace P = RecordPlanRecord;
using namespace RecordBytes;

namespace {

struct Named {
    const char* name;
    int code;
};

const Named kResolutions[] = {
    {"D1", 0},     {"HD1", 1},   {"BCIF", 2},  {"CIF", 3},    {"QCIF", 4},  {"VGA", 5},   {"QVGA", 6},
    {"SVCD", 7},   {"QQVGA", 8}, {"SVGA", 9},  {"XVGA", 10},  {"WXGA", 11}, {"SXGA", 12}, {"WSXGA", 13},
    {"UXGA", 14},  {"WUXGA", 15}, {"LTF", 16}, {"720p", 17},  {"1080p", 18}, {"960p", 19}, {"WD1", 20},
    {"1024p", 21}, {"5M", 29},   {"4M", 31}};
const Named kLocalCompressions[] = {{"DIVX_MPEG4", 0}, {"MS_MPEG4", 1}, {"MPEG2", 2}, {"MPEG1", 3}, {"H263", 4},
                                    {"MJPG", 5},       {"FCC_MPEG4", 6}, {"H264", 7}, {"H265", 11}};
const Named kNetCompressions[] = {{"H264", 0}, {"JPEG", 1}, {"MPEG4", 2}, {"MJPEG", 3}, {"H265", 4}};
const Named kLocalQuality[] = {{"worst", 1}, {"worse", 2}, {"bad", 3}, {"normal", 4}, {"better", 5}, {"best", 6}};
const Named kNetQuality[] = {{"best", 0}, {"better", 1}, {"normal", 2}, {"bad", 3}, {"worse", 4}, {"worst", 5}};
const Named kRateControl[] = {{"CBR", 0}, {"VBR", 1}};
const Named kDiskStatus[] = {{"sleeping", 0}, {"running", 1}, {"error", 2}};
const Named kDiskMode[] = {{"readWrite", 1}, {"readOnly", 2}, {"redundant", 3}};
const Named kRecordTypes[] = {{"regular", P::FlagRegular}, {"motion", P::FlagMotion}, {"alarm", P::FlagAlarm}};
const Named kDays[] = {{"sun", 0}, {"mon", 1}, {"tue", 2}, {"wed", 3}, {"thu", 4}, {"fri", 5}, {"sat", 6},
                       {"sunday", 0}, {"monday", 1}, {"tuesday", 2}, {"wednesday", 3}, {"thursday", 4},
                       {"friday", 5}, {"saturday", 6}};

// Collects the first fault; every reader returns a harmless default once one is found.
class Parser
{
public:
    QString error;

    bool failed() const { return !error.isEmpty(); }
    void fail(const QString& path, const QString& what)
    {
        if (error.isEmpty())
            error = path.isEmpty() ? what : path + QStringLiteral(": ") + what;
    }
    static QString at(const QString& path, const char* key)
    {
        return path.isEmpty() ? QString::fromLatin1(key) : path + QLatin1Char('.') + QLatin1String(key);
    }
    static QString item(const QString& path, int i) { return path + QStringLiteral("[%1]").arg(i); }

    // Unknown keys are refused so that a misspelt field is noticed instead of ignored.
    void keys(const QJsonObject& o, const QString& path, std::initializer_list<const char*> allowed)
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char* k : allowed)
                known = known || it.key() == QLatin1String(k);
            if (!known)
                fail(path, QStringLiteral("unknown field '%1'").arg(it.key()));
        }
    }

    bool toInt64(const QJsonValue& v, qint64* out)
    {
        if (v.isDouble()) {
            const double d = v.toDouble();
            if (std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
                return false;
            *out = qint64(d);
            return true;
        }
        if (v.isString()) {
            const QByteArray s = v.toString().trimmed().toLatin1();
            bool ok = false;
            if (s.startsWith("0x") || s.startsWith("0X")) {
                const qulonglong u = s.mid(2).toULongLong(&ok, 16);
                *out = qint64(u);
            } else {
                *out = s.toLongLong(&ok, 10);
            }
            return ok;
        }
        return false;
    }

    qint64 integer(const QJsonValue& v, const QString& path, qint64 min, qint64 max)
    {
        qint64 n = 0;
        if (!toInt64(v, &n)) {
            fail(path, QStringLiteral("expected an integer"));
            return min;
        }
        if (n < min || n > max) {
            fail(path, QStringLiteral("%1 is outside %2..%3").arg(n).arg(min).arg(max));
            return min;
        }
        return n;
    }
    qint64 integer(const QJsonObject& o, const char* key, const QString& path, qint64 def, qint64 min, qint64 max)
    {
        if (!o.contains(QLatin1String(key)))
            return def;
        return integer(o.value(QLatin1String(key)), at(path, key), min, max);
    }
    qint64 required(const QJsonObject& o, const char* key, const QString& path, qint64 min, qint64 max)
    {
        if (!o.contains(QLatin1String(key))) {
            fail(at(path, key), QStringLiteral("missing"));
            return min;
        }
        return integer(o.value(QLatin1String(key)), at(path, key), min, max);
    }

    bool boolean(const QJsonObject& o, const char* key, const QString& path, bool def)
    {
        if (!o.contains(QLatin1String(key)))
            return def;
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isBool())
            fail(at(path, key), QStringLiteral("expected true or false"));
        return v.toBool(def);
    }

    // def null: the field is required. The text must leave room for the field's NUL.
    QByteArray text(const QJsonObject& o, const char* key, const QString& path, const char* def, int fieldLen)
    {
        if (!o.contains(QLatin1String(key))) {
            if (!def)
                fail(at(path, key), QStringLiteral("missing"));
            return def ? QByteArray(def) : QByteArray();
        }
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString()) {
            fail(at(path, key), QStringLiteral("expected a text"));
            return QByteArray();
        }
        const QByteArray t = v.toString().toUtf8();
        if (t.size() > fieldLen - 1)
            fail(at(path, key), QStringLiteral("longer than %1 bytes").arg(fieldLen - 1));
        return t;
    }

    QJsonObject object(const QJsonObject& o, const char* key, const QString& path, bool requiredField)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || (v.isNull() && !requiredField)) {
            if (requiredField)
                fail(at(path, key), QStringLiteral("missing"));
            return QJsonObject();
        }
        if (!v.isObject())
            fail(at(path, key), QStringLiteral("expected an object"));
        return v.toObject();
    }
    QJsonArray array(const QJsonObject& o, const char* key, const QString& path, int maxItems)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return QJsonArray();
        if (!v.isArray()) {
            fail(at(path, key), QStringLiteral("expected an array"));
            return QJsonArray();
        }
        const QJsonArray a = v.toArray();
        if (a.size() > maxItems)
            fail(at(path, key), QStringLiteral("more than %1 entries").arg(maxItems));
        return a;
    }
    QJsonObject objectAt(const QJsonArray& a, int i, const QString& path)
    {
        if (!a.at(i).isObject())
            fail(item(path, i), QStringLiteral("expected an object"));
        return a.at(i).toObject();
    }

    // A code given by name (case-insensitive) or by number.
    int code(const QJsonValue& v, const QString& path, const Named* table, size_t count, int min, int max)
    {
        if (v.isString()) {
            const QString s = v.toString();
            QStringList known;
            for (size_t i = 0; i < count; ++i) {
                if (s.compare(QLatin1String(table[i].name), Qt::CaseInsensitive) == 0)
                    return table[i].code;
                known << QString::fromLatin1(table[i].name);
            }
            qint64 num = 0;
            if (!toInt64(v, &num)) {
                fail(path, known.isEmpty() ? QStringLiteral("expected a number")
                                           : QStringLiteral("unknown name '%1' (known: %2)")
                                                 .arg(s, known.join(QStringLiteral(", "))));
                return min;
            }
        }
        return int(integer(v, path, min, max));
    }
    template <size_t N>
    int code(const QJsonValue& v, const QString& path, const Named (&table)[N], int min, int max)
    {
        return code(v, path, table, N, min, max);
    }
    template <size_t N>
    int code(const QJsonObject& o, const char* key, const QString& path, const Named (&table)[N], int def, int min,
             int max)
    {
        if (!o.contains(QLatin1String(key)))
            return def;
        return code(o.value(QLatin1String(key)), at(path, key), table, N, min, max);
    }
    template <size_t N> uint32_t codeMask(const QJsonValue& v, const QString& path, const Named (&table)[N])
    {
        if (!v.isArray()) {
            fail(path, QStringLiteral("expected an array"));
            return 0;
        }
        uint32_t mask = 0;
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            mask |= 1u << code(a.at(i), item(path, i), table, N, 0, 31);
        return mask;
    }

    // "all", or an array of indexes 0..count-1 (or names of the table).
    QVector<int> indexes(const QJsonValue& v, const QString& path, int count, const Named* table = nullptr,
                         size_t names = 0)
    {
        QVector<int> out;
        if (v.isString() && v.toString() == QLatin1String("all")) {
            for (int i = 0; i < count; ++i)
                out << i;
            return out;
        }
        if (!v.isArray()) {
            fail(path, QStringLiteral("expected \"all\" or an array"));
            return out;
        }
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            out << code(a.at(i), item(path, i), table, names, 0, count - 1);
        return out;
    }

    QByteArray address(const QJsonObject& o, const char* key, const QString& path, const char* def)
    {
        const QByteArray t = text(o, key, path, def, B::Network::AddressSize);
        if (!failed() && !t.isEmpty() && !BlockValidator::isDottedQuad(t))
            fail(at(path, key), QStringLiteral("'%1' is not a dotted quad").arg(QString::fromLatin1(t)));
        return t;
    }

    // "HH:MM" or "HH:MM:SS".
    void time(const QJsonObject& o, const char* key, const QString& path, int32_t* h, int32_t* m, int32_t* s)
    {
        const QByteArray t = text(o, key, path, nullptr, 16);
        const QList<QByteArray> parts = t.split(':');
        bool ok = parts.size() == 2 || parts.size() == 3;
        int v[3] = {0, 0, 0};
        for (int i = 0; ok && i < parts.size(); ++i)
            v[i] = parts.at(i).toInt(&ok);
        if (!ok) {
            fail(at(path, key), QStringLiteral("expected HH:MM or HH:MM:SS"));
            return;
        }
        *h = v[0];
        *m = v[1];
        *s = v[2];
    }
};

QJsonObject merged(QJsonObject base, const QJsonObject& over)
{
    for (auto it = over.begin(); it != over.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

class Builder
{
public:
    Parser p;
    DeviceImage d;

    void run(const QJsonObject& root);

private:
    void login(const QJsonObject& root);
    void identity(const QJsonObject& root);
    void network(const QJsonObject& root);
    void encode(const QJsonObject& root);
    void localChannels(const QJsonObject& o, const QString& path);
    void stream(const QJsonObject& o, const QString& path, char* block, int offset);
    void networkChannels(const QJsonObject& o, const QString& path);
    void choices(const QJsonArray& a, const QString& path, int entryOffset, QByteArray* ability);
    void netStream(const QJsonObject& o, const QString& path, int index, QByteArray* config);
    void recordPlan(const QJsonObject& root);
    void disks(const QJsonObject& root);
    void adapt(const QJsonObject& root);
    void validate();
};

void Builder::run(const QJsonObject& root)
{
    p.keys(root, QString(),
           {"profile", "description", "login", "accounts", "identity", "io", "network", "deviceType",
            "channelCounts", "channelLimits", "encodeAbility", "localChannels", "networkChannels", "recordPlan",
            "disks", "adapt"});
    d.name = QString::fromUtf8(p.text(root, "profile", QString(), nullptr, 64));
    if (root.contains(QStringLiteral("description")) && !root.value(QStringLiteral("description")).isString())
        p.fail(QStringLiteral("description"), QStringLiteral("expected a text"));
    login(root);
    identity(root);
    network(root);
    encode(root);
    recordPlan(root);
    disks(root);
    adapt(root);
    if (!p.failed())
        validate();
}

void Builder::login(const QJsonObject& root)
{
    const QString path = QStringLiteral("login");
    const QJsonObject o = p.object(root, "login", QString(), false);
    p.keys(o, path, {"lockAfterFailures", "lockSeconds", "busyLogins", "maxSessions"});
    d.lockAfterFailures = int(p.integer(o, "lockAfterFailures", path, 0, 0, 1000));
    d.lockSeconds = int(p.integer(o, "lockSeconds", path, 60, 1, 3600));
    d.busyLogins = int(p.integer(o, "busyLogins", path, 0, 0, 1000));
    d.maxSessions = int(p.integer(o, "maxSessions", path, 0, 0, 1000));

    const QString apath = QStringLiteral("accounts");
    const QJsonArray accounts = p.array(root, "accounts", QString(), 64);
    for (int i = 0; i < accounts.size() && !p.failed(); ++i) {
        SimAccount a;
        QString why;
        if (!ProfileReader::readAccount(p.objectAt(accounts, i, apath), &a, &why))
            p.fail(Parser::item(apath, i), why);
        for (const SimAccount& other : qAsConst(d.accounts))
            if (other.user == a.user)
                p.fail(Parser::item(apath, i), QStringLiteral("user '%1' appears twice").arg(a.user));
        d.accounts << a;
    }
}

void Builder::identity(const QJsonObject& root)
{
    namespace C = B::DeviceConfig;
    namespace I = B::DeviceInfo;
    const QString ipath = QStringLiteral("identity");
    const QJsonObject id = p.object(root, "identity", QString(), true);
    p.keys(id, ipath, {"serial", "model", "version", "buildDate"});
    const QByteArray serial = p.text(id, "serial", ipath, nullptr, C::SerialSize);
    const QByteArray model = p.text(id, "model", ipath, nullptr, E::ModelTextSize + 1);
    const QByteArray version = p.text(id, "version", ipath, nullptr, I::VersionSize);
    const QByteArray dateText = p.text(id, "buildDate", ipath, nullptr, 16);
    const QDate date = QDate::fromString(QString::fromLatin1(dateText), Qt::ISODate);
    if (!p.failed() && !date.isValid())
        p.fail(Parser::at(ipath, "buildDate"), QStringLiteral("expected YYYY-MM-DD"));

    const QString opath = QStringLiteral("io");
    const QJsonObject io = p.object(root, "io", QString(), true);
    p.keys(io, opath, {"videoInputs", "audioInputs", "alarmInputs", "alarmOutputs", "channels", "videoStandard"});
    const int video = int(p.required(io, "videoInputs", opath, 0, 255));
    const int audio = int(p.required(io, "audioInputs", opath, 0, 255));
    const int alarmIn = int(p.integer(io, "alarmInputs", opath, 0, 0, 255));
    const int alarmOut = int(p.integer(io, "alarmOutputs", opath, 0, 0, 255));
    d.videoStandard = int(p.integer(io, "videoStandard", opath, 0, 0, 255));

    // Channel counts decide how many channels the settings blocks describe.
    const QJsonObject counts = p.object(root, "channelCounts", QString(), false);
    const bool hasCounts = root.contains(QStringLiteral("channelCounts")) && !counts.isEmpty();
    p.keys(counts, QStringLiteral("channelCounts"), {"local", "network"});
    d.localChannels = hasCounts ? int(p.required(counts, "local", QStringLiteral("channelCounts"), 0, 32)) : qMin(video, 32);
    d.networkChannels = hasCounts ? int(p.required(counts, "network", QStringLiteral("channelCounts"), 0, 32)) : 0;
    if (hasCounts) {
        d.channelCounts = QByteArray(B::ChannelCountsSize, '\0');
        char* c = d.channelCounts.data();
        setI32(c, B::ChannelCountsSize, SimLayout::CountsTotal, d.localChannels + d.networkChannels);
        setI32(c, B::ChannelCountsSize, E::CountsLocal, d.localChannels);
        setI32(c, B::ChannelCountsSize, E::CountsNetwork, d.networkChannels);
    }
    const int channels = int(p.integer(io, "channels", opath, qMin(255, video + d.networkChannels), 0, 255));

    d.deviceConfig = QByteArray(B::DeviceConfigSize, '\0');
    char* cfg = d.deviceConfig.data();
    const int cn = d.deviceConfig.size();
    setText(cfg, cn, C::SerialOffset, C::SerialSize, serial);
    setU8(cfg, cn, C::VideoInputs, uint8_t(video));
    setU8(cfg, cn, C::AudioInputs, uint8_t(audio));
    setU8(cfg, cn, C::AlarmInputs, uint8_t(alarmIn));
    setU8(cfg, cn, C::AlarmOutputs, uint8_t(alarmOut));
    setU8(cfg, cn, C::VideoStandard, uint8_t(d.videoStandard));
    // The card count (NetworkCards) is filled in by network().

    d.deviceInfo = QByteArray(B::DeviceInfoSize, '\0');
    setText(d.deviceInfo.data(), B::DeviceInfoSize, I::VersionOffset, I::VersionSize, version);
    if (date.isValid())
        setU32(d.deviceInfo.data(), B::DeviceInfoSize, I::BuildDate,
               uint32_t(date.year()) << 16 | uint32_t(date.month()) << 8 | uint32_t(date.day()));

    // The model text may fill all 32 bytes without a NUL.
    d.modelText = QByteArray(B::ModelTextSize, '\0');
    copyIn(d.modelText.data(), B::ModelTextSize, 0, model.constData(), qMin(model.size(), int(B::ModelTextSize)));

    d.loginInfo = QByteArray(KV_LOGININFO_SIZE, '\0');
    setText(d.loginInfo.data(), KV_LOGININFO_SIZE, KV_LOGININFO_SERIAL_OFFSET, KV_LOGININFO_SERIAL_SIZE, serial);
    setU8(d.loginInfo.data(), KV_LOGININFO_SIZE, KV_LOGININFO_CHANNELS_OFFSET, uint8_t(channels));

    const QString tpath = QStringLiteral("deviceType");
    const QJsonObject type = p.object(root, "deviceType", QString(), false);
    if (!type.isEmpty()) {
        p.keys(type, tpath, {"type", "mode", "flags"});
        d.deviceType = QByteArray(B::DeviceTypeSize, '\0');
        char* t = d.deviceType.data();
        setText(t, B::DeviceTypeSize, E::DevTypeText, E::DevTypeTextSize,
                p.text(type, "type", tpath, nullptr, E::DevTypeTextSize));
        const QByteArray mode = p.text(type, "mode", tpath, "", E::DevModeTextSize);
        setText(t, B::DeviceTypeSize, E::DevModeText, E::DevModeTextSize, mode);
        const uint32_t flags = uint32_t(p.integer(type, "flags", tpath, 0, 0, 0xFFFFFFFFLL));
        setU32(t, B::DeviceTypeSize, E::DevFlags, flags);
        d.channelMode = mode == "CHANNEL" && (flags & E::DevFlagChannelLimits);
    }
}

void Builder::network(const QJsonObject& root)
{
    namespace N = B::Network;
    const QString path = QStringLiteral("network");
    const QJsonObject net = p.object(root, "network", QString(), true);
    p.keys(net, path, {"cards", "dns", "addressSets"});
    const QString cpath = Parser::at(path, "cards");
    const QJsonArray cards = p.array(net, "cards", path, N::MaxCards);
    if (cards.isEmpty())
        p.fail(cpath, QStringLiteral("at least one card is needed"));
    d.cardCount = cards.size();
    setU8(d.deviceConfig.data(), d.deviceConfig.size(), B::DeviceConfig::NetworkCards, uint8_t(d.cardCount));

    d.network = QByteArray(B::NetworkSize, '\0');
    char* nb = d.network.data();
    for (int c = 0; c < cards.size() && c < N::MaxCards; ++c) {
        const QString cp = Parser::item(cpath, c);
        const QJsonObject card = p.objectAt(cards, c, cpath);
        p.keys(card, cp, {"ip", "mask", "gateway", "dhcp", "keepFlag", "port", "mac"});
        const int base = N::CardsOffset + c * N::CardSize;
        setText(nb, B::NetworkSize, base + N::CardIp, N::AddressSize, p.address(card, "ip", cp, nullptr));
        setText(nb, B::NetworkSize, base + N::CardMask, N::AddressSize, p.address(card, "mask", cp, nullptr));
        setText(nb, B::NetworkSize, base + N::CardGateway, N::AddressSize, p.address(card, "gateway", cp, ""));
        setU16(nb, B::NetworkSize, base + N::CardPort, uint16_t(p.integer(card, "port", cp, KV_DEFAULT_PORT, 0, 65535)));
        uint8_t flags = 0;
        if (p.boolean(card, "dhcp", cp, false))
            flags |= N::FlagDhcp;
        if (p.boolean(card, "keepFlag", cp, false))
            flags |= N::FlagKeep;
        setU8(nb, B::NetworkSize, base + N::CardFlags, flags);
        setText(nb, B::NetworkSize, base + N::CardMac, N::MacSize, p.text(card, "mac", cp, nullptr, N::MacSize));
    }

    const QString dpath = Parser::at(path, "dns");
    const QJsonObject dns = p.object(net, "dns", path, true);
    p.keys(dns, dpath, {"first", "alternate"});
    d.dns = QByteArray(B::DnsSize, '\0');
    setText(d.dns.data(), B::DnsSize, B::Dns::First, B::Dns::AddressSize, p.address(dns, "first", dpath, ""));
    setText(d.dns.data(), B::DnsSize, B::Dns::Alternate, B::Dns::AddressSize, p.address(dns, "alternate", dpath, ""));

    // Without "addressSets" the recorder does not answer the address-set query.
    namespace S = B::AddressSets;
    const QString spath = Parser::at(path, "addressSets");
    if (net.contains(QStringLiteral("addressSets")) && !net.value(QStringLiteral("addressSets")).isNull()) {
        const QJsonArray sets = p.array(net, "addressSets", path, S::Pairs);
        d.addressSets = QByteArray(B::AddressSetsSize, '\0');
        char* ab = d.addressSets.data();
        for (int c = 0; c < sets.size() && c < S::Pairs; ++c) {
            const QString sp = Parser::item(spath, c);
            const QJsonObject pair = p.objectAt(sets, c, spath);
            p.keys(pair, sp, {"manual", "dhcp"});
            const int base = S::PairsOffset + c * S::PairSize;
            const QJsonObject manual = p.object(pair, "manual", sp, true);
            const QJsonObject dhcp = p.object(pair, "dhcp", sp, true);
            const QString mp = Parser::at(sp, "manual"), hp = Parser::at(sp, "dhcp");
            p.keys(manual, mp, {"ip", "mask", "gateway"});
            p.keys(dhcp, hp, {"ip", "mask", "gateway"});
            setText(ab, B::AddressSetsSize, base + S::ManualIp, N::AddressSize, p.address(manual, "ip", mp, ""));
            setText(ab, B::AddressSetsSize, base + S::ManualMask, N::AddressSize, p.address(manual, "mask", mp, ""));
            setText(ab, B::AddressSetsSize, base + S::ManualGateway, N::AddressSize, p.address(manual, "gateway", mp, ""));
            setText(ab, B::AddressSetsSize, base + S::DhcpIp, N::AddressSize, p.address(dhcp, "ip", hp, ""));
            setText(ab, B::AddressSetsSize, base + S::DhcpMask, N::AddressSize, p.address(dhcp, "mask", hp, ""));
            setText(ab, B::AddressSetsSize, base + S::DhcpGateway, N::AddressSize, p.address(dhcp, "gateway", hp, ""));
        }
    }
}

void Builder::encode(const QJsonObject& root)
{
    // Channel limits: one resolution per channel, only on recorders that have the table.
    if (root.contains(QStringLiteral("channelLimits"))) {
        const QString lpath = QStringLiteral("channelLimits");
        const QJsonArray limits = p.array(root, "channelLimits", QString(), E::MaxLocalChannels);
        d.channelLimits = QByteArray(B::ChannelLimitsSize, '\0');
        for (int ch = 0; ch < limits.size() && ch < E::MaxLocalChannels; ++ch)
            setI32(d.channelLimits.data(), B::ChannelLimitsSize, E::LimitFirst + E::LimitStride * ch,
                   p.code(limits.at(ch), Parser::item(lpath, ch), kResolutions, 0, 31));
    }

    d.mainResolutionMask = 0xFFFFFFFFu;
    d.compressionMask = 0;
    for (const Named& n : kLocalCompressions)
        d.compressionMask |= 1u << n.code;

    const QString apath = QStringLiteral("encodeAbility");
    const QJsonObject ab = p.object(root, "encodeAbility", QString(), false);
    if (!ab.isEmpty()) {
        p.keys(ab, apath, {"mainResolutions", "compressions", "streamFlags", "subResolutions", "groups",
                           "fpsLimits", "limitSwitch"});
        d.encodeAbility = QByteArray(B::EncodeAbilitySize, '\0');
        char* a = d.encodeAbility.data();
        const int n = B::EncodeAbilitySize;
        setU32(a, n, SimLayout::AbilityChannels, uint32_t(d.localChannels));
        d.mainResolutionMask = p.codeMask(ab.value(QStringLiteral("mainResolutions")), Parser::at(apath, "mainResolutions"),
                                          kResolutions);
        d.compressionMask = p.codeMask(ab.value(QStringLiteral("compressions")), Parser::at(apath, "compressions"),
                                       kLocalCompressions);
        setU32(a, n, E::AbMainResMask, d.mainResolutionMask);
        setU32(a, n, E::AbCompressionMask, d.compressionMask);
        setU32(a, n, E::AbStreamFlags, uint32_t(p.integer(ab, "streamFlags", apath, 0, 0, 0xFFFFFFFFLL)));

        // Sub resolutions per main resolution; "default" fills every entry not named.
        const QString spath = Parser::at(apath, "subResolutions");
        const QJsonObject subs = p.object(ab, "subResolutions", apath, false);
        uint32_t fallback = 0;
        if (subs.contains(QStringLiteral("default")))
            fallback = p.codeMask(subs.value(QStringLiteral("default")), Parser::at(spath, "default"), kResolutions);
        for (int r = 0; r < 32; ++r)
            setU32(a, n, E::AbSubResMasks + 4 * r, fallback);
        for (auto it = subs.begin(); it != subs.end(); ++it) {
            if (it.key() == QLatin1String("default"))
                continue;
            const QString kp = spath + QLatin1Char('.') + it.key();
            const int r = p.code(QJsonValue(it.key()), kp, kResolutions, 0, 31);
            setU32(a, n, E::AbSubResMasks + 4 * r, p.codeMask(it.value(), kp, kResolutions));
        }

        const QString gpath = Parser::at(apath, "groups");
        const QJsonArray groups = p.array(ab, "groups", apath, E::MaxGroups);
        setI32(a, n, E::AbGroupCount, groups.size());
        for (int g = 0; g < groups.size() && g < E::MaxGroups; ++g) {
            const QString gp = Parser::item(gpath, g);
            const QJsonObject group = p.objectAt(groups, g, gpath);
            p.keys(group, gp, {"capacity", "channels", "sharing"});
            const int base = E::AbGroups + g * E::GroupSize;
            setU32(a, n, base + E::GroupCapacity, uint32_t(p.required(group, "capacity", gp, 0, 0xFFFFFFFFLL)));
            setU16(a, n, base + E::GroupChannels, uint16_t(p.required(group, "channels", gp, 0, 32)));
            setU16(a, n, base + E::GroupSharing, uint16_t(p.integer(group, "sharing", gp, 0, 0, 65535)));
        }

        const QString fpath = Parser::at(apath, "fpsLimits");
        const QJsonObject fps = p.object(ab, "fpsLimits", apath, false);
        for (auto it = fps.begin(); it != fps.end(); ++it) {
            const QString kp = fpath + QLatin1Char('.') + it.key();
            const int r = p.code(QJsonValue(it.key()), kp, kResolutions, 0, 31);
            setU8(a, n, E::AbFpsLimits + r, uint8_t(p.integer(it.value(), kp, 0, 255)));
        }
        setU8(a, n, E::AbLimitSwitch, p.boolean(ab, "limitSwitch", apath, false) ? 1 : 0);
    }

    const QJsonObject local = p.object(root, "localChannels", QString(), false);
    if (!local.isEmpty())
        localChannels(local, QStringLiteral("localChannels"));
    const QJsonObject net = p.object(root, "networkChannels", QString(), false);
    if (!net.isEmpty())
        networkChannels(net, QStringLiteral("networkChannels"));
    else if (d.networkChannels > 0)
        p.fail(QStringLiteral("networkChannels"), QStringLiteral("missing for %1 network channels").arg(d.networkChannels));
}

void Builder::localChannels(const QJsonObject& o, const QString& path)
{
    p.keys(o, path, {"default", "overrides"});
    const QJsonObject def = p.object(o, "default", path, true);
    const QString opath = Parser::at(path, "overrides");
    const QJsonArray overrides = p.array(o, "overrides", path, 64);
    const char* const streams[] = {"main", "sub", "sub2", "sub3"};
    const int offsets[] = {E::ChMainStream, E::ChSubStreams, E::ChSubStreams + E::StreamSize,
                           E::ChSubStreams + 2 * E::StreamSize};

    d.localEncode = QByteArray(B::LocalEncodeSize, '\0');
    char* blk = d.localEncode.data();
    p.keys(def, Parser::at(path, "default"), {"main", "sub", "sub2", "sub3"});
    QVector<QVector<int>> overrideChannels;
    for (int i = 0; i < overrides.size(); ++i) {
        const QString ip = Parser::item(opath, i);
        const QJsonObject ov = p.objectAt(overrides, i, opath);
        p.keys(ov, ip, {"channels", "main", "sub", "sub2", "sub3"});
        overrideChannels << p.indexes(ov.value(QStringLiteral("channels")), Parser::at(ip, "channels"),
                                      qMax(1, d.localChannels));
    }
    for (int ch = 0; ch < d.localChannels && !p.failed(); ++ch) {
        setI32(blk, B::LocalEncodeSize, ch * E::LocalChannelSize + SimLayout::LocalChannelNumber, ch);
        for (int s = 0; s < 4; ++s) {
            QJsonObject settings = p.object(def, streams[s], Parser::at(path, "default"), false);
            for (int i = 0; i < overrides.size(); ++i)
                if (overrideChannels.value(i).contains(ch))
                    settings = merged(settings, p.object(overrides.at(i).toObject(), streams[s], Parser::item(opath, i), false));
            if (!settings.isEmpty())
                stream(settings, path + QStringLiteral("[channel %1].%2").arg(ch).arg(QLatin1String(streams[s])), blk,
                       ch * E::LocalChannelSize + offsets[s]);
        }
    }
}

void Builder::stream(const QJsonObject& o, const QString& path, char* block, int offset)
{
    p.keys(o, path, {"on", "rateControl", "fps", "compression", "resolution", "quality", "bitRate", "audio"});
    const int n = B::LocalEncodeSize;
    setU8(block, n, offset + E::StOn, p.boolean(o, "on", path, true) ? 1 : 0);
    setU8(block, n, offset + E::StRateControl, uint8_t(p.code(o, "rateControl", path, kRateControl, 0, 0, 1)));
    setU8(block, n, offset + E::StFrameRate, uint8_t(p.required(o, "fps", path, 0, 255)));
    setU8(block, n, offset + E::StCompression, uint8_t(p.code(o, "compression", path, kLocalCompressions, 7, 0, 255)));
    setU8(block, n, offset + E::StResolution,
          uint8_t(p.code(o.value(QStringLiteral("resolution")), Parser::at(path, "resolution"), kResolutions, 0, 31)));
    setU8(block, n, offset + E::StQuality, uint8_t(p.code(o, "quality", path, kLocalQuality, 4, 0, 6)));
    setU16(block, n, offset + E::StBitRate, uint16_t(p.required(o, "bitRate", path, 0, 65535)));
    setU8(block, n, offset + E::StAudio, p.boolean(o, "audio", path, false) ? 1 : 0);
}

void Builder::networkChannels(const QJsonObject& o, const QString& path)
{
    p.keys(o, path, {"mainChoices", "subChoices", "channels"});
    const QJsonArray mainChoices = p.array(o, "mainChoices", path, E::NaMaxChoices);
    const QJsonArray subChoices = p.array(o, "subChoices", path, E::NaMaxChoices);
    const QString cpath = Parser::at(path, "channels");
    const QJsonArray channels = p.array(o, "channels", path, E::MaxNetChannels);
    if (channels.size() != d.networkChannels)
        p.fail(cpath, QStringLiteral("%1 entries, but channelCounts.network is %2").arg(channels.size()).arg(d.networkChannels));

    for (int s = 0; s < 2; ++s) {
        d.netAbility[s] = QByteArray(B::NetEncodeAbilitySize, '\0');
        d.netConfig[s] = QByteArray(B::NetEncodeConfigSize, '\0');
        setI32(d.netAbility[s].data(), B::NetEncodeAbilitySize, SimLayout::NetHeadStream, s);
        setI32(d.netAbility[s].data(), B::NetEncodeAbilitySize, SimLayout::NetHeadChannels, d.networkChannels);
        setI32(d.netConfig[s].data(), B::NetEncodeConfigSize, SimLayout::NetHeadStream, s);
        setI32(d.netConfig[s].data(), B::NetEncodeConfigSize, SimLayout::NetHeadChannels, d.networkChannels);
    }
    for (int i = 0; i < channels.size() && i < E::MaxNetChannels; ++i) {
        const QString ip = Parser::item(cpath, i);
        const QJsonObject ch = p.objectAt(channels, i, cpath);
        p.keys(ch, ip, {"name", "abilityWord", "main", "sub"});
        if (ch.contains(QStringLiteral("name")) && !ch.value(QStringLiteral("name")).isString())
            p.fail(Parser::at(ip, "name"), QStringLiteral("expected a text"));

        // A null ability word: the recorder does not answer the query for this channel.
        QByteArray word;
        const QJsonValue wv = ch.value(QStringLiteral("abilityWord"));
        if (!wv.isNull()) {
            qint64 w = 0x10010;
            if (!wv.isUndefined() && !p.toInt64(wv, &w))
                p.fail(Parser::at(ip, "abilityWord"), QStringLiteral("expected an integer or a \"0x...\" text"));
            word = QByteArray(B::NetAbilityBlockSize, '\0');
            setI32(word.data(), B::NetAbilityBlockSize, SimLayout::AbilityBlockChannel, d.localChannels + i);
            put<int64_t>(word.data(), B::NetAbilityBlockSize, B::NetAbilityWordOffset, w);
        }
        d.netAbilityBlocks << word;

        const char* const streams[] = {"main", "sub"};
        for (int s = 0; s < 2; ++s) {
            const QString sp = Parser::at(ip, streams[s]);
            const QJsonObject so = p.object(ch, streams[s], ip, true);
            p.keys(so, sp, {"locked", "noChoices", "choices", "stream"});
            setI32(d.netConfig[s].data(), B::NetEncodeConfigSize, E::NeLocked + 4 * i,
                   p.boolean(so, "locked", sp, false) ? 1 : 0);
            setI32(d.netAbility[s].data(), B::NetEncodeAbilitySize, E::NaNoChoices + 4 * i,
                   p.boolean(so, "noChoices", sp, false) ? 1 : 0);
            const QJsonArray list = so.contains(QStringLiteral("choices"))
                                        ? p.array(so, "choices", sp, E::NaMaxChoices)
                                        : (s == 0 ? mainChoices : subChoices);
            choices(list, so.contains(QStringLiteral("choices")) ? Parser::at(sp, "choices")
                                                                  : Parser::at(path, s == 0 ? "mainChoices" : "subChoices"),
                    E::NaEntries + i * E::NaEntrySize, &d.netAbility[s]);
            netStream(p.object(so, "stream", sp, true), Parser::at(sp, "stream"), i, &d.netConfig[s]);
        }
    }
}

void Builder::choices(const QJsonArray& a, const QString& path, int entryOffset, QByteArray* ability)
{
    char* b = ability->data();
    const int n = ability->size();
    setI32(b, n, entryOffset, a.size());
    for (int k = 0; k < a.size() && k < E::NaMaxChoices; ++k) {
        const QString kp = Parser::item(path, k);
        const QJsonObject c = p.objectAt(a, k, path);
        p.keys(c, kp, {"compression", "width", "height", "maxFps", "maxBitRate"});
        const int off = entryOffset + 4 + k * E::NaChoiceSize;
        setI32(b, n, off + E::NcCompression, p.code(c.value(QStringLiteral("compression")), Parser::at(kp, "compression"),
                                                    kNetCompressions, 0, 255));
        setI32(b, n, off + E::NcWidth, int32_t(p.required(c, "width", kp, 1, 8192)));
        setI32(b, n, off + E::NcHeight, int32_t(p.required(c, "height", kp, 1, 8192)));
        setI32(b, n, off + E::NcMaxFps, int32_t(p.required(c, "maxFps", kp, 1, 120)));
        setI32(b, n, off + E::NcMaxBitRate, int32_t(p.required(c, "maxBitRate", kp, 1, 1 << 20)));
    }
}

void Builder::netStream(const QJsonObject& o, const QString& path, int index, QByteArray* config)
{
    p.keys(o, path, {"compression", "width", "height", "fps", "quality", "rateControl", "bitRate"});
    char* b = config->data();
    const int n = config->size();
    const int off = E::NeBlocks + index * E::NetStreamSize;
    setI32(b, n, off + E::NsCompression, p.code(o.value(QStringLiteral("compression")), Parser::at(path, "compression"),
                                                kNetCompressions, 0, 255));
    setI32(b, n, off + E::NsWidth, int32_t(p.required(o, "width", path, 0, 8192)));
    setI32(b, n, off + E::NsHeight, int32_t(p.required(o, "height", path, 0, 8192)));
    setI32(b, n, off + E::NsFrameRate, int32_t(p.required(o, "fps", path, 0, 255)));
    setI32(b, n, off + E::NsQuality, p.code(o, "quality", path, kNetQuality, 1, 0, 5));
    setI32(b, n, off + E::NsRateControl, p.code(o, "rateControl", path, kRateControl, 0, 0, 255));
    setI32(b, n, off + E::NsBitRate, int32_t(p.required(o, "bitRate", path, 0, 1 << 20)));
}

void Builder::recordPlan(const QJsonObject& root)
{
    const QString path = QStringLiteral("recordPlan");
    d.recordPlan = QByteArray(B::RecordPlanSize, '\0');
    char* plan = d.recordPlan.data();
    const QJsonArray rules = p.array(root, "recordPlan", QString(), 256);
    for (int r = 0; r < rules.size() && !p.failed(); ++r) {
        const QString rp = Parser::item(path, r);
        const QJsonObject rule = p.objectAt(rules, r, path);
        p.keys(rule, rp, {"channels", "days", "periods"});
        const QVector<int> channels = p.indexes(rule.value(QStringLiteral("channels")), Parser::at(rp, "channels"),
                                                P::MaxChannels);
        QVector<int> days;
        const QJsonValue dv = rule.value(QStringLiteral("days"));
        if (dv.toString() == QLatin1String("weekdays"))
            days = {1, 2, 3, 4, 5};
        else if (dv.toString() == QLatin1String("weekend"))
            days = {0, 6};
        else
            days = p.indexes(dv, Parser::at(rp, "days"), P::Days, kDays, sizeof(kDays) / sizeof(kDays[0]));
        const QString pp = Parser::at(rp, "periods");
        const QJsonArray periods = p.array(rule, "periods", rp, P::Periods);
        // A rule replaces the whole day: the periods it names, then unused ones.
        QByteArray day(P::DaySize, '\0');
        for (int k = 0; k < periods.size() && k < P::Periods; ++k) {
            const QString kp = Parser::item(pp, k);
            const QJsonObject period = p.objectAt(periods, k, pp);
            p.keys(period, kp, {"types", "start", "end"});
            const QJsonValue tv = period.value(QStringLiteral("types"));
            int32_t flags = 0;
            if (!tv.isArray())
                p.fail(Parser::at(kp, "types"), QStringLiteral("expected an array of regular, motion, alarm"));
            const QJsonArray types = tv.toArray();
            for (int t = 0; t < types.size(); ++t)
                flags |= p.code(types.at(t), Parser::item(Parser::at(kp, "types"), t), kRecordTypes, 0, 7);
            int32_t v[6] = {0, 0, 0, 0, 0, 0};
            p.time(period, "start", kp, &v[0], &v[1], &v[2]);
            p.time(period, "end", kp, &v[3], &v[4], &v[5]);
            const int off = k * P::PeriodSize;
            setI32(day.data(), P::DaySize, off + P::PFlags, flags);
            const int fields[] = {P::PStartHour, P::PStartMinute, P::PStartSecond, P::PEndHour, P::PEndMinute, P::PEndSecond};
            for (int f = 0; f < 6; ++f)
                setI32(day.data(), P::DaySize, off + fields[f], v[f]);
        }
        for (int c : channels)
            for (int dd : days)
                copyIn(plan, B::RecordPlanSize, P::day(c, dd) - P::PlanBlock, day.constData(), P::DaySize);
    }
}

void Builder::disks(const QJsonObject& root)
{
    const QString path = QStringLiteral("disks");
    const QJsonObject o = p.object(root, "disks", QString(), true);
    p.keys(o, path, {"first", "second"});
    const char* const lists[] = {"first", "second"};
    for (int l = 0; l < 2; ++l) {
        d.diskListSupported[l] = o.contains(QLatin1String(lists[l])) && !o.value(QLatin1String(lists[l])).isNull();
        if (!d.diskListSupported[l])
            continue;
        const QString lp = Parser::at(path, lists[l]);
        const QJsonArray a = p.array(o, lists[l], path, B::DiskList::MaxEntries);
        for (int i = 0; i < a.size(); ++i) {
            const QString ip = Parser::item(lp, i);
            const QJsonObject e = p.objectAt(a, i, lp);
            p.keys(e, ip, {"totalMB", "freeMB", "status", "number", "mode"});
            SimDisk disk;
            disk.totalMb = uint32_t(p.required(e, "totalMB", ip, 0, 0xFFFFFFFFLL));
            disk.freeMb = uint32_t(p.required(e, "freeMB", ip, 0, 0xFFFFFFFFLL));
            if (disk.freeMb > disk.totalMb)
                p.fail(Parser::at(ip, "freeMB"), QStringLiteral("more free space than total space"));
            disk.status = uint8_t(p.code(e, "status", ip, kDiskStatus, 1, 0, 255));
            disk.number = uint8_t(p.integer(e, "number", ip, i, 0, 255));
            disk.mode = uint8_t(p.code(e, "mode", ip, kDiskMode, 1, 1, 3));
            d.disks[l] << disk;
        }
    }
}

void Builder::adapt(const QJsonObject& root)
{
    const QString path = QStringLiteral("adapt");
    const QJsonObject o = p.object(root, "adapt", QString(), false);
    p.keys(o, path, {"maxBitRate", "maxFps"});
    d.adapt.maxBitRate = int(p.integer(o, "maxBitRate", path, 0, 0, 65535));
    d.adapt.maxFps = int(p.integer(o, "maxFps", path, 0, 0, 255));
}

void Builder::validate()
{
    // The profile's own settings must be ones the recorder would take.
    QString why = BlockValidator::network(d.network, d.cardCount);
    if (why.isEmpty())
        why = BlockValidator::dns(d.dns);
    if (why.isEmpty() && !d.localEncode.isEmpty())
        why = BlockValidator::localEncode(d.localEncode, d);
    for (int s = 0; s < 2 && why.isEmpty(); ++s)
        if (!d.netConfig[s].isEmpty()) {
            // Compared with empty entries under the same head, every described stream is checked.
            QByteArray empty = d.netConfig[s].left(E::NeBlocks);
            empty.append(QByteArray(B::NetEncodeConfigSize - E::NeBlocks, '\0'));
            for (int i = 0; i < E::MaxNetChannels; ++i)
                if (i32(empty.constData(), empty.size(), E::NeLocked + 4 * i))
                    copyIn(empty.data(), empty.size(), E::NeBlocks + i * E::NetStreamSize,
                           d.netConfig[s].constData() + E::NeBlocks + i * E::NetStreamSize, E::NetStreamSize);
            why = BlockValidator::netEncodeConfig(d.netConfig[s], empty, d.netAbility[s], d.networkChannels);
        }
    if (why.isEmpty())
        why = BlockValidator::recordPlan(d.recordPlan);
    if (!why.isEmpty())
        p.fail(QString(), QStringLiteral("settings a recorder would refuse: ") + why);
}

} // namespace

bool ProfileReader::readAccount(const QJsonObject& entry, SimAccount* out, QString* error)
{
    Parser p;
    p.keys(entry, QString(), {"user", "salt", "iterations", "key", "role", "admin", "maxSessions", "remote"});
    SimAccount a;
    a.user = QString::fromUtf8(p.text(entry, "user", QString(), nullptr, 32));
    if (!p.failed() && a.user.isEmpty())
        p.fail(QStringLiteral("user"), QStringLiteral("empty"));
    a.salt = QByteArray::fromHex(p.text(entry, "salt", QString(), nullptr, 257));
    if (!p.failed() && a.salt.isEmpty())
        p.fail(QStringLiteral("salt"), QStringLiteral("expected hex digits"));
    a.iterations = int(p.integer(entry, "iterations", QString(), KvAuth::DefaultIterations, 1, KvAuth::MaxIterations));
    a.key = QByteArray::fromHex(p.text(entry, "key", QString(), nullptr, 2 * KvAuth::KeySize + 1));
    if (!p.failed() && a.key.size() != KvAuth::KeySize)
        p.fail(QStringLiteral("key"), QStringLiteral("expected %1 hex bytes").arg(KvAuth::KeySize));
    // "admin": true, from entries made before roles, is the administrator role.
    const bool admin = p.boolean(entry, "admin", QString(), false);
    a.role = admin ? AccountRole::Administrator : AccountRole::Viewer;
    if (entry.contains(QStringLiteral("role"))) {
        const QJsonValue rv = entry.value(QStringLiteral("role"));
        if (!rv.isString() || !roleFromName(rv.toString(), &a.role))
            p.fail(QStringLiteral("role"), QStringLiteral("expected \"administrator\", \"operator\" or \"viewer\""));
        else if (admin && a.role != AccountRole::Administrator)
            p.fail(QStringLiteral("admin"), QStringLiteral("contradicts the role"));
    }
    a.maxSessions = int(p.integer(entry, "maxSessions", QString(), 0, 0, 1000));
    a.remote = p.boolean(entry, "remote", QString(), true);
    if (p.failed()) {
        if (error)
            *error = p.error;
        return false;
    }
    *out = a;
    return true;
}

QString ProfileReader::roleName(AccountRole role)
{
    switch (role) {
    case AccountRole::Administrator: return QStringLiteral("administrator");
    case AccountRole::Operator: return QStringLiteral("operator");
    case AccountRole::Viewer: break;
    }
    return QStringLiteral("viewer");
}

bool ProfileReader::roleFromName(const QString& name, AccountRole* role)
{
    for (AccountRole r : {AccountRole::Viewer, AccountRole::Operator, AccountRole::Administrator})
        if (name == roleName(r)) {
            *role = r;
            return true;
        }
    return false;
}

bool ProfileReader::read(const QByteArray& json, DeviceImage* out, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = pe.error != QJsonParseError::NoError
                         ? QStringLiteral("not valid JSON at offset %1: %2").arg(pe.offset).arg(pe.errorString())
                         : QStringLiteral("the profile is not a JSON object");
        return false;
    }
    Builder b;
    b.run(doc.object());
    if (b.p.failed()) {
        if (error)
            *error = b.p.error;
        return false;
    }
    *out = b.d;
    return true;
}

}
