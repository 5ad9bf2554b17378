/*
 * Builds, steps and tears down a graph of playables that feed outputs. PrepareFrame runs each
 * output's hook, then walks depth first from that output's source through its inputs, sharing one
 * FrameData record; VisitRoot and VisitInputs step plain playables on a short path, and
 * VisitPlayable handles the rest. A playable remembers the last frame id that stepped it, so a
 * traversal with an unchanged m_FrameId does not step it again. Destroying a playable detaches and
 * queues it at once, but its memory stays until FlushDestroyed. Stop and Destroy post a change for
 * the director to apply.
 */
#include "Runtime/Director/Core/PlayableGraph.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const char* const kRecursiveEvaluation = "A PlayableGraph is being directly or indirectly evaluated recursively.";

// The cast is unchecked. The caller names the type the list holds, Playable for m_Playables and
// PlayableOutput for m_Outputs, and must not pass the list head, which is a bare ListElement.
template<class T>
T* FromLink(ListElement* link)
{
    return static_cast<T*>(link);
}

// The order of the tests sets the precedence: a delay, inherited or own, wins over a pause, and a
// pause of the parent wins over the playable's own state. A playing child under a paused parent is
// therefore paused, but one with a delay of its own is delayed.
int32_t EffectivePlayState(const Playable& playable, int32_t parentState)
{
    if (parentState == kPlayableDelayed || playable.GetDelay() > 0.0)
        return kPlayableDelayed;
    if (parentState == kPlayablePaused)
        return kPlayablePaused;
    return playable.GetPlayState() != kPlayablePaused ? kPlayablePlaying : kPlayablePaused;
}

// The per-playable step of a traversal; answers whether to descend.
bool StepPlayable(PlayableVisitContext& context, bool isRoot)
{
    Playable& playable = *context.playable;
    FrameData& frame = *context.frame;
    // A playable reachable by several paths or from several outputs is stepped by the first
    // arrival only; without this test its time would advance once per path.
    if (int64_t(frame.frameId) == playable.m_LastVisitedFrame)
        return false;
    playable.m_LastVisitedFrame = int64_t(frame.frameId);
    // Traversals other than update and evaluate, such as those for a stop or destroy, only deliver
    // notifications. They leave time and delay alone but still descend.
    if (frame.evaluationType != kFrameUpdate && frame.evaluationType != kFrameEvaluate)
    {
        playable.DeliverNotifications(context);
        return true;
    }
    bool delayed = frame.parentPlayState == kPlayableDelayed;
    // Only a playing parent counts the delay down. Under a paused or delayed parent the delay
    // stays as it is.
    if (!delayed && frame.parentPlayState == kPlayablePlaying && playable.GetDelay() > 0.0)
    {
        // The delay runs in the parent's time, hence the scaling by the parent's speed. With delay
        // 0.5, delta 1.0 and parent speed 2, remaining is 0.5 - 2.0 = -1.5.
        const double remaining = playable.GetDelay() - context.delta * frame.parentSpeed;
        if (remaining > 0.0)
        {
            playable.SetDelay(remaining);
            // The whole delta went into the delay, so the inputs below, which take their delta
            // from this context, get no time either.
            context.delta = 0.0;
        }
        else
        {
            playable.Play();
            // The part of the delta left after the delay ran out, converted back from parent time:
            // -1.5 at speed 2 leaves 0.75 of the 1.0 for this playable and its inputs. A parent
            // speed of zero cannot get here, because remaining would then equal the positive
            // delay.
            context.delta = -remaining / frame.parentSpeed;
            frame.effectivePlayState = kPlayablePlaying;
        }
    }
    // The delay is read again because the countdown above may have changed it. A delay under a
    // parent that is not playing also ends up here.
    delayed = delayed || playable.GetDelay() > 0.0;
    if (delayed)
    {
        playable.TraversalDeliverNotifications(context);
        // Data preparation starts while the playable is still delayed, once the delay has shrunk
        // to the lead time: a lead time of 0.5 triggers it at a delay of 0.4 but not at 0.6.
        if (double(playable.GetLeadTime()) >= playable.GetDelay())
            playable.TraversalPrepareData(context);
    }
    else
    {
        const bool playing = frame.effectivePlayState == kPlayablePlaying;
        if (playing)
        {
            playable.TraversalAdvanceTime(context.delta * frame.effectiveSpeed);
            // The root's time has just moved, and the notifications and PrepareFrame that follow
            // read the record, so rootTime is refreshed first.
            if (isRoot)
                frame.rootTime = playable.GetTime();
        }
        playable.TraversalDeliverNotifications(context);
        if (playing)
            playable.TraversalPrepareFrame(context);
    }
    if (playable.HasFlag(kPlayablePortsChanged))
    {
        // The flag is consumed here and travels up through subtreeChanged, which PrepareFrame
        // finally turns into the output's m_SourceChanged.
        context.subtreeChanged = 1;
        playable.SetFlag(kPlayablePortsChanged, false);
    }
    return true;
}

