/*
 * Connects, clocks and tears down the nodes of a playable graph and carries the traversal's events
 * to an optional managed behaviour. The behaviour is held by a strong handle and its callbacks are
 * found through a method-table index; with index 0 the callback paths return at once. Changes to
 * the input list are made in the ports record and then copied into the fields that the traversal
 * reads. Destroy sends the last callbacks, so it has to run before the destructor, which sends
 * none.
 */
#include "Runtime/Director/Core/Playable.h"

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/IAnimatedPropertyEvaluator.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableMethodTable.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

const char* const kPlayableMethodNames[kPlayableMethodCount] = {
    "PrepareData", "PrepareFrame", "ProcessFrame", "OnPlayableDestroy", "OnPlayableCreate",
    "OnBehaviourDelay", "OnBehaviourPlay", "OnBehaviourPause", "OnGraphStart", "OnGraphStop",
};

// The delta is a separate argument because all playables of an output share one FrameData, while
// each visit has its own delta. The script flags combine both sources: an Evaluate frame on a
// playable with flags 0x140 (advanced normally, wrapped) gives 0x1 | 0x4 = 0x5.
ScriptFrameData MakeScriptFrameData(const FrameData& frame, double delta, uint32_t playableFlags)
{
    ScriptFrameData data = {};
    data.frameId = frame.frameId;
    data.deltaTime = delta;
    data.inputWeight = frame.inputWeight;
    data.weight = frame.weight;
    data.effectiveParentDelay = frame.effectiveParentDelay;
    data.parentSpeed = frame.parentSpeed;
    data.effectiveSpeed = frame.effectiveSpeed;
    if (frame.evaluationType == kFrameEvaluate)
        data.flags |= 0x1;
    // Inverted test: a playable that has never advanced also gets this bit, since
    // kPlayableAdvancedNormally starts clear.
    if ((playableFlags & kPlayableAdvancedNormally) == 0)
        data.flags |= 0x2;
    if (playableFlags & kPlayableWrapped)
        data.flags |= 0x4;
    if (playableFlags & kPlayableHeldAtEnd)
        data.flags |= 0x8;
    return data;
}

Playable::Playable(int32_t outputKind, ScriptingClassPtr managedClass, ScriptingObjectPtr managedObject)
    : m_OutputKind(outputKind)
    , m_Ports(GetPlayablePortPool().Acquire(0))
{
    // Output 0 exists from the start; it is the port that SetOutput picks for index -1.
    m_Ports->outputs.push_back(nullptr);
    SyncInputs();
    // A given object wins over a given class. If there is still no object afterwards, the
    // method-table index stays 0 and the playable counts as native.
    if (managedObject != nullptr)
        managedClass = GetScriptingObjectClass(managedObject);
    else if (managedClass != nullptr)
        managedObject = CreateScriptingObject(managedClass);
    if (managedObject == nullptr)
        return;
    GCHandle::AcquireStrong(m_Behaviour, managedObject);
    m_MethodTableIndex = GetDirectorManager().LookupMethodTable(managedClass);
}

Playable::~Playable()
{
    GetPlayablePortPool().Release(m_Ports);
    GetHandleNodePool(kHandleNodePlayable).Release(m_HandleNode);
    GCHandle::Release(m_Behaviour);
}

void Playable::MarkPortsChanged()
{
    // The flag makes IsPlainUpdateStep false, so the traversal cannot take its shortcut past this
    // playable. Without a graph the flag is the only record of the change.
    m_Flags |= kPlayablePortsChanged;
    if (m_Graph != nullptr)
        m_Graph->MarkTopologyChanged();
}

void Playable::SetInputCount(int32_t count)
{
    if (count < 0)
        RaiseArgumentException("Playable Input Count cannot be a negative number.");
    // Grow returns the record to use from now on, so m_Inputs may be stale until SyncInputs runs
    // below.
    while (count > int32_t(m_Ports->inputs.capacity()))
        m_Ports = GetPlayablePortPool().Grow(m_Ports);
    // Inputs added here start with weight 0.0, whereas one appended by SetInput starts with 1.0.
    m_Ports->inputs.resize_initialized(count, PlayableInput{ 0.0f, nullptr, 0 });
    SyncInputs();
}

void Playable::SetOutputCount(int32_t count)
{
    if (count < 0)
        RaiseArgumentException("Playable Output Count cannot be a negative number.");
    while (count > int32_t(m_Ports->outputs.capacity()))
        m_Ports = GetPlayablePortPool().Grow(m_Ports);
    m_Ports->outputs.resize_initialized(count, nullptr);
    SyncInputs();
}

void Playable::SetInputWeight(int32_t index, float weight)
{
    if (weight >= 0.0f && index >= 0 && index < GetInputCount())
        m_Ports->inputs[index].weight = weight;
}

float Playable::GetInputWeight(int32_t index) const
{
    // SetInputWeight ignores negative weights, so -1.0 stands apart from the weights it stores.
    return index >= 0 && index < GetInputCount() ? m_Ports->inputs[index].weight : -1.0f;
}

