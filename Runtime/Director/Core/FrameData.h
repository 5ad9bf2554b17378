#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Playable;
class PlayableOutput;

enum PlayableRunState : int32_t
{
    kPlayablePaused = 0,
    kPlayablePlaying = 1,
    kPlayableDelayed = 2,
};

enum PlayableWrapMode : int32_t
{
    kPlayableHoldAtEnd = 0,
    kPlayableLoop = 1,
    kPlayableStopAtEnd = 2,
};

enum FrameEvaluationType : int32_t
{
    kFrameUpdate = 0,
    kFrameGraphStart = 1,
    kFrameGraphStop = 2,
    kFrameEvaluate = 3,
    kFrameGraphDestroy = 4,
};

// The player-loop phase in which a graph is prepared and its outputs' callbacks run.
enum DirectorPhase : int32_t
{
    kDirectorFixedUpdate = 0,
    kDirectorFixedUpdatePostPhysics = 1,
    kDirectorUpdate = 2,
    kDirectorAnimationBegin = 3,
    kDirectorAnimationEnd = 4,
    kDirectorLateUpdate = 5,
    kDirectorRenderImage = 6,
    kDirectorPhaseCount = 7,
};

enum GraphTimeSource : int32_t
{
    kGraphTimeDSPClock = 0,
    kGraphTimeGameTime = 1,
    kGraphTimeUnscaledGameTime = 2,
    kGraphTimeManual = 3,
};

// What one traversal of one output carries down through the playables.
struct FrameData
{
    uint64_t frameId = 0;
    double deltaTime = 0.0;
    double rootTime = 0.0;          // time of the output's source playable
    float reservedOne = 1.0f;
    int32_t reservedZero = 0;
    uint64_t ticks = 0;             // DSP position for audio-clock graphs, ideal position otherwise
    int32_t tickRate = 0;           // the sample rate
    ScriptingObjectPtr playerData = nullptr;  // handed to ProcessFrame; no output fills it here
    float weight = 1.0f;            // product of the input weights from the output down
    float inputWeight = 1.0f;       // weight of the input through which the playable was reached
    double effectiveParentDelay = 0.0;
    float parentSpeed = 1.0f;
    int32_t parentPlayState = kPlayablePlaying;
    float effectiveSpeed = 1.0f;
    int32_t effectivePlayState = kPlayablePlaying;
    int32_t evaluationType = kFrameUpdate;
    int32_t inJob = 0;
    PlayableOutput* output = nullptr;
};

// One playable's place in a traversal. All playables of one output share one FrameData.
struct PlayableVisitContext
{
    FrameData* frame;
    Playable* playable;
    Playable* parent;      // null at the root
    int32_t arrivalPort;
    double delta;          // delta to apply to this playable
    float inputWeight;
    uint8_t subtreeChanged;
};
