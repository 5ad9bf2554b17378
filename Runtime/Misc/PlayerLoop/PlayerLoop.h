#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;
struct ScriptingMethod;
typedef ScriptingMethod* ScriptingMethodPtr;

typedef void (*PlayerLoopNativeFunction)();
typedef bool (*PlayerLoopCondition)();
// Frame hooks take different arguments; each caller casts its hook to the signature it calls.
typedef void (*PlayerLoopFrameHook)();

enum
{
    kPlayerLoopPhaseCount = 7,
    kPlayerLoopDefaultStepCount = 112,
    kPlayerLoopDefaultRecordCount = 120,
    kPlayerLoopFrameHookCount = 14,
};

// Default step numbers of native steps that engine units install in the step table themselves.
enum PlayerLoopStepIndex : uint32_t
{
    kPlayerLoopStepClearIntermediateRenderers = 13,  // "EarlyUpdate/ClearIntermediateRenderers"
    kPlayerLoopStepUpdateAsyncReadbackManager = 18,  // "EarlyUpdate/UpdateAsyncReadbackManager"
    kPlayerLoopStepUpdatePreloading = 21,            // "EarlyUpdate/UpdatePreloading"
    kPlayerLoopStepWindUpdate = 57,                  // "PreUpdate/WindUpdate"
    kPlayerLoopStepUpdateRectTransform = 77,         // "PostLateUpdate/UpdateRectTransform"
    kPlayerLoopStepEnlightenRuntimeUpdate = 85,      // "PostLateUpdate/EnlightenRuntimeUpdate"
    kPlayerLoopStepUpdateAllSkinnedMeshes = 86,      // "PostLateUpdate/UpdateAllSkinnedMeshes"
    kPlayerLoopStepProcessWebSendMessages = 87,      // "PostLateUpdate/ProcessWebSendMessages"
    kPlayerLoopStepTriggerEndOfFrameCallbacks = 103, // "PostLateUpdate/TriggerEndOfFrameCallbacks"
    kPlayerLoopStepExecuteGameCenterCallbacks = 110, // "PostLateUpdate/ExecuteGameCenterCallbacks"
    kPlayerLoopStepAIUpdate = 56,                    // "PreUpdate/AIUpdate"
    kPlayerLoopStepAIUpdatePostScript = 63,          // "PreLateUpdate/AIUpdatePostScript"
    kPlayerLoopStepMultiplayerNetworkUpdate = 68,    // "PreLateUpdate/MultiplayerNetworkUpdate"
    kPlayerLoopStepConstraintManagerUpdate = 72,     // "PreLateUpdate/ConstraintManagerUpdate"
    kPlayerLoopStepParticleSystemBeginUpdateAll = 70, // "PreLateUpdate/ParticleSystemBeginUpdateAll"
    kPlayerLoopStepParticleSystemEndUpdateAll = 82,  // "PostLateUpdate/ParticleSystemEndUpdateAll"
};

// One record of a loop. A loop is one flat array in depth-first order: the root first, every
// group followed by its subtree.
struct PlayerLoopSystem
{
    PlayerLoopSystem();
    PlayerLoopSystem(const PlayerLoopSystem& other);
    ~PlayerLoopSystem();
    PlayerLoopSystem& operator=(const PlayerLoopSystem&) = delete;

    core::string name;                          // empty in the default loop
    uint64_t nestedCount;                       // records of the subtree after this one; 0 for a step
    ScriptingClassPtr managedStepType;          // may be null
    ScriptingGCHandle updateDelegate;           // handle -1 when none
    ScriptingMethodPtr delegateMethod;          // may be null
    PlayerLoopNativeFunction* nativeFunctionSlot;  // read at each run; null for groups
    PlayerLoopCondition loopCondition;          // repeats the group while true; may be null
};

// A loop's records. Records are built in place and never moved.
struct PlayerLoopSystemArray
{
    PlayerLoopSystemArray() : records(kMemDynamicArray) {}
    ~PlayerLoopSystemArray() { Clear(); }
    PlayerLoopSystemArray(const PlayerLoopSystemArray&) = delete;
    PlayerLoopSystemArray& operator=(const PlayerLoopSystemArray&) = delete;

    // Destroys every record, frees owned storage and leaves the array empty with capacity 0.
    void Clear();
    // Clears, then holds count new records.
    void Reset(size_t count);

    dynamic_array<PlayerLoopSystem> records;
};

// The managed step classes, the native step functions and the frame hooks. Zero until filled.
struct PlayerLoopStepTable
{
    ScriptingClassPtr stepTypes[kPlayerLoopDefaultStepCount];              // slots 0-111
    PlayerLoopNativeFunction nativeSteps[kPlayerLoopDefaultStepCount];     // slots 112-223
    PlayerLoopFrameHook frameHooks[kPlayerLoopFrameHookCount];             // slots 224-237
};

PlayerLoopStepTable& GetPlayerLoopStepTable();

// The managed classes of the default phases and steps, as the scripting bridge loads them from
// the core module; null handles until then.
struct PlayerLoopClasses
{
    ScriptingClassPtr phases[kPlayerLoopPhaseCount];
    ScriptingClassPtr steps[kPlayerLoopDefaultStepCount];
};

PlayerLoopClasses& GetPlayerLoopClasses();

// How a delegate step calls its method on its target; installed by the scripting bridge, which
// also logs a managed exception. Without one, delegate steps do nothing.
typedef void (*PlayerLoopDelegateInvoker)(ScriptingObjectPtr target, ScriptingMethodPtr method);
void SetPlayerLoopDelegateInvoker(PlayerLoopDelegateInvoker invoker);

// Runs one frame of the current loop; builds the default loop on first use. A nested call logs
// an error and runs nothing. Main thread only.
void PlayerLoop();
// Runs the children of system, repeating while its loop condition holds.
void ExecutePlayerLoopSystem(const PlayerLoopSystem* system);

void InitDefaultPlayerLoop();
// Fills the array's 120 new records with the default loop.
void BuildDefaultPlayerLoop(PlayerLoopSystemArray& loop);
void FillPlayerLoopStepTypes(PlayerLoopStepTable& table);
const PlayerLoopSystemArray& GetDefaultPlayerLoop();

// A loop that replaces the default: fill the user buffer (the one not in use), then make its
// root pending. The switch happens at the top of the next frame.
PlayerLoopSystemArray& GetPlayerLoopUserBuffer();
int32_t GetPlayerLoopBufferIndex();
void SetPendingPlayerLoop(const PlayerLoopSystem* root);
const PlayerLoopSystem* GetCurrentPlayerLoop();

// Makes the default loop pending again and frees the user loops not running.
void ResetPlayerLoopToDefault();
// Engine shutdown: forgets every loop; the next frame rebuilds the default one.
void ClearAllPlayerLoops();

bool IsInsidePlayerLoop();
bool IsWorldPlayingThisFrame();
bool IsGraphicsActive();
void SetGraphicsActive(bool active);

// The fixed-step phase's condition: one fixed step of the time manager per true answer.
bool FixedUpdateLoopCondition();