// What a playable hands down to each input it follows: its effective play state, effective
// speed and weight, and the parent delay of its inputs.
struct InheritedState
{
    double childDelay;
    float weight;
    float speed;
    int32_t state;
};

// Declared ahead because the visits are mutually recursive: VisitInputs reaches VisitPlayable
// through VisitInputFully, and VisitPlayable calls VisitInputs again.
void VisitPlayable(PlayableVisitContext& context, bool& allJobSafe, bool isRoot);

// The operations a plain playable must keep from Playable: its job check matters only in a job.
template<bool InJob>
constexpr uint8_t kPlainOperations = InJob ? uint8_t(kPlayableBaseAll) : uint8_t(kPlayableBasePrepare | kPlayableBaseAdvanceTime);

// Whether a playable that is not plain is so but for its own time advance: the plain step then
// calls the override, as the full visit would, instead of Playable's advance.
template<bool InJob>
bool IsPlainButForTimeAdvance(const Playable& playable, int64_t frameId)
{
    // Clearing the time-advance bit drops just that requirement; the other operations demanded for
    // this kind of traversal must still be Playable's own.
    return playable.IsPlainUpdateStep(frameId, kPlainOperations<InJob> & ~kPlayableBaseAdvanceTime);
}

// The overridden time advance of a plain step. It may change the playable's ports, which the
// full visit would report for this frame: so does the plain step.
void AdvanceOverriddenTime(PlayableVisitContext& context, Playable& playable, double delta)
{
    playable.AdvanceTime(delta);
    if (playable.HasFlag(kPlayablePortsChanged))
    {
        context.subtreeChanged = 1;
        playable.SetFlag(kPlayablePortsChanged, false);
    }
}

// The full visit of one input: the shared record written for it, then VisitPlayable. Kept out
// of line so that the loop over plain inputs stays short.
__attribute__((noinline)) void VisitInputFully(PlayableVisitContext& context, bool& allJobSafe, Playable& playable, const InheritedState& inherited, const PlayableInput& input, float speed)
{
    FrameData& frame = *context.frame;
    Playable& child = *input.source;
    // The child gets its own context, starting from the parent's current delta, which is zero or
    // shortened if the parent's delay used some of it. Its arrival port is the source's output
    // port, which a pass-through child uses to choose an input.
    PlayableVisitContext childContext = { &frame, &child, &playable, input.sourcePort, context.delta, input.weight, 0 };
    // Weights multiply down the tree: an inherited 0.5 and an input weight of 0.5 give 0.25. The
    // factors come from the inherited copy, since the record may hold what a sibling's subtree
    // left in it.
    frame.weight = inherited.weight * input.weight;
    frame.inputWeight = input.weight;
    frame.effectiveParentDelay = inherited.childDelay;
    frame.parentPlayState = inherited.state;
    frame.parentSpeed = inherited.speed;
    frame.effectivePlayState = EffectivePlayState(child, inherited.state);
    frame.effectiveSpeed = speed;
    VisitPlayable(childContext, allJobSafe, false);
    context.subtreeChanged |= childContext.subtreeChanged;
}

// Declared before the body that calls it. This real call is what ends the forced inlining after
// one nested level.
template<bool InJob>
void VisitInputs(PlayableVisitContext& context, bool& allJobSafe, Playable& playable, const InheritedState& inherited, int32_t first, int32_t last);