void Playable::PrepareData(PlayableVisitContext& context)
{
    if (m_MethodTableIndex == 0)
        return;
    InvokeBehaviour(kPlayableMethodPrepareData, &context, context.delta);
}

void Playable::PrepareFrame(PlayableVisitContext& context)
{
    // A native playable has neither a behaviour nor animated fields.
    if (m_MethodTableIndex == 0)
        return;
    // The animated fields are written before the callback, so that PrepareFrame sees the values
    // for the current time.
    if (m_PropertyEvaluator != nullptr)
        m_PropertyEvaluator->Evaluate(GetBehaviourObject(), float(m_Time));
    InvokeBehaviour(kPlayableMethodPrepareFrame, &context, context.delta);
}

void Playable::SetLeadTime(float leadTime)
{
    if (leadTime < 0.0f)
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Can't set a negative lead time (%.2f), value clamped to 0.0f.", double(leadTime));
    m_LeadTime = leadTime > 0.0f ? leadTime : 0.0f;
}

void Playable::SetTime(double time)
{
    // Only the first SetTime since the last advance saves the previous time. From time 2.0,
    // SetTime(5.0) and then SetTime(7.0) leave 2.0 as the previous time and 7.0 as the time, and
    // the next advance keeps 7.0 instead of adding its delta.
    if (!HasFlag(kPlayableTimeSet))
        m_PreviousTime = m_Time;
    m_Time = time;
    m_Flags |= kPlayableTimeSet;
    if (!HasFlag(kPlayablePropagateTime))
        return;
    for (const PlayableInput& input : m_Ports->inputs)
        if (input.source != nullptr)
            input.source->SetTime(time);
}

void Playable::ForwardPair(double first, double second)
{
    // Playable makes no use of the pair itself and only passes it towards the leaves. A source
    // connected to two inputs receives it twice.
    for (const PlayableInput& input : m_Ports->inputs)
        if (input.source != nullptr)
            input.source->ForwardPair(first, second);
}

