#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Scripting/Marshalling/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// How game-centre results reach the managed GameCenterPlatform: record-filling calls are made at
// once on whatever thread the platform completes on, and the completions managed code waits for
// are queued and delivered on the main thread by the player loop, one per frame.

// Calls the static method of GameCenterPlatform found by name with the arguments, attaching the
// calling thread to the managed domain first when it is a foreign thread. A managed exception is
// logged and goes no further.
void InvokeGameCenterCallback(const char* methodName, const ScriptingArguments& arguments);

// Queues the call for a later frame. With a callback handle, its object is passed before the
// arguments and the queue takes over the handle (released after delivery). The method name must
// be a static string. Safe from any thread.
void QueueGameCenterCallback(const char* methodName, ScriptingGCHandle callback, const ScriptingArguments& arguments);

// The step "PostLateUpdate/ExecuteGameCenterCallbacks": delivers the oldest queued call, if any.
void ExecuteGameCenterCallbacks();

// The domain that foreign completion threads attach to; recorded once by the first user.
void RecordGameCenterDomain();
ScriptingDomainPtr GetGameCenterDomain();

// A strong handle on a request's callback object (or any object a request keeps), shared by the
// copies of its completion and released with the last of them, unless the queue took it over
// with the queued call that answers the request.
std::shared_ptr<ScriptingGCHandle> HoldGameCenterCallback(ScriptingObjectPtr callback);
// Queues the call with the held callback object in front and leaves the holder empty.
void QueueHeldGameCenterCallback(const char* methodName, const std::shared_ptr<ScriptingGCHandle>& callback, const ScriptingArguments& arguments);

// The platform's "none" is an empty text here; it reaches managed code as null.
ScriptingStringPtr GameCenterTextOrNull(const std::string& text);
// The texts of a managed string array (null gives none).
std::vector<std::string> GameCenterStringArray(ScriptingArrayPtr strings);

// A managed array of count records of the game-centre module's value type className, whose
// elements must be elementSize bytes; null, with an error, when the class is missing or laid out
// otherwise, so that no record is written past its element.
ScriptingArrayPtr CreateGameCenterRecordArray(const char* className, int32_t elementSize, int32_t count);
