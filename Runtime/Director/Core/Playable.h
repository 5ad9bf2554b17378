#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Director/Core/PlayablePorts.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class IAnimatedPropertyEvaluator;
class PlayableGraph;

// Playable flags.
enum PlayableFlags : uint32_t
{
    kPlayableDestroyed = 0x1,             // disconnected and queued for deletion
    kPlayableTimeSet = 0x2,               // time set explicitly since the last advance
    kPlayablePropagateTime = 0x4,         // an explicit time goes to all inputs too
    kPlayableGraphStarted = 0x8,          // graph start delivered to the behaviour
    kPlayableGraphStopped = 0x10,         // graph stop delivered to the behaviour
    kPlayableReachedEnd = 0x20,           // StopAtEnd reached the duration (sticky)
    kPlayableAdvancedNormally = 0x40,     // clear: the last time came from SetTime
    kPlayablePortsChanged = 0x80,         // connected or disconnected since the last traversal
    kPlayableWrapped = 0x100,             // the last advance wrapped (Loop)
    kPlayableHeldAtEnd = 0x200,           // the last advance held at the end (HoldAtEnd)
    kPlayablePassThrough = 0x400,         // traversal follows only the input at the arrival port
};

// The traversal's virtual operations that a playable class keeps from Playable. For those, the
// traversal calls Playable's own code directly and skips the prepare calls of a native playable,
// which do nothing.
enum PlayableBaseOperations : uint8_t
{
    kPlayableBaseCanRunInJob = 0x1,
    kPlayableBasePrepare = 0x2,       // both PrepareData and PrepareFrame
    kPlayableBaseAdvanceTime = 0x4,
    kPlayableBaseAll = 0x7,
};

// The output kind of a playable that feeds any output (an animation output's own kind is
// AnimationPlayableOutput::kAnimationOutputKind).
enum : int32_t { kPlayableOutputKindAny = 3 };

// A node of a playable graph: weighted, ordered inputs, outputs, and a local clock. Code outside
// the graph keeps only its handle.
class Playable : public ListElement
{
public:
    // With a managed object the playable holds it strongly and scripts with its class; with a
    // class only, an instance is made without running a constructor.
    Playable(int32_t outputKind, ScriptingClassPtr managedClass = nullptr, ScriptingObjectPtr managedObject = nullptr);
    virtual ~Playable();

    virtual bool CanRunInJob() const { return m_MethodTableIndex == 0; }
    virtual void SetInputCount(int32_t count);
    virtual void SetOutputCount(int32_t count);
    virtual void SetInputWeight(int32_t index, float weight);
    virtual float GetInputWeight(int32_t index) const;
    virtual void PrepareData(PlayableVisitContext& context);
    virtual void PrepareFrame(PlayableVisitContext& context);
    virtual void SetLeadTime(float leadTime);
    virtual float GetLeadTime() const { return m_LeadTime; }
    virtual void SetTime(double time);
    virtual double GetTime() const { return m_Time; }
    virtual void ForwardPair(double first, double second);
    virtual void ProcessFrame(const FrameData& frame);
    virtual ScriptingClassPtr GetManagedClass() const;
    virtual bool IsOfType(ScriptingClassPtr klass) const { return klass == GetManagedClass(); }
    virtual void OnPause() {}
    virtual void* GetSubclassData() { return this + 1; }
    virtual void OnPlayStateChanged(int32_t) {}
    virtual void Destroy();
    virtual void AdvanceTime(double delta);
    virtual bool SetInput(Playable* source, int32_t inputIndex, int32_t sourcePort);
    virtual bool SetOutput(Playable* destination, int32_t outputIndex);
    virtual void DisconnectInput(int32_t index);
    virtual void DisconnectOutput(int32_t index);

    HPlayable GetHandle() { return GetOrCreateHandle(m_HandleNode, kHandleNodePlayable, this); }

    // The input count and list are kept beside the hot fields, so that a traversal never reads
    // the ports block.
    int32_t GetInputCount() const { return m_InputCount; }
    int32_t GetOutputCount() const { return int32_t(m_Ports->outputs.size()); }
    const PlayableInput& GetInput(int32_t index) const { return m_Inputs[index]; }
    Playable* GetOutput(int32_t index) const { return m_Ports->outputs[index]; }
    int32_t GetPortCapacity() const { return int32_t(m_Ports->inputs.capacity()); }