void Playable::ProcessFrame(const FrameData& frame)
{
    if (m_MethodTableIndex == 0)
        return;
    const PlayableMethodTable& table = GetDirectorManager().ResolveMethodTable(m_MethodTableIndex);
    ScriptingMethodPtr method = table.methods[kPlayableMethodProcessFrame];
    ScriptingObjectPtr behaviour = GetBehaviourObject();
    if (method == nullptr || behaviour == nullptr)
        return;
    HPlayable handle = GetHandle();
    // Uses the delta of the whole frame, unlike InvokeBehaviour, which passes the delta of the
    // single visit.
    ScriptFrameData data = MakeScriptFrameData(frame, frame.deltaTime, m_Flags);
    ScriptingInvocation invocation(behaviour, method);
    invocation.arguments.AddStruct(&handle);
    invocation.arguments.AddStruct(&data);
    invocation.arguments.AddObject(frame.playerData);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

ScriptingClassPtr Playable::GetManagedClass() const
{
    if (ScriptingObjectPtr behaviour = GetBehaviourObject())
        return GetScriptingObjectClass(behaviour);
    // A native playable reports the core Playable class, or null while the core classes are not
    // available.
    const CoreScriptingClasses* classes = PeekCoreScriptingClasses();
    return classes != nullptr ? classes->Class(kCorePlayable) : nullptr;
}

ScriptingObjectPtr Playable::GetBehaviourObject() const
{
    if (m_Behaviour.cachedTarget != nullptr)
        return m_Behaviour.cachedTarget;
    return m_Behaviour.handle == -1 ? nullptr : GetScriptingGCHandleTarget(m_Behaviour);
}

void Playable::InvokeBehaviour(int32_t method, const PlayableVisitContext* context, double delta)
{
    if (m_MethodTableIndex == 0)
        return;
    ScriptingMethodPtr function = GetDirectorManager().ResolveMethodTable(m_MethodTableIndex).methods[method];
    ScriptingObjectPtr behaviour = GetBehaviourObject();
    if (function == nullptr || behaviour == nullptr)
        return;
    HPlayable handle = GetHandle();
    ScriptingInvocation invocation(behaviour, function);
    invocation.arguments.AddStruct(&handle);
    // Declared outside the branch so that the address given to AddStruct stays valid until Invoke.
    ScriptFrameData data = {};
    // Graph start, graph stop, create and destroy callbacks take the handle alone, even when a
    // context is at hand. The range tests rely on the order of the method constants.
    const bool takesFrame = method <= kPlayableMethodPrepareFrame || (method >= kPlayableMethodOnBehaviourDelay && method <= kPlayableMethodOnBehaviourPause);
    if (takesFrame && context != nullptr)
    {
        data = MakeScriptFrameData(*context->frame, delta, m_Flags);
        invocation.arguments.AddStruct(&data);
    }
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void Playable::DeliverNotifications(const PlayableVisitContext& context)
{
    const FrameData& frame = *context.frame;
    // Evaluate also counts as a start, so a graph that is evaluated without being started still
    // delivers OnGraphStart, once until the next stop.
    if (frame.evaluationType == kFrameGraphStart || frame.evaluationType == kFrameEvaluate)
    {
        if (!HasFlag(kPlayableGraphStarted))
            InvokeBehaviour(kPlayableMethodOnGraphStart, &context, context.delta);
        m_Flags = (m_Flags | kPlayableGraphStarted) & ~(kPlayableGraphStopped | kPlayableReachedEnd);
    }
    if (frame.effectivePlayState != m_LastNotifiedPlayState)
    {
        // Stored before the callbacks run, so a nested delivery of the same state does not notify
        // again. The initial -1 matches no run state, which makes the first delivery report
        // whichever state it finds.
        m_LastNotifiedPlayState = frame.effectivePlayState;
        OnPlayStateChanged(frame.effectivePlayState);
        // Indexed by PlayableRunState: 0 paused, 1 playing, 2 delayed.
        static const int32_t kStateMethods[] = { kPlayableMethodOnBehaviourPause, kPlayableMethodOnBehaviourPlay, kPlayableMethodOnBehaviourDelay };
        if (frame.effectivePlayState >= 0 && frame.effectivePlayState <= kPlayableDelayed)
            InvokeBehaviour(kStateMethods[frame.effectivePlayState], &context, context.delta);
    }
    if (frame.evaluationType == kFrameGraphStop)
        DeliverGraphStop(&context);
}

void Playable::DeliverGraphStop(const PlayableVisitContext* context)
{
    // Fires only with started set and stopped clear: flags 0x8 pass, while 0x0 and 0x18 do not.
    // The update below then silences a second stop until the graph starts again.
    if ((m_Flags & (kPlayableGraphStarted | kPlayableGraphStopped)) == kPlayableGraphStarted)
        InvokeBehaviour(kPlayableMethodOnGraphStop, context, context != nullptr ? context->delta : 0.0);
    m_Flags = (m_Flags & ~kPlayableGraphStarted) | kPlayableGraphStopped;
}

void Playable::Destroy()
{
    // Both callbacks need the behaviour and the method table, so they come before anything is
    // released. There is no visit at this point, hence the null context.
    DeliverGraphStop(nullptr);
    InvokeBehaviour(kPlayableMethodOnPlayableDestroy, nullptr, 0.0);
    if (m_PropertyEvaluator != nullptr)
        DestroyAnimatedPropertyEvaluator(m_PropertyEvaluator);
    if (m_Behaviour.handle == -1)
        return;
    GCHandle::Release(m_Behaviour);
    // With index 0, later prepare, process and notification calls no longer reach for the released
    // behaviour.
    m_MethodTableIndex = 0;
    GetHandleNodePool(kHandleNodePlayable).Release(m_HandleNode);
    m_HandleNode = nullptr;
}

void Playable::AdvanceTime(double delta)
{
    // TraversalAdvanceTime calls the same inline code directly, so behaviour added only here would
    // be missed for classes that keep this version.
    AdvanceLocalTime(delta);
}

bool Playable::SetInput(Playable* source, int32_t inputIndex, int32_t sourcePort)
{
    // Writes only this end of the connection; the source's output is set separately through
    // SetOutput. Index -1 appends an input, and anything lower is refused.
    if (sourcePort == -1)
        sourcePort = 0;
    if (inputIndex >= 0)
    {
        if (inputIndex >= GetInputCount())
            return false;
        m_Ports->inputs[inputIndex].source = source;
        m_Ports->inputs[inputIndex].sourcePort = sourcePort;
    }
    else if (inputIndex == -1)
    {
        // Grows while one slot is still free: with 3 inputs and a capacity of 4, 3 + 1 >= 4
        // already asks for more room.
        if (m_Ports->inputs.size() + 1 >= m_Ports->inputs.capacity())
            m_Ports = GetPlayablePortPool().Grow(m_Ports);
        m_Ports->inputs.push_back(PlayableInput{ 1.0f, source, sourcePort });
        SyncInputs();
    }
    else
    {
        return false;
    }
    MarkPortsChanged();
    return true;
}

bool Playable::SetOutput(Playable* destination, int32_t outputIndex)
{
    if (outputIndex == -1)
        outputIndex = 0;
    if (outputIndex < 0 || outputIndex >= GetOutputCount())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    // An output leads to one destination at most, so an occupied port must be cleared with
    // DisconnectOutput before it is reused.
    if (m_Ports->outputs[outputIndex] != nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", outputIndex);
        return false;
    }
    m_Ports->outputs[outputIndex] = destination;
    MarkPortsChanged();
    return true;
}

void Playable::DisconnectInput(int32_t index)
{
    if (index < 0 || index >= GetInputCount())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Attempt to disconnect invalid input (%d)", index);
        return;
    }
    // The slot stays in the list, so the other inputs keep their indices, and m_Inputs needs no
    // sync because the list does not move.
    m_Ports->inputs[index] = PlayableInput{ 1.0f, nullptr, -1 };
    MarkPortsChanged();
}

void Playable::DisconnectOutput(int32_t index)
{
    if (index < 0 || index >= GetOutputCount())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Attempt to disconnect invalid output (%d)", index);
        return;
    }
    // A null entry is what SetOutput takes as a free port.
    m_Ports->outputs[index] = nullptr;
    MarkPortsChanged();
}