// Visits the inputs first to last of a playable. A plain input under a playing parent in an update
// traversal (the common case) is stepped here without touching the shared record; every other one
// gets the full visit. Outside a job nothing clears allJobSafe, so only a job's traversal checks it.
// The inputs of a plain input are visited by this same body inlined once (Nested), so that one
// call covers two levels of a tree.
template<bool InJob, bool Nested>
__attribute__((always_inline)) inline void VisitInputsBody(PlayableVisitContext& context, bool& allJobSafe, Playable& playable, const InheritedState& inherited, int32_t first, int32_t last)
{
    const FrameData& frame = *context.frame;
    // The inputs after the first are reached only once the first one's subtree is done: start
    // loading them now, so that their misses overlap with it.
    for (int32_t index = first + 1; index < last; ++index)
        if (const Playable* source = playable.GetInput(index).source)
            source->PrefetchStepFields();
    // The short path has no handling for pauses, delays or other evaluation types, so in those
    // cases each connected input takes the full visit.
    if (inherited.state != kPlayablePlaying || frame.evaluationType != kFrameUpdate)
    {
        for (int32_t index = first; index < last; ++index)
        {
            const PlayableInput& input = playable.GetInput(index);
            if (input.source != nullptr)
                VisitInputFully(context, allJobSafe, playable, inherited, input, inherited.speed * float(input.source->GetSpeed()));
        }
        return;
    }
    const int64_t frameId = int64_t(frame.frameId);
    for (int32_t index = first; index < last; ++index)
    {
        const PlayableInput& input = playable.GetInput(index);
        if (input.source == nullptr)
            continue;
        Playable& child = *input.source;
        const float speed = inherited.speed * float(child.GetSpeed());
        // Once a job has met an unsafe playable, no further input counts as plain. The rest go to
        // VisitPlayable, which turns them away without stepping them.
        const bool plain = (!InJob || allJobSafe) && child.IsPlainUpdateStep(frameId, kPlainOperations<InJob>);
        if (!plain && !((!InJob || allJobSafe) && IsPlainButForTimeAdvance<InJob>(child, frameId)))
        {
            VisitInputFully(context, allJobSafe, playable, inherited, input, speed);
            continue;
        }
        // The short path bypasses StepPlayable, so it has to record the frame itself; otherwise a
        // second path to this child could advance it again.
        child.m_LastVisitedFrame = frameId;
        // The speed already includes all speeds above: an inherited 2 and a child speed of 0.5
        // give 1, so a delta of 0.1 advances the child by 0.1.
        if (plain)
            child.AdvanceLocalTime(context.delta * speed);
        else
            AdvanceOverriddenTime(context, child, context.delta * speed);
        // Counted after the time advance, because an overridden advance may have changed the
        // ports.
        const int32_t inputCount = child.GetInputCount();
        if (inputCount == 0)
            continue;
        const InheritedState next = { inherited.childDelay + double(speed) * child.GetDelay(), inherited.weight * input.weight, speed, kPlayablePlaying };
        if constexpr (Nested)
            VisitInputs<InJob>(context, allJobSafe, child, next, 0, inputCount);
        else
            VisitInputsBody<InJob, true>(context, allJobSafe, child, next, 0, inputCount);
    }
}

template<bool InJob>
void VisitInputs(PlayableVisitContext& context, bool& allJobSafe, Playable& playable, const InheritedState& inherited, int32_t first, int32_t last)
{
    VisitInputsBody<InJob, false>(context, allJobSafe, playable, inherited, first, last);
}

