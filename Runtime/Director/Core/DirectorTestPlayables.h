/*
 * Test doubles that override the virtual functions of playables and outputs and keep what they see
 * in public fields, so a test can run a traversal and then read the results. The prepare calls are
 * counted and then passed on to Playable, and optional hooks let a test act in the middle of a
 * traversal. The output hands over a list of callbacks that the test fills beforehand.
 */
#pragma once

#include <vector>

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"

// A native playable that records what the traversal does to it.
class RecordingPlayable : public Playable
{
public:
    explicit RecordingPlayable(int32_t outputKind = kPlayableOutputKindAny) : Playable(outputKind) {}

    // Overriding this or PrepareData keeps kPlayableBasePrepare out of BaseOperationsOf, so the
    // traversal makes both calls although the playable has no behaviour.
    void PrepareFrame(PlayableVisitContext& context) override
    {
        ++prepareFrameCalls;
        lastDelta = context.delta;
        if (onPrepareFrame != nullptr)
            onPrepareFrame(*this);
        Playable::PrepareFrame(context);
    }
    void PrepareData(PlayableVisitContext& context) override
    {
        ++prepareDataCalls;
        Playable::PrepareData(context);
    }
    void OnPlayStateChanged(int32_t state) override
    {
        states.push_back(state);
        if (onStateChanged != nullptr)
            onStateChanged(*this, state);
    }
    void OnPause() override { ++pauseCalls; }

    int32_t prepareFrameCalls = 0;
    int32_t prepareDataCalls = 0;
    int32_t pauseCalls = 0;
    // Starts negative so that a frame prepared with a delta of 0.0 can be told from no frame at
    // all.
    double lastDelta = -1.0;
    std::vector<int32_t> states;
    void (*onStateChanged)(RecordingPlayable& playable, int32_t state) = nullptr;
    void (*onPrepareFrame)(RecordingPlayable& playable) = nullptr;
};

// A playable that keeps its graph on the main thread.
class MainThreadPlayable : public RecordingPlayable
{
public:
    bool CanRunInJob() const override { return false; }
};

// An output of kind 0 that registers the callbacks it is given.
class RecordingOutput : public PlayableOutput
{
public:
    RecordingOutput() : PlayableOutput(0) {}

    int32_t GetKind() const override { return 0; }
    void CollectPhaseCallbacks(dynamic_array<OutputPhaseCallbackEntry>& callbacks) override
    {
        for (const OutputPhaseCallbackEntry& entry : registered)
            callbacks.push_back(entry);
    }
    void OnSourceChanged() override { ++sourceChanges; }

    std::vector<OutputPhaseCallbackEntry> registered;
    int32_t sourceChanges = 0;
};
