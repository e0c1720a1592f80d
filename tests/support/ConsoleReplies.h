// Scripted answers of a small recorder for the console's suites: a login, the device facts,
// the network block.
#ifndef CONSOLEREPLIES_H
#define CONSOLEREPLIES_H

#include "support/FakeSdk.h"

#include <QByteArray>

namespace ConsoleReplies {

FakeSdk::Reply ok(const QByteArray& block = QByteArray());
FakeSdk::Reply fail();
// A login answering HANDLE (0: refused) and ERROR, for a recorder of eight channels.
FakeSdk::Reply loginReply(int32_t handle, int32_t error);
QByteArray deviceConfig(int videoInputs);
QByteArray deviceInfo(const QByteArray& version);
// The network block with card 0 at IP.
QByteArray networkBlock(const QByteArray& ip);

}

#endif