// Fills in the root's part of the record if needed, checks job safety, steps the playable and
// follows its inputs. For an input, VisitInputFully must have filled the record beforehand.
void VisitPlayable(PlayableVisitContext& context, bool& allJobSafe, bool isRoot)
{
    Playable& playable = *context.playable;
    FrameData& frame = *context.frame;
    if (isRoot)
    {
        frame.rootTime = playable.GetTime();
        frame.weight = frame.inputWeight = context.inputWeight;
        frame.effectiveParentDelay = 0.0;
        frame.parentSpeed = 1.0f;
        // On entry the root's effectivePlayState holds the starting state set by PrepareFrame,
        // which stands in for the parent's state.
        frame.effectivePlayState = EffectivePlayState(playable, frame.effectivePlayState);
        frame.effectiveSpeed = float(playable.GetSpeed());
    }
    // Job safety matters only in a job; on the main thread the check is skipped.
    if (frame.inJob && !(allJobSafe && playable.TraversalCanRunInJob()))
    {
        // The check comes before the step, so an unsafe playable does none of its work in the job.
        // The cleared flag also turns away whatever this output's walk reaches afterwards, and
        // PrepareFrame then withdraws the permission.
        allJobSafe = false;
        return;
    }
    const bool passThrough = playable.HasFlag(kPlayablePassThrough);
    // StepPlayable runs in either case. A playable already stepped this frame ends the walk,
    // except a pass-through one: each arrival may lead to a different input, so it is followed
    // again.
    if (!StepPlayable(context, isRoot) && !passThrough)
        return;

    // Copied out of the record before any input is visited, because the first full visit
    // overwrites these fields and the next input would inherit wrong values. The delay accumulates
    // scaled by speed: parent delay 1, speed 2 and own delay 0.5 give 2.
    const InheritedState inherited = { frame.effectiveParentDelay + double(frame.effectiveSpeed) * playable.GetDelay(), frame.weight, frame.effectiveSpeed, frame.effectivePlayState };
    int32_t first = 0;
    int32_t last = playable.GetInputCount();
    if (passThrough)
    {
        // A pass-through playable follows the one input matching the port it was reached by: port
        // 2 of 4 inputs gives the range 2 to 3. A port out of range falls back to input 0, and
        // without inputs the range is empty.
        first = context.arrivalPort >= 0 && context.arrivalPort < last ? context.arrivalPort : 0;
        last = first < last ? first + 1 : first;
    }
    if (frame.inJob)
        VisitInputs<true>(context, allJobSafe, playable, inherited, first, last);
    else
        VisitInputs<false>(context, allJobSafe, playable, inherited, first, last);
}

// The visit of an output's source: a plain source of an update traversal is stepped directly, the
// rest get the full visit.
template<bool InJob>
void VisitRoot(PlayableVisitContext& context, bool& allJobSafe)
{
    Playable& root = *context.playable;
    FrameData& frame = *context.frame;
    const int64_t frameId = int64_t(frame.frameId);
    // Any other evaluation type or starting state needs the work of StepPlayable and goes to the
    // full visit.
    const bool update = frame.evaluationType == kFrameUpdate && frame.effectivePlayState == kPlayablePlaying;
    const bool plain = update && root.IsPlainUpdateStep(frameId, kPlainOperations<InJob>);
    if (!plain && !(update && IsPlainButForTimeAdvance<InJob>(root, frameId)))
    {
        VisitPlayable(context, allJobSafe, true);
        return;
    }
    const float speed = float(root.GetSpeed());
    root.m_LastVisitedFrame = frameId;
    if (plain)
        root.AdvanceLocalTime(context.delta * speed);
    else
        AdvanceOverriddenTime(context, root, context.delta * speed);
    // Written after the advance, as in the full visit, so that inputs taking the full visit see
    // the root's new time.
    frame.rootTime = root.GetTime();
    frame.weight = frame.inputWeight = context.inputWeight;
    frame.effectiveParentDelay = 0.0;
    frame.parentSpeed = 1.0f;
    frame.effectiveSpeed = speed;
    const InheritedState inherited = { frame.effectiveParentDelay + double(speed) * root.GetDelay(), frame.weight, speed, kPlayablePlaying };
    VisitInputs<InJob>(context, allJobSafe, root, inherited, 0, root.GetInputCount());
}

// Clears the graph's recursion guard on every exit.
struct EvaluationGuard
{
    // The flag is not a counter: the destructor writes 0 whatever it was before. A guard may
    // therefore be opened only after checking that the flag is clear, or an inner one would
    // release the outer.
    explicit EvaluationGuard(uint8_t& flag) : flag(flag) { flag = 1; }
    ~EvaluationGuard() { flag = 0; }
    uint8_t& flag;
};
}

PlayableGraph* PlayableGraph::Create(const char* name)
{
    // Line-aligned, so that the fields a frame reads first share one cache line.
    void* memory = AllocateWithLabel(sizeof(PlayableGraph), kDirectorCacheLineSize, kMemDirector, 0, __FILE__, __LINE__);
    PlayableGraph* graph = new (memory) PlayableGraph(name);
    // From here the director knows the graph. It is taken down through Destroy and the director's
    // next step, not by deleting the pointer.
    GetDirectorManager().AddStoppedGraph(graph);
    return graph;
}

