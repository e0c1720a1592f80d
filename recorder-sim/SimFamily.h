// The recorder's record families, each registered once (SimFamily.cpp): the blocks it serves
// and takes, their keys in the state file, the profile sections that build them and the check
// a recorder makes before taking one. DeviceModel dispatches requests over them,
// DeviceStateFile saves and restores them, ProfileReader reads their sections and
// BlockValidator::settings checks them in table order. A flat page of the registry is a family
// of its own, made from its entry: one block under its name (in the state file and as the
// profile's section, which holds its settings), checked by its field table.
#ifndef SIM_SIMFAMILY_H
#define SIM_SIMFAMILY_H

#include "records/PageRegistry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sim {

class DeviceStateFile;
class ProfileParser;
class RecordState;
struct DeviceImage;

// One block of a family.
struct SimBlock {
    enum class Request {
        None,   // answered by requests of the family's own (the network encode streams)
        Config, // GetConfig, and SetConfig when writable
        Query   // QueryState
    };
    Request request;
    int32_t code;          // the command or query
    const char* stateKey;  // its key in the state file; null: never saved
    std::function<QByteArray&(DeviceImage& image)> field;
    bool writable;
    // Why a recorder refuses the block, empty when it takes it; reference: the block it
    // replaces (or the profile's, for a state file). Null: never checked.
    std::function<QString(const QByteArray& block, const QByteArray& reference, const DeviceImage& device)> check;
    bool checkedWhenEmpty; // false: a recorder without the block has nothing to check
};

struct SimFamily {
    const char* name;
    std::vector<const char*> sections; // its top-level keys in a profile
    // Builds its part of the image from the profile (the families read in table order).
    std::function<void(ProfileParser& parser, DeviceImage& image, const QJsonObject& root)> readProfile;
    std::vector<SimBlock> blocks;
    // The state that serves its requests; null: a plain RecordState.
    std::unique_ptr<RecordState> (*makeState)(DeviceImage& image, const DeviceStateFile& file);
    // What it keeps in the state file beyond its blocks; null: nothing.
    void (*saveState)(const DeviceImage& image, QJsonObject* state);
    bool (*applyState)(const QJsonObject& state, DeviceImage* next, QString* error);

    static const std::vector<SimFamily>& all();
    // The block a request names and the index of its family; null when no family has it.
    static const SimBlock* find(SimBlock::Request request, int32_t code, int* family = nullptr);
    // The family of a flat page of the registry (PageInfo::command and fields).
    static SimFamily flat(const PageInfo& page);
    // Every family's profile sections.
    static std::vector<const char*> sectionNames();
};

}

#endif
