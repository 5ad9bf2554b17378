#pragma once

#include <cstdint>

#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct FrameData;

// The optional methods of a playable behaviour class, in table order.
enum PlayableMethod : int32_t
{
    kPlayableMethodPrepareData,
    kPlayableMethodPrepareFrame,
    kPlayableMethodProcessFrame,
    kPlayableMethodOnPlayableDestroy,
    kPlayableMethodOnPlayableCreate,  // cached; no engine path calls it
    kPlayableMethodOnBehaviourDelay,
    kPlayableMethodOnBehaviourPlay,
    kPlayableMethodOnBehaviourPause,
    kPlayableMethodOnGraphStart,
    kPlayableMethodOnGraphStop,
    kPlayableMethodCount,
};

extern const char* const kPlayableMethodNames[kPlayableMethodCount];

struct PlayableMethodTable
{
    ScriptingMethodPtr methods[kPlayableMethodCount] = {};
};

// What the frame methods receive, by value, after the playable's handle.
struct ScriptFrameData
{
    uint64_t frameId;
    double deltaTime;
    float inputWeight;
    float weight;
    double effectiveParentDelay;
    float parentSpeed;
    float effectiveSpeed;
    int32_t flags;  // 0x1 Evaluate, 0x2 time set explicitly, 0x4 wrapped, 0x8 held at end
    int32_t padding;
};

static_assert(sizeof(ScriptFrameData) == 48, "the managed FrameData is 48 bytes");

// The record handed to a frame method: frame fields with delta replacing the frame's delta.
ScriptFrameData MakeScriptFrameData(const FrameData& frame, double delta, uint32_t playableFlags);