PlayableGraph::PlayableGraph(const char* name)
    : m_DestroyQueue(kMemDirector)
    , m_Name(name != nullptr ? name : "")
{
    // An empty list is a head linked to itself, which is why the loops here stop on reaching the
    // head's address rather than a null pointer.
    m_Playables.InitializeAsHead();
    m_Outputs.InitializeAsHead();
}

// Frees no playables or outputs; DestroyAll has to have done so before.
PlayableGraph::~PlayableGraph()
{
    RemoveFromList();
    GetHandleNodePool(kHandleNodeGraph).Release(m_HandleNode);
    GCHandle::Release(m_ManagedHandle);
}

// The header's templates take memory for both playables and outputs from here. FlushDestroyed and
// DestroyOutputs free it under the same label, so the label must stay the same in all three.
void* PlayableGraph::AllocatePlayableMemory(size_t size, size_t alignment)
{
    return AllocateWithLabel(size, alignment, kMemDirector, 0, __FILE__, __LINE__);
}

void PlayableGraph::AddPlayable(Playable* playable)
{
    playable->RemoveFromList();
    m_Playables.PushBack(*playable);
    // The count falls again only in FlushDestroyed, so playables that are destroyed but not yet
    // flushed are still included.
    ++m_PlayableCount;
    MarkTopologyChanged();
    playable->SetGraph(this);
}

void PlayableGraph::AddOutput(PlayableOutput* output)
{
    m_Outputs.PushBack(*output);
    output->SetGraph(this);
}

int32_t PlayableGraph::GetOutputCount() const
{
    int32_t count = 0;
    for (const ListElement* link = m_Outputs.next; link != &m_Outputs; link = link->next)
        ++count;
    return count;
}

PlayableOutput* PlayableGraph::GetOutput(int32_t index) const
{
    // The index counts down to zero along the list. A negative one never meets zero, so it ends in
    // nullptr just like one past the end.
    for (ListElement* link = m_Outputs.next; link != &m_Outputs; link = link->next)
        if (index-- == 0)
            return FromLink<PlayableOutput>(link);
    return nullptr;
}

bool PlayableGraph::Connect(Playable* source, int32_t sourcePort, Playable* destination, int32_t destinationInput)
{
    // Without a destination the call clears the source's output; with neither end given there is
    // nothing to do, which counts as success.
    if (destination == nullptr)
        return source == nullptr || source->SetOutput(nullptr, sourcePort);
    if (source != nullptr)
    {
        if (!source->SetOutput(destination, sourcePort))
            return false;
        // Port -1 makes the source append an output, so the real port is the last one: a source
        // that had one output is now connected through port 1. The destination must store that
        // number for a later Disconnect.
        if (sourcePort == -1)
            sourcePort = source->GetOutputCount() - 1;
    }
    const bool connected = destination->SetInput(source, destinationInput, sourcePort);
    if (connected || source == nullptr)
        return connected;
    // The output was set first, so a refused input has to undo it, or the source would point at a
    // playable that does not know it.
    source->DisconnectOutput(sourcePort);
    return false;
}

void PlayableGraph::Disconnect(Playable* playable, int32_t inputIndex)
{
    if (playable == nullptr)
        return;
    if (inputIndex < 0 || inputIndex >= playable->GetInputCount())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Attempt to disconnect invalid input (%d)", inputIndex);
        return;
    }
    // A copy, not a reference: DisconnectInput resets the port, and the source and its port number
    // are still needed to clear the other side.
    const PlayableInput input = playable->GetInput(inputIndex);
    playable->DisconnectInput(inputIndex);
    if (input.source != nullptr && input.sourcePort != -1)
        input.source->DisconnectOutput(input.sourcePort);
}

namespace
{
// Disconnects the playable from every playable it feeds.
void DetachFromConsumers(Playable& playable)
{
    for (int32_t output = 0; output < playable.GetOutputCount(); ++output)
    {
        Playable* consumer = playable.GetOutput(output);
        if (consumer == nullptr)
            continue;
        // An output names its consumer but not the input it arrives at, so the consumer's inputs
        // are searched for this playable.
        for (int32_t input = 0; input < consumer->GetInputCount(); ++input)
        {
            if (consumer->GetInput(input).source == &playable)
            {
                PlayableGraph::Disconnect(consumer, input);
                break;
            }
        }
    }
}
}