    // Play sets Playing and pause sets Paused; both drop the remaining delay.
    void Play() { m_PlayState = kPlayablePlaying; m_Delay = 0.0; }
    void Pause() { m_PlayState = kPlayablePaused; m_Delay = 0.0; }
    int32_t GetPlayState() const { return m_PlayState; }
    void SetPlayState(int32_t state) { m_PlayState = state; }

    double GetDelay() const { return m_Delay; }
    void SetDelay(double delay) { m_Delay = delay; }
    double GetPreviousTime() const { return m_PreviousTime; }
    double GetDuration() const { return m_Duration; }
    void SetDuration(double duration) { m_Duration = duration; }
    double GetSpeed() const { return m_Speed; }
    void SetSpeed(double speed) { m_Speed = speed; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    int32_t GetOutputKind() const { return m_OutputKind; }
    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool set) { m_Flags = set ? (m_Flags | flag) : (m_Flags & ~flag); }
    bool IsDestroyed() const { return HasFlag(kPlayableDestroyed); }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }
    void* GetContext() const { return m_Context; }
    void SetContext(void* context) { m_Context = context; }
    IAnimatedPropertyEvaluator* GetPropertyEvaluator() const { return m_PropertyEvaluator; }
    void SetPropertyEvaluator(IAnimatedPropertyEvaluator* evaluator) { m_PropertyEvaluator = evaluator; }
    int16_t GetMethodTableIndex() const { return m_MethodTableIndex; }
    // The behaviour object: the strong handle's cached object, else its target; null when native.
    ScriptingObjectPtr GetBehaviourObject() const;

    // The notification step of every traversal type: graph start, play-state changes, graph stop.
    void DeliverNotifications(const PlayableVisitContext& context);
    // OnGraphStop when started and not yet stopped.
    void DeliverGraphStop(const PlayableVisitContext* context);

    // The operations T keeps from Playable (PlayableBaseOperations); set when a graph creates one.
    template<class T>
    static constexpr uint8_t BaseOperationsOf();
    void SetBaseOperations(uint8_t operations) { m_BaseOperations = operations; }

    // The traversal's calls: the same as the virtual operations, without the dispatch where the
    // class keeps Playable's own.
    bool TraversalCanRunInJob() const
    {
        return (m_BaseOperations & kPlayableBaseCanRunInJob) != 0 ? m_MethodTableIndex == 0 : CanRunInJob();
    }
    void TraversalAdvanceTime(double delta)
    {
        if ((m_BaseOperations & kPlayableBaseAdvanceTime) != 0)
            AdvanceLocalTime(delta);
        else
            AdvanceTime(delta);
    }
    // Playable's own AdvanceTime, inline for the traversal.
    void AdvanceLocalTime(double delta);
    void TraversalPrepareData(PlayableVisitContext& context)
    {
        if (HasOwnPrepare())
            PrepareData(context);
    }
    void TraversalPrepareFrame(PlayableVisitContext& context)
    {
        if (HasOwnPrepare())
            PrepareFrame(context);
    }
    // DeliverNotifications, called only when the frame may have something to deliver: any
    // traversal but a plain update, or a play state not yet notified.
    void TraversalDeliverNotifications(const PlayableVisitContext& context)
    {
        if (context.frame->evaluationType != kFrameUpdate || context.frame->effectivePlayState != m_LastNotifiedPlayState)
            DeliverNotifications(context);
    }

    // Whether an update traversal that reaches the playable from a playing parent has nothing to
    // do for it but advance its time and go on to its inputs: not yet visited this frame, playing
    // with no delay and already told so, no behaviour and Playable's own operations of the given
    // PlayableBaseOperations, ports unchanged and not pass-through.
    bool IsPlainUpdateStep(int64_t frameId, uint8_t operations) const
    {
        return m_LastVisitedFrame != frameId && !(m_Delay > 0.0) && m_PlayState != kPlayablePaused
            && m_LastNotifiedPlayState == kPlayablePlaying && (m_BaseOperations & operations) == operations
            && m_MethodTableIndex == 0 && (m_Flags & (kPlayablePassThrough | kPlayablePortsChanged)) == 0;
    }

    // Starts loading the lines that IsPlainUpdateStep and the time advance read: the visit mark,
    // the times and the operation bits. The traversal asks for them a few playables ahead, which
    // keeps a frame of many small graphs from waiting on memory at every step.
    void PrefetchStepFields() const
    {
        __builtin_prefetch(&m_LastVisitedFrame);
        __builtin_prefetch(&m_Time);
        __builtin_prefetch(&m_BaseOperations);
    }

    // Starts loading the input list.
    void PrefetchInputList() const
    {
        if (m_InputCount == 0)
            return;
        __builtin_prefetch(m_Inputs);
        __builtin_prefetch(&m_Inputs[m_InputCount - 1]);
    }

    int64_t m_LastVisitedFrame = -1;  // the traversal visits a playable once per frame id

