/*
 * Runs a frame as a walk over a flat, depth-first array of records, where a record is a group, a
 * native step or a delegate step. A frame first puts a waiting loop in place, builds the default
 * loop if its array is empty, then executes the current loop. User loops alternate between two
 * buffers, so one can be filled while the other runs. The current and pending pointers only borrow
 * records from these arrays, so code that frees an array has to mind both. Records hold addresses
 * of step table slots rather than functions.
 */
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
// Steps directly follow their phase record: { 7, 5, 33 } puts steps 5 to 37 in records 8 to 40, so
// the next phase starts at record 41.
struct PhaseLayout
{
    uint32_t record;     // index of the phase record in the default loop
    uint32_t firstStep;  // default step number of its first step
    uint32_t stepCount;
};

// Initialization, EarlyUpdate, FixedUpdate, PreUpdate, Update, PreLateUpdate, PostLateUpdate.
const PhaseLayout kDefaultPhases[kPlayerLoopPhaseCount] = {
    { 1, 0, 5 }, { 7, 5, 33 }, { 41, 38, 12 }, { 54, 50, 9 }, { 64, 59, 4 }, { 69, 63, 10 }, { 80, 73, 39 },
};
// Index into kDefaultPhases, not a record number; the phase's record is 41.
const uint32_t kFixedUpdatePhase = 2;

const char kRecursionError[] =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
    "Please contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";

// Constant initialization makes these ready before dynamic initializers run, so an entry written
// by another unit's static constructor is not wiped afterwards.
constinit PlayerLoopStepTable s_StepTable = {};
constinit PlayerLoopClasses s_Classes = {};
constinit PlayerLoopDelegateInvoker s_DelegateInvoker = nullptr;

PlayerLoopSystemArray s_DefaultLoop;
PlayerLoopSystemArray s_UserLoops[2];
int32_t s_BufferIndex = 0;  // names the user buffer not in use
// Null means that no switch is waiting.
const PlayerLoopSystem* s_PendingLoop = nullptr;
const PlayerLoopSystem* s_CurrentLoop = nullptr;
uint8_t s_InsidePlayerLoop = 0;
uint8_t s_WorldPlayingThisFrame = 0;
uint8_t s_GraphicsActive = 1;

// A strong handle carries its target directly, while other kinds are looked up. With handle -1 the
// target stays null and the method is still invoked.
void InvokeDelegateStep(const PlayerLoopSystem& step)
{
    if (s_DelegateInvoker == nullptr)
        return;
    const ScriptingGCHandle& handle = step.updateDelegate;
    ScriptingObjectPtr target = nullptr;
    if (handle.weakness == kGCHandleStrong)
        target = handle.cachedTarget;
    else if (handle.handle != -1)
        target = GetScriptingGCHandleTarget(handle);
    s_DelegateInvoker(target, step.delegateMethod);
}

// True when the record lies anywhere in the array, not just at its root.
bool Holds(const PlayerLoopSystemArray& loop, const PlayerLoopSystem* record)
{
    return record != nullptr && !loop.records.empty() && record >= loop.records.begin() && record < loop.records.end();
}

// Clears the flag on every way out of PlayerLoop.
struct InsidePlayerLoopScope
{
    InsidePlayerLoopScope() { s_InsidePlayerLoop = 1; }
    ~InsidePlayerLoopScope() { s_InsidePlayerLoop = 0; }
};
}

// A record left like this acts as an empty group: it has no children, and with no condition it
// ends after one pass.
PlayerLoopSystem::PlayerLoopSystem()
    : name(kMemString), nestedCount(0), managedStepType(nullptr), updateDelegate(), delegateMethod(nullptr), nativeFunctionSlot(nullptr), loopCondition(nullptr)
{
}

PlayerLoopSystem::~PlayerLoopSystem()
{
    GCHandle::Release(updateDelegate);
}

void PlayerLoopSystemArray::Clear()
{
    records.clear_dealloc();
}

void PlayerLoopSystemArray::Reset(size_t count)
{
    Clear();
    // Reserving first keeps emplace_back from reallocating, which would move records that must
    // stay where they were built.
    records.reserve(count);
    for (size_t index = 0; index < count; ++index)
        records.emplace_back();
}

PlayerLoopStepTable& GetPlayerLoopStepTable()
{
    return s_StepTable;
}

PlayerLoopClasses& GetPlayerLoopClasses()
{
    return s_Classes;
}

void SetPlayerLoopDelegateInvoker(PlayerLoopDelegateInvoker invoker)
{
    s_DelegateInvoker = invoker;
}

void PlayerLoop()
{
    // This check must precede the scope object below. Otherwise a refused nested call would clear
    // the flag on return while the outer frame is still running.
    if (s_InsidePlayerLoop)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s", kRecursionError);
        return;
    }
    InsidePlayerLoopScope inside;
    s_WorldPlayingThisFrame = IsPlaying() ? 1 : 0;

    // The buffer freed here held the loop that was current until now.
    if (s_PendingLoop != nullptr)
    {
        // With index 0, buffer 0 was just filled: the index becomes 1, old buffer 1 is emptied,
        // and buffer 0 starts running.
        s_BufferIndex = 1 - s_BufferIndex;
        s_UserLoops[s_BufferIndex].Clear();
        s_CurrentLoop = s_PendingLoop;
        s_PendingLoop = nullptr;
    }
    if (s_DefaultLoop.records.empty())
        InitDefaultPlayerLoop();
    if (s_CurrentLoop != nullptr)
        ExecutePlayerLoopSystem(s_CurrentLoop);
}