void PlayableGraph::DestroyPlayable(const HPlayable& handle)
{
    Playable* playable = handle.Get();
    if (playable == nullptr)
        return;
    for (int32_t input = 0; input < playable->GetInputCount(); ++input)
        if (playable->GetInput(input).source != nullptr)
            Disconnect(playable, input);
    DetachFromConsumers(*playable);
    // From here an output no longer reaches the playable as its source, yet the object and its
    // handle stay usable until the flush. Loops that still hold the pointer or its list link, as
    // in DestroyAll, depend on that.
    playable->SetFlag(kPlayableDestroyed, true);
    m_DestroyQueue.push_back(playable->GetHandle());
    MarkTopologyChanged();
}

void PlayableGraph::DestroySubgraph(const HPlayable& handle)
{
    Playable* root = handle.Get();
    if (root == nullptr || root->IsDestroyed())
        return;
    // The consumers of the root lie outside the subgraph and survive, so they are cut off before
    // the walk begins.
    DetachFromConsumers(*root);
    struct Walker
    {
        PlayableGraph& graph;
        void Visit(Playable& playable)
        {
            for (int32_t input = 0; input < playable.GetInputCount(); ++input)
            {
                Playable* source = playable.GetInput(input).source;
                // A source shared by two branches is destroyed on the first arrival and skipped
                // after that. One that also feeds a playable outside the subgraph is destroyed all
                // the same.
                if (source != nullptr && !source->IsDestroyed())
                    Visit(*source);
            }
            // Inputs go first, so a chain of leaf, branch and root is queued in that order.
            graph.DestroyPlayable(playable.GetHandle());
        }
    };
    Walker{ *this }.Visit(*root);
    MarkTopologyChanged();
}

void PlayableGraph::FlushDestroyed()
{
    for (ListElement* link = m_Outputs.next; link != &m_Outputs; link = link->next)
    {
        PlayableOutput* output = FromLink<PlayableOutput>(link);
        // A handle that is set but yields no playable means the source was destroyed. This runs
        // before the early return below, so outputs are cleared even when the queue is empty.
        if (!output->GetSourceHandle().IsNull() && output->GetSourcePlayable() == nullptr)
            output->SetSourcePlayable(nullptr);
    }
    if (m_DestroyQueue.empty())
        return;
    dynamic_array<HPlayable> queue(kMemTempAlloc);
    // The queue is moved to a local copy and emptied first, so that a playable destroyed while
    // these are being torn down waits for the next flush instead of changing the array under the
    // loop.
    queue = m_DestroyQueue;
    m_DestroyQueue.clear();
    for (const HPlayable& handle : queue)
    {
        Playable* playable = handle.Get();
        // A playable queued twice was freed at its first entry; its handle no longer resolves at
        // the second.
        if (playable == nullptr)
            continue;
        playable->Destroy();
        playable->RemoveFromList();
        --m_PlayableCount;
        // Placement new built the object in labelled memory, so the destructor is called by hand
        // and the memory is returned separately.
        playable->~Playable();
        FreeWithLabel(playable, kMemDirector);
    }
}

void PlayableGraph::DestroyOutputs()
{
    while (!m_Outputs.IsEmptyHead())
    {
        PlayableOutput* output = FromLink<PlayableOutput>(m_Outputs.next);
        // The hook runs while the output is still linked and its handle node is not yet released.
        output->OnDestroy();
        GetHandleNodePool(kHandleNodeOutput).Release(output->m_HandleNode);
        output->m_HandleNode = nullptr;
        // Unlinking is what moves the loop on, since it takes the first element each time.
        output->RemoveFromList();
        output->~PlayableOutput();
        FreeWithLabel(output, kMemDirector);
    }
}

void PlayableGraph::DestroyAll()
{
    // DestroyPlayable only queues and leaves the list intact, so following link->next is fine; the
    // flush does the unlinking.
    for (ListElement* link = m_Playables.next; link != &m_Playables; link = link->next)
        DestroyPlayable(FromLink<Playable>(link)->GetHandle());
    FlushDestroyed();
    DestroyOutputs();
}

