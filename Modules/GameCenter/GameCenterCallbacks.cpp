/*
 * Carries game-centre results into static methods of the managed GameCenterPlatform by two routes.
 * InvokeGameCenterCallback attaches the calling thread and makes the call at once;
 * QueueGameCenterCallback stores the call in a mutex-guarded, process-wide deque, and
 * ExecuteGameCenterCallbacks later takes the oldest one and sends it down the first route. Between
 * those steps strong GC handles keep the callback object and the reference arguments alive. A
 * request holds its callback through HoldGameCenterCallback until QueueHeldGameCenterCallback
 * moves that ownership into the queue.
 */
#include "Modules/GameCenter/GameCenterCallbacks.h"

#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
const char kGameCenterAssembly[] = "VorelEngine.GameCenterModule.dll";
const char kGameCenterNamespace[] = "VorelEngine.SocialPlatforms.GameCenter";

struct PendingGameCenterCallback
{
    // Just the pointer is stored, which is why the name has to outlive the entry.
    const char* methodName = nullptr;
    ScriptingGCHandle callback;  // handle -1 when the call has no callback object
    // With a callback, its object is argument 0 and the caller's arguments start at 1, so it takes
    // one of the kMaxArguments places; pinned uses the same indices.
    ScriptingArguments arguments;
    // Strong handles on the reference arguments, so that the collector, which does not see the
    // queue's storage, keeps them until delivery.
    ScriptingGCHandle pinned[ScriptingArguments::kMaxArguments];
};

struct GameCenterCallbackQueue
{
    Mutex mutex;
    std::deque<PendingGameCenterCallback, stl_allocator<PendingGameCenterCallback, kMemScriptManager>> entries;
};

LazyGlobal<GameCenterCallbackQueue> s_Queue(kMemScriptManager, 16, "", "");
ScriptingDomainPtr s_Domain = nullptr;

// For these three kinds the argument slot is the managed reference itself; for plain values it is
// the address of the value.
bool IsReferenceKind(int32_t kind)
{
    return kind == kScriptingArgumentString || kind == kScriptingArgumentObject || kind == kScriptingArgumentArray;
}

// Appends argument index of source to destination with the same kind.
void AppendArgument(ScriptingArguments& destination, const ScriptingArguments& source, int32_t index)
{
    void* const argument = source.arguments[index];
    switch (source.kinds[index])
    {
        case kScriptingArgumentBoolean: destination.AddBoolean(*static_cast<const uint8_t*>(argument) != 0); break;
        case kScriptingArgumentInt: destination.AddInt(*static_cast<const int32_t*>(argument)); break;
        case kScriptingArgumentFloat: destination.AddFloat(*static_cast<const float*>(argument)); break;
        case kScriptingArgumentEnum: destination.AddEnum(*static_cast<const int32_t*>(argument)); break;
        case kScriptingArgumentString: destination.AddManagedString(static_cast<ScriptingStringPtr>(argument)); break;
        case kScriptingArgumentObject: destination.AddObject(static_cast<ScriptingObjectPtr>(argument)); break;
        case kScriptingArgumentArray: destination.AddArray(static_cast<ScriptingArrayPtr>(argument)); break;
        case kScriptingArgumentStruct: destination.AddStruct(argument); break;
        case kScriptingArgumentInt64: destination.AddInt64(*static_cast<const int64_t*>(argument)); break;
        case kScriptingArgumentUInt64: destination.AddUInt64(*static_cast<const uint64_t*>(argument)); break;
        case kScriptingArgumentIntPtr: destination.AddIntPtr(*static_cast<void* const*>(argument)); break;
        // An unknown kind adds nothing, so the destination ends up one argument shorter.
        default: break;
    }
}

// Goes over every pin slot, also those never acquired because their argument is a plain value.
void ReleaseEntry(PendingGameCenterCallback& entry)
{
    GCHandle::Release(entry.callback);
    for (ScriptingGCHandle& handle : entry.pinned)
        GCHandle::Release(handle);
}
}

void RecordGameCenterDomain()
{
    if (s_Domain == nullptr)
        s_Domain = GetScriptingDomain();
}

ScriptingDomainPtr GetGameCenterDomain()
{
    return s_Domain != nullptr ? s_Domain : GetScriptingDomain();
}