// nestedCount covers the whole subtree, so the counter and the child pointer advance together over
// records, not over direct children. Groups recurse; steps are called in place.
void ExecutePlayerLoopSystem(const PlayerLoopSystem* system)
{
    for (;;)
    {
        // Tested before each pass, so a group whose condition is false at once runs nothing.
        if (system->loopCondition != nullptr && !system->loopCondition())
            return;
        const PlayerLoopSystem* child = system + 1;
        for (uint64_t counter = 0; counter < system->nestedCount; ++counter, ++child)
        {
            // The slot decides the kind of record, not the function in it: an empty slot is a step
            // that does nothing, not a group.
            if (child->nativeFunctionSlot != nullptr)
            {
                if (PlayerLoopNativeFunction function = *child->nativeFunctionSlot)
                    function();
            }
            else if (child->delegateMethod != nullptr)
            {
                InvokeDelegateStep(*child);
            }
            else
            {
                ExecutePlayerLoopSystem(child);
                // Skips what the recursion already ran. In the default loop the first phase moves
                // the counter from 0 to 5 and the child to record 6; the loop increment then
                // reaches record 7, the next phase.
                counter += child->nestedCount;
                child += child->nestedCount;
            }
        }
        if (system->loopCondition == nullptr)
            return;
    }
}

void InitDefaultPlayerLoop()
{
    s_DefaultLoop.Reset(kPlayerLoopDefaultRecordCount);
    BuildDefaultPlayerLoop(s_DefaultLoop);
    s_CurrentLoop = s_DefaultLoop.records.begin();
    // The loop is built again after every shutdown; its reset joins the list only once.
    CallbackArray<>& beforeDomainUnload = GetGlobalCallbacks().beforeDomainUnload;
    beforeDomainUnload.Unregister(ResetPlayerLoopToDefault);
    beforeDomainUnload.Register(ResetPlayerLoopToDefault);
}

void BuildDefaultPlayerLoop(PlayerLoopSystemArray& loop)
{
    if (loop.records.size() != kPlayerLoopDefaultRecordCount)
        loop.Reset(kPlayerLoopDefaultRecordCount);
    // Must come first, as the records below copy their types from this table.
    FillPlayerLoopStepTypes(s_StepTable);
    PlayerLoopSystem* records = loop.records.begin();
    for (uint32_t phaseIndex = 0; phaseIndex < kPlayerLoopPhaseCount; ++phaseIndex)
    {
        const PhaseLayout& layout = kDefaultPhases[phaseIndex];
        PlayerLoopSystem& phase = records[layout.record];
        phase.managedStepType = s_Classes.phases[phaseIndex];
        phase.nestedCount = layout.stepCount;
        for (uint32_t offset = 0; offset < layout.stepCount; ++offset)
        {
            const uint32_t step = layout.firstStep + offset;
            PlayerLoopSystem& record = records[layout.record + 1 + offset];
            record.managedStepType = s_StepTable.stepTypes[step];
            // Storing the slot's address lets a function installed later run without rebuilding
            // the loop.
            record.nativeFunctionSlot = &s_StepTable.nativeSteps[step];
        }
    }
    records[kDefaultPhases[kFixedUpdatePhase].record].loopCondition = FixedUpdateLoopCondition;
    // Counts phases and steps alike: 7 + 112 = 119.
    records[0].nestedCount = kPlayerLoopDefaultRecordCount - 1;
}

void FillPlayerLoopStepTypes(PlayerLoopStepTable& table)
{
    for (uint32_t step = 0; step < kPlayerLoopDefaultStepCount; ++step)
        table.stepTypes[step] = s_Classes.steps[step];
}

const PlayerLoopSystemArray& GetDefaultPlayerLoop()
{
    return s_DefaultLoop;
}

// The buffer changes with each switch, so ask for it anew before filling a loop.
PlayerLoopSystemArray& GetPlayerLoopUserBuffer()
{
    return s_UserLoops[s_BufferIndex];
}

int32_t GetPlayerLoopBufferIndex()
{
    return s_BufferIndex;
}

// The records are not copied and must stay alive until replaced. A later call before the switch
// wins, and null cancels it.
void SetPendingPlayerLoop(const PlayerLoopSystem* root)
{
    s_PendingLoop = root;
}

const PlayerLoopSystem* GetCurrentPlayerLoop()
{
    return s_CurrentLoop;
}

void ResetPlayerLoopToDefault()
{
    // A user loop still running is freed at the switch, not under its own feet.
    for (PlayerLoopSystemArray& buffer : s_UserLoops)
    {
        if (!Holds(buffer, s_CurrentLoop))
            buffer.Clear();
    }
    // This also drops a waiting user loop, whose buffer may just have been cleared.
    s_PendingLoop = s_DefaultLoop.records.empty() ? nullptr : s_DefaultLoop.records.begin();
}

void ClearAllPlayerLoops()
{
    s_DefaultLoop.Clear();
    s_CurrentLoop = nullptr;
    s_PendingLoop = nullptr;
    s_UserLoops[0].Clear();
    s_UserLoops[1].Clear();
    s_BufferIndex = 0;
}

bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop != 0;
}

// Sampled at the start of a frame and kept until the next one starts.
bool IsWorldPlayingThisFrame()
{
    return s_WorldPlayingThisFrame != 0;
}

bool IsGraphicsActive()
{
    return s_GraphicsActive != 0;
}

void SetGraphicsActive(bool active)
{
    s_GraphicsActive = active ? 1 : 0;
}

// A true answer also advances fixed time, so this must not be called just to look. Without a time
// manager the fixed phase is skipped.
bool FixedUpdateLoopCondition()
{
    TimeManager* timeManager = GetTimeManager();
    return timeManager != nullptr && timeManager->StepFixedTime();
}