bool PlayableGraph::AllPlayablesRunInJobs() const
{
    for (const ListElement* link = m_Playables.next; link != &m_Playables; link = link->next)
        if (!static_cast<const Playable*>(link)->CanRunInJob())
            return false;
    return true;
}

void PlayableGraph::Play()
{
    if (HasFlag(kGraphPlaying))
        return;
    // Permission can only be lost here: a graph that still has it is checked again, and one that
    // lost it does not regain it by playing. An empty graph passes the check.
    if (HasFlag(kGraphJobsAllowed))
        SetFlag(kGraphJobsAllowed, AllPlayablesRunInJobs());
    // The director is not asked to play a graph on manual time; such a graph is only marked as
    // playing.
    if (m_TimeSource != kGraphTimeManual)
        GetDirectorManager().PostChange(this, kGraphChangePlay);
    SetFlag(kGraphPlaying, true);
}

void PlayableGraph::Stop()
{
    if (!HasFlag(kGraphPlaying))
        return;
    GetDirectorManager().PostChange(this, kGraphChangeStop);
    SetFlag(kGraphPlaying, false);
}

void PlayableGraph::Destroy()
{
    GCHandle::Release(m_ManagedHandle);
    GetHandleNodePool(kHandleNodeGraph).Release(m_HandleNode);
    // The released node may be handed out to another object, so the pointer is dropped before the
    // destructor releases m_HandleNode again.
    m_HandleNode = nullptr;
    GetDirectorManager().PostChange(this, kGraphChangeDestroy);
}

void PlayableGraph::SetTimeSource(int32_t source)
{
    if (source == kGraphTimeManual)
        GetDirectorManager().PostChange(this, kGraphChangeStop);
    m_TimeSource = source;
}

void PlayableGraph::SetPhase(int32_t phase)
{
    // A change while playing or a phase out of range is ignored without a message.
    if (!HasFlag(kGraphPlaying) && phase != m_Phase && phase >= 0 && phase < kDirectorPhaseCount)
        m_Phase = phase;
}

void PlayableGraph::WithdrawJobPermission()
{
    // Tested before the flag is cleared, so a playing graph posts the change once and repeated
    // withdrawals post nothing.
    if (HasFlag(kGraphPlaying) && HasFlag(kGraphJobsAllowed))
        GetDirectorManager().PostChange(this, kGraphChangeWithdrawJobs);
    SetFlag(kGraphJobsAllowed, false);
}

void PlayableGraph::RequestJobRecompute()
{
    if (HasFlag(kGraphPlaying))
        GetDirectorManager().PostChange(this, kGraphChangeRecomputeJobs);
}

void PlayableGraph::PrepareFrame(int32_t evaluationType, uint64_t ticks, int32_t tickRate, bool inJob, double delta)
{
    if (m_Evaluating)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s", kRecursiveEvaluation);
        return;
    }
    EvaluationGuard guard(m_Evaluating);
    // One record serves every output: a traversal changes only the fields below, which are set
    // back to their starting values before the next output's hook sees the record.
    const FrameData initial;
    // A stop or destroy traversal starts paused, so EffectivePlayState can yield only paused or
    // delayed below it, and no playable counts as playing.
    const int32_t startState = evaluationType == kFrameGraphStop || evaluationType == kFrameGraphDestroy ? kPlayablePaused : initial.effectivePlayState;
    FrameData frame;
    frame.frameId = m_FrameId;
    frame.deltaTime = delta;
    frame.ticks = ticks;
    frame.tickRate = tickRate;
    frame.evaluationType = evaluationType;
    frame.inJob = inJob ? 1 : 0;
    m_LastDeltaTime = delta;
    if (m_Outputs.IsEmptyHead())
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "PlayableGraph being evaluated with no outputs. Playables will not be updated");
    int32_t index = 0;
    for (ListElement* link = m_Outputs.next; link != &m_Outputs; link = link->next, ++index)
    {
        PlayableOutput* output = FromLink<PlayableOutput>(link);
        frame.rootTime = initial.rootTime;
        frame.weight = initial.weight;
        frame.inputWeight = initial.inputWeight;
        frame.effectiveParentDelay = initial.effectiveParentDelay;
        frame.parentSpeed = initial.parentSpeed;
        frame.parentPlayState = initial.parentPlayState;
        frame.effectiveSpeed = initial.effectiveSpeed;
        frame.effectivePlayState = startState;
        frame.output = output;
        // The hook runs before the source is looked up, so an output without a source gets it too,
        // and a source set in the hook is used in this frame.
        output->OnFrame(frame, index);
        Playable* source = output->GetSourcePlayable();
        if (source == nullptr)
            continue;
        // Every output starts with the full delta and weight 1. Its position in the list serves as
        // the arrival port, so a pass-through source sends output 1 to its input 1.
        PlayableVisitContext context = { &frame, source, nullptr, index, frame.deltaTime, 1.0f, 0 };
        bool allJobSafe = true;
        if (inJob)
            VisitRoot<true>(context, allJobSafe);
        else
            VisitRoot<false>(context, allJobSafe);
        // Permission is withdrawn for the whole graph, but the remaining outputs are still
        // visited, each starting with allJobSafe set.
        if (!allJobSafe && inJob)
            WithdrawJobPermission();
        if (context.subtreeChanged)
            output->m_SourceChanged = 1;
    }
}

