#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Utilities/Crc32.h"

// An animator controller's description as read from its text, before anything is allocated:
// what the parser fills and the emitter builds the constant from.
namespace ControllerText
{
enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

struct ParameterSource
{
    std::string name;
    ValueType type = kFloatType;
    float value = 0.0f;   // the default; ints and bools converted
};

struct ConditionSource
{
    std::string parameter;
    uint32_t mode = kConditionIf;
    float threshold = 0.0f;
    int line = 0;
};

struct TransitionSource
{
    std::string from;   // empty for any state
    std::string to;     // empty for the exit selector
    float duration = 0.0f;
    float offset = 0.0f;
    float exitTime = 0.9f;
    bool hasExitTime = false;
    bool fixed = false;
    bool self = false;
    bool ordered = true;
    int32_t interruption = 0;
    std::vector<ConditionSource> conditions;
    int line = 0;
};

struct StateSource
{
    std::string name;
    std::vector<int32_t> clips;   // per motion set: clip index or -1
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    std::string tag;
    bool mirror = false;
    bool loop = false;
};

struct MachineSource
{
    std::string layer;   // the layer that owns the machine: the prefix of its paths
    std::vector<StateSource> states;
    std::vector<TransitionSource> transitions;
    std::vector<TransitionSource> entries;   // routes of the exit selector
    int32_t defaultState = 0;
    uint32_t motionSets = 1;
    bool usesExit = false;
};

struct LayerSource
{
    std::string name;
    uint32_t machine = 0;
    uint32_t motionSet = 0;
    float weight = 1.0f;
    bool additive = false;
    bool ikPass = true;
    bool timing = false;
};

struct ControllerSource
{
    std::vector<ParameterSource> parameters;
    std::vector<LayerSource> layers;
    std::vector<MachineSource> machines;
    std::vector<std::string> clips;
};

inline uint32_t NameID(const std::string& name)
{
    return Crc32End(Crc32Update(Crc32Begin(), name.data(), name.size()));
}

// The position of the first record called name, or -1.
template<class Record>
int32_t IndexByName(const std::vector<Record>& records, const std::string& name)
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}
}