private:
    // The fields every traversal step and time advance reads come first, so that the step of a
    // plain playable stays within the object's first cache lines.
    // Playable's prepare does something only for a scripted playable.
    bool HasOwnPrepare() const { return (m_BaseOperations & kPlayableBasePrepare) == 0 || m_MethodTableIndex != 0; }
    void MarkPortsChanged();
    // Copies the ports' input list and size into the playable after the list changed.
    void SyncInputs()
    {
        m_Inputs = m_Ports->inputs.data();
        m_InputCount = int32_t(m_Ports->inputs.size());
    }
    // Calls one of the ten behaviour methods when the class has it.
    void InvokeBehaviour(int32_t method, const PlayableVisitContext* context, double delta);

    // The ports' input list and its size, kept here so that a traversal goes from a playable
    // straight to its inputs without reading the ports record.
    const PlayableInput* m_Inputs = nullptr;
    uint32_t m_Flags = kPlayablePortsChanged;
    int32_t m_WrapMode = kPlayableStopAtEnd;
    int32_t m_InputCount = 0;
    int32_t m_PlayState = kPlayablePlaying;
    double m_Delay = 0.0;             // seconds still to wait before starting
    double m_Time = 0.0;
    double m_PreviousTime = 0.0;
    double m_Duration = DBL_MAX;
    double m_Speed = 1.0;
    int32_t m_LastNotifiedPlayState = -1;
    int16_t m_MethodTableIndex = 0;      // 0 not looked up, -1 no callbacks, else a cache index
    uint8_t m_BaseOperations = 0;        // PlayableBaseOperations; none known unless a graph set them
    float m_LeadTime = 0.0f;
    int32_t m_OutputKind;
    PlayablePorts* m_Ports;
    IAnimatedPropertyEvaluator* m_PropertyEvaluator = nullptr;
    HandleNode* m_HandleNode = nullptr;  // null until the first handle request
    ScriptingGCHandle m_Behaviour;
    void* m_Context = nullptr;           // shared by every playable of one creator
    PlayableGraph* m_Graph = nullptr;
};

inline void Playable::AdvanceLocalTime(double delta)
{
    m_Flags &= ~(kPlayableWrapped | kPlayableHeldAtEnd);
    if (!HasFlag(kPlayableTimeSet))
    {
        const double previous = m_Time;
        m_PreviousTime = previous;
        const double next = previous + delta;
        switch (m_WrapMode)
        {
            case kPlayableStopAtEnd:
                m_Time = next < m_Duration ? next : m_Duration;
                if (std::fabs(m_Time - m_Duration) <= 1e-30)
                    m_Flags |= kPlayableReachedEnd;
                break;
            case kPlayableLoop:
                m_Time = next;
                if (next >= m_Duration)
                    m_Time = std::fabs(m_Duration) <= 1e-6 ? 0.0 : std::fmod(next, m_Duration);
                if (m_Time <= previous)
                    m_Flags |= kPlayableWrapped;
                break;
            case kPlayableHoldAtEnd:
                m_Time = next > m_Duration ? m_Duration : next;
                if (m_Time == m_Duration)
                    m_Flags |= kPlayableHeldAtEnd;
                break;
            default:
                m_Time = next;
                break;
        }
    }
    SetFlag(kPlayableAdvancedNormally, !HasFlag(kPlayableTimeSet));
    m_Flags &= ~kPlayableTimeSet;
}

template<class T>
constexpr uint8_t Playable::BaseOperationsOf()
{
    uint8_t operations = 0;
    if (std::is_same_v<decltype(&T::CanRunInJob), bool (Playable::*)() const>)
        operations |= kPlayableBaseCanRunInJob;
    if (std::is_same_v<decltype(&T::PrepareData), void (Playable::*)(PlayableVisitContext&)>
        && std::is_same_v<decltype(&T::PrepareFrame), void (Playable::*)(PlayableVisitContext&)>)
        operations |= kPlayableBasePrepare;
    if (std::is_same_v<decltype(&T::AdvanceTime), void (Playable::*)(double)>)
        operations |= kPlayableBaseAdvanceTime;
    return operations;
}