void PlayableGraph::NotifySourceChanges()
{
    for (ListElement* link = m_Outputs.next; link != &m_Outputs; link = link->next)
    {
        PlayableOutput* output = FromLink<PlayableOutput>(link);
        if (!output->m_SourceChanged)
            continue;
        output->OnSourceChanged();
        output->m_SourceChanged = 0;
    }
}

bool PlayableGraph::HasSourceChanges() const
{
    for (const ListElement* link = m_Outputs.next; link != &m_Outputs; link = link->next)
        if (static_cast<const PlayableOutput*>(link)->m_SourceChanged)
            return true;
    return false;
}

void PlayableGraph::NotifyPause()
{
    for (ListElement* link = m_Playables.next; link != &m_Playables; link = link->next)
        FromLink<Playable>(link)->OnPause();
}

void PlayableGraph::Evaluate(uint64_t ticks, int32_t tickRate, double delta)
{
    if (m_Evaluating)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s", kRecursiveEvaluation);
        return;
    }
    // A fresh id lets playables already stepped by an earlier traversal be stepped again.
    ++m_FrameId;
    PrepareFrame(kFrameEvaluate, ticks, tickRate, false, delta);
    NotifySourceChanges();
    {
        // Opened only now because PrepareFrame has its own guard and refuses to run while the flag
        // is set. It keeps the phase callbacks from evaluating the graph again.
        EvaluationGuard guard(m_Evaluating);
        dynamic_array<OutputPhaseCallbackEntry> collected(kMemTempAlloc);
        dynamic_array<std::pair<OutputPhaseCallback, PlayableOutput*>> perPhase[kDirectorPhaseCount];
        for (ListElement* link = m_Outputs.next; link != &m_Outputs; link = link->next)
        {
            PlayableOutput* output = FromLink<PlayableOutput>(link);
            collected.clear();
            output->CollectPhaseCallbacks(collected);
            for (const OutputPhaseCallbackEntry& entry : collected)
                if (entry.phase >= 0 && entry.phase < kDirectorPhaseCount)
                    perPhase[entry.phase].push_back({ entry.callback, output });
        }
        dynamic_array<PlayableOutput*> batch(kMemTempAlloc);
        // Phases run in ascending order. Within one, outputs sharing a callback are handed over in
        // a single call: pairs (A, 1), (B, 2), (A, 3) become A with outputs 1 and 3, then B with
        // output 2.
        for (auto& pairs : perPhase)
        {
            for (size_t index = 0; index < pairs.size(); ++index)
            {
                OutputPhaseCallback callback = pairs[index].first;
                if (callback == nullptr)
                    continue;
                batch.clear();
                for (size_t later = index; later < pairs.size(); ++later)
                {
                    if (pairs[later].first != callback)
                        continue;
                    batch.push_back(pairs[later].second);
                    // Marks the pair as handled, so the outer loop skips it when it gets there.
                    pairs[later].first = nullptr;
                }
                callback(batch);
            }
        }
    }
    SetFlag(kGraphEvaluationRequested, false);
    FlushDestroyed();
    // Raised a second time so that a later traversal does not take this evaluation's visits for
    // its own: starting at 10, the evaluation uses 11 and leaves 12.
    ++m_FrameId;
}