void InvokeGameCenterCallback(const char* methodName, const ScriptingArguments& arguments)
{
    ScopedThreadAttach attach(GetGameCenterDomain());
    ScriptingClassPtr platformClass = GetScriptingClass(kGameCenterAssembly, kGameCenterNamespace, "GameCenterPlatform");
    // A missing class or method ends the call quietly; nothing is returned, so the caller cannot
    // tell.
    if (platformClass == nullptr)
        return;
    ScriptingInvocation invocation(platformClass, methodName);
    if (invocation.method == nullptr)
        return;
    invocation.arguments.CopyFrom(arguments);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void QueueGameCenterCallback(const char* methodName, ScriptingGCHandle callback, const ScriptingArguments& arguments)
{
    GameCenterCallbackQueue& queue = *s_Queue.Create();
    ScopedMutexLock lock(queue.mutex);
    // The entry is appended and filled under one lock, so a delivering thread cannot see it half
    // done.
    queue.entries.emplace_back();
    PendingGameCenterCallback& entry = queue.entries.back();
    entry.methodName = methodName;
    entry.callback = callback;
    if (callback.handle != -1)
        entry.arguments.AddObject(GetScriptingGCHandleTarget(callback));
    for (int32_t index = 0; index < arguments.count; ++index)
        AppendArgument(entry.arguments, arguments, index);
    // The pins follow the combined list, so the callback object gets one besides the handle the
    // entry owns. For (callback, text, 1) slots 0 and 1 are pinned and slot 2 stays empty.
    for (int32_t index = 0; index < entry.arguments.count; ++index)
    {
        if (IsReferenceKind(entry.arguments.kinds[index]))
            GCHandle::AcquireStrong(entry.pinned[index], static_cast<ScriptingObjectPtr>(entry.arguments.arguments[index]));
    }
}

void ExecuteGameCenterCallbacks()
{
    // Held during the invocation: a callback that queues another on this thread does not block.
    GameCenterCallbackQueue& queue = *s_Queue.Create();
    ScopedMutexLock lock(queue.mutex);
    if (queue.entries.empty())
        return;
    // Appending to a deque leaves references to its elements valid, so entry still names the front
    // one if the callback queues more calls.
    PendingGameCenterCallback& entry = queue.entries.front();
    const ScriptingArguments arguments(entry.arguments);
    InvokeGameCenterCallback(entry.methodName, arguments);
    // Must wait until the call has returned, because these handles keep the objects in the
    // argument list alive.
    ReleaseEntry(entry);
    queue.entries.pop_front();
}

std::shared_ptr<ScriptingGCHandle> HoldGameCenterCallback(ScriptingObjectPtr callback)
{
    // The deleter runs with the last copy of the pointer, so a request dropped without an answer
    // still frees its handle.
    std::shared_ptr<ScriptingGCHandle> handle(new ScriptingGCHandle, [](ScriptingGCHandle* held) {
        GCHandle::Release(*held);
        delete held;
    });
    GCHandle::AcquireStrong(*handle, callback);
    return handle;
}

void QueueHeldGameCenterCallback(const char* methodName, const std::shared_ptr<ScriptingGCHandle>& callback, const ScriptingArguments& arguments)
{
    // The entry now owns the handle. Emptying the holder afterwards keeps its deleter from
    // releasing the same handle a second time.
    QueueGameCenterCallback(methodName, *callback, arguments);
    *callback = ScriptingGCHandle {};
}

ScriptingStringPtr GameCenterTextOrNull(const std::string& text)
{
    return text.empty() ? nullptr : CreateScriptingString(text.c_str());
}

std::vector<std::string> GameCenterStringArray(ScriptingArrayPtr strings)
{
    std::vector<std::string> texts;
    const int32_t count = GetScriptingArrayLength(strings);
    texts.reserve(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index)
        texts.push_back(ScriptingStringToUTF8(static_cast<ScriptingStringPtr>(*GetScriptingArrayElementPointerAddress(strings, index))).c_str());
    return texts;
}

ScriptingArrayPtr CreateGameCenterRecordArray(const char* className, int32_t elementSize, int32_t count)
{
    ScriptingClassPtr elementClass = GetScriptingClass(kGameCenterAssembly, kGameCenterNamespace, className);
    if (elementClass == nullptr)
        return nullptr;
    // With a 32-byte native record over a 24-byte element, record 1 would start at byte 32 instead
    // of 24, so a mismatch is refused before an array exists.
    if (GetScriptingClassArrayElementSize(elementClass) != elementSize)
    {
        LogFormatted(kLogModeError, 0, 0, "%s.%s is not the %d-byte record the game centre fills", kGameCenterNamespace, className, elementSize);
        return nullptr;
    }
    return CreateScriptingArray(elementClass, elementSize, count);
}
