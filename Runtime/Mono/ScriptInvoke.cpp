/*
 * Turns timed script calls into entries of the delayed-call manager, identified by the behaviour's
 * instance id, one shared callback and a heap copy of the method name. Cancelling and querying
 * pass the same id and callback, plus a name matcher for one method or null for all of them.
 * Without a manager, scheduling and cancelling do nothing and queries answer false.
 */
#include "Runtime/Mono/ScriptInvoke.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
constexpr int32_t kScriptInvokeMode = kDelayedFixedStep | kDelayedDynamicStep;

// Compares text rather than addresses, because the stored name is a copy. A null on either side
// matches nothing.
bool NameMatches(void* userData, void* name)
{
    return userData != nullptr && name != nullptr && std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(name)) == 0;
}

void FreeName(void* name) { std::free(name); }
}

void ScheduleScriptInvoke(MonoBehaviour& behaviour, const char* name, float delay, float repeatRate)
{
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls == nullptr)
        return;
    // The caller's string need not outlive this call. The copy comes from strdup, so FreeName must
    // release it with free.
    char* copy = name != nullptr ? strdup(name) : nullptr;
    calls->CallDelayed(ScriptInvokeCallback, behaviour.GetInstanceID(), copy, FreeName, kScriptInvokeMode, delay, repeatRate);
}

int32_t ScriptInvokeCallback(Object* object, void* name)
{
    if (IsObjectMonoBehaviour(object))
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->GetInstance() != nullptr)
            behaviour->CallMethodByName(static_cast<const char*>(name));
    }
    // Returned whether or not a method ran.
    return 1;
}

void CancelScriptInvoke(MonoBehaviour& behaviour, const char* name)
{
    // The const_cast only fits the void* parameter; NameMatches does not write to the name.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), ScriptInvokeCallback, NameMatches, const_cast<char*>(name));
}

void CancelAllScriptInvokes(MonoBehaviour& behaviour)
{
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->CancelCallDelayed(behaviour.GetInstanceID(), ScriptInvokeCallback, nullptr, nullptr);
}

bool IsScriptInvokePending(const MonoBehaviour& behaviour, const char* name)
{
    const DelayedCallManager* calls = GetDelayedCallManager();
    return calls != nullptr && calls->HasDelayedCall(behaviour.GetInstanceID(), ScriptInvokeCallback, NameMatches, const_cast<char*>(name));
}

bool IsAnyScriptInvokePending(const MonoBehaviour& behaviour)
{
    const DelayedCallManager* calls = GetDelayedCallManager();
    return calls != nullptr && calls->HasDelayedCall(behaviour.GetInstanceID(), ScriptInvokeCallback, nullptr, nullptr);
}
