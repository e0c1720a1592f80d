// Everything one simulated recorder holds: its accounts, login options, the blocks it answers
// with and its disks. Built from a profile by ProfileReader; kept and changed by DeviceModel.
#ifndef SIM_DEVICEIMAGE_H
#define SIM_DEVICEIMAGE_H

#include "recorder-sim/RecentPeers.h"
#include "recorder-sim/SimAdapt.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>
#include <cstdint>

namespace sim {

// What a session may do: a viewer only reads, an operator also writes settings, an
// administrator also runs disk commands.
enum class AccountRole { Viewer, Operator, Administrator };

struct SimAccount {
    QString user;
    QByteArray salt;
    int iterations = 0;
    QByteArray key;
    AccountRole role = AccountRole::Viewer;
    int maxSessions = 0;   // 0: the device-wide limit applies
    bool remote = true;    // false: the account may only log in at the recorder itself
    // Run-time state, never saved.
    int sessions = 0;
};

struct SimDisk {
    uint32_t totalMb = 0;
    uint32_t freeMb = 0;
    uint8_t status = 1;    // 0 sleeping, 1 running, 2 error
    uint8_t number = 0;
    uint8_t mode = 1;      // the last mode operation: 1 read/write, 2 read only, 3 redundant
};

struct DeviceImage {
    QString name;

    // Login options.
    int lockAfterFailures = 0;   // 0: never lock
    int lockSeconds = 60;        // the first lock; each further lock of the same peer doubles it
    int busyLogins = 0;          // the first N logins answer "busy"
    int maxSessions = 0;         // per account; 0: no limit
    QVector<SimAccount> accounts;

    // Facts the validation of writes needs.
    int cardCount = 0;
    int localChannels = 0;
    int networkChannels = 0;
    int videoStandard = 0;
    bool channelMode = false;
    uint32_t mainResolutionMask = 0;
    uint32_t compressionMask = 0;

    // Blocks; an empty block means the recorder does not answer that request.
    QByteArray loginInfo;
    QByteArray deviceConfig;
    QByteArray deviceInfo;
    QByteArray network;
    QByteArray dns;
    QByteArray addressSets;
    QByteArray deviceType;
    QByteArray channelLimits;
    QByteArray channelCounts;
    QByteArray modelText;
    QByteArray encodeAbility;
    QByteArray localEncode;
    QByteArray netAbility[2];    // main, sub
    QByteArray netConfig[2];     // main, sub
    QVector<QByteArray> netAbilityBlocks; // per network index; empty entry: not answered
    QByteArray recordPlan;
    // The flat pages' blocks (PageRegistry), by page name.
    QMap<QString, QByteArray> flatBlocks;

    // Disk lists of queries 4 and 10; a list that is not supported is never answered.
    bool diskListSupported[2] = {false, false};
    QVector<SimDisk> disks[2];

    // Stream settings beyond these limits are stored clamped instead of refused.
    SimAdapt adapt;

    // Addresses that logged in lately; saved with the state.
    RecentPeers loginPeers;
};

}

#endif
