/*
 * Connects the managed MonoBehaviour to the engine for delayed calls, coroutines and a few
 * properties. The first group of methods only forwards, each through its own function pointer and
 * managed signature. The second group checks arguments and then calls the first: InvokeRepeating
 * tests the rate, and the methods that start or stop coroutines by enumerator or handle share
 * CheckRoutineCall. Failed checks raise managed exceptions before the engine call that does the
 * work is made.
 */
#include "managed/engine-api/EngineObjects.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
using System::Collections::IEnumerator;
using VorelEngine::Coroutine;
using VorelEngine::MonoBehaviour;

// Each pointer belongs to one signature string further down, and its type must follow that string
// by hand. The static managed methods also take the behaviour as first parameter, so they look the
// same here as the instance ones.
bool (*s_IsInvokingAll)(MonoBehaviour*) = nullptr;
void (*s_CancelInvokeAll)(MonoBehaviour*) = nullptr;
void (*s_InvokeDelayed)(MonoBehaviour*, OrvaneString*, float, float) = nullptr;
void (*s_CancelInvoke)(MonoBehaviour*, OrvaneString*) = nullptr;
bool (*s_IsInvoking)(MonoBehaviour*, OrvaneString*) = nullptr;
bool (*s_IsObjectMonoBehaviour)(VorelEngine::Object*) = nullptr;
Coroutine* (*s_StartCoroutineManaged)(MonoBehaviour*, OrvaneString*, OrvaneObject*) = nullptr;
Coroutine* (*s_StartCoroutineManaged2)(MonoBehaviour*, IEnumerator*) = nullptr;
void (*s_StopCoroutineFromEnumerator)(MonoBehaviour*, IEnumerator*) = nullptr;
void (*s_StopCoroutineManaged)(MonoBehaviour*, Coroutine*) = nullptr;
void (*s_StopCoroutine)(MonoBehaviour*, OrvaneString*) = nullptr;
void (*s_StopAllCoroutines)(MonoBehaviour*) = nullptr;
bool (*s_GetUseGUILayout)(MonoBehaviour*) = nullptr;
void (*s_SetUseGUILayout)(MonoBehaviour*, int32_t) = nullptr;
OrvaneString* (*s_GetScriptClassName)(MonoBehaviour*) = nullptr;

// A rate equal to this limit is refused too, in keeping with the "larger than" of the message.
constexpr float kMinimumRepeatRate = 0.00001f;
constexpr const char* kRepeatRateTooSmall = "Invoke repeat rate has to be larger than 0.00001F)";
constexpr const char* kCoroutineNameMissing = "methodName is null or empty";
constexpr const char* kRoutineMissing = "routine is null";
constexpr const char* kNotAScript = "Coroutines can only be stopped or started on a MonoBehaviour";
}

namespace VorelEngine
{
bool MonoBehaviour::Internal_IsInvokingAll(MonoBehaviour* self)
{
    return OrvaneInternalCall(s_IsInvokingAll, "VorelEngine.MonoBehaviour::Internal_IsInvokingAll(VorelEngine.MonoBehaviour)")(self);
}

void MonoBehaviour::Internal_CancelInvokeAll(MonoBehaviour* self)
{
    OrvaneInternalCall(s_CancelInvokeAll, "VorelEngine.MonoBehaviour::Internal_CancelInvokeAll(VorelEngine.MonoBehaviour)")(self);
}

// Passes the times on untested; the limit on the rate is applied in InvokeRepeating, so a direct
// caller goes round it.
void MonoBehaviour::InvokeDelayed(MonoBehaviour* self, OrvaneString* methodName, float time, float repeatRate)
{
    OrvaneInternalCall(s_InvokeDelayed, "VorelEngine.MonoBehaviour::InvokeDelayed(VorelEngine.MonoBehaviour,System.String,System.Single,System.Single)")(
        self, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke(MonoBehaviour* self, OrvaneString* methodName)
{
    OrvaneInternalCall(s_CancelInvoke, "VorelEngine.MonoBehaviour::CancelInvoke(VorelEngine.MonoBehaviour,System.String)")(self, methodName);
}

bool MonoBehaviour::IsInvoking(MonoBehaviour* self, OrvaneString* methodName)
{
    return OrvaneInternalCall(s_IsInvoking, "VorelEngine.MonoBehaviour::IsInvoking(VorelEngine.MonoBehaviour,System.String)")(self, methodName);
}

bool MonoBehaviour::IsObjectMonoBehaviour(Object* object)
{
    return OrvaneInternalCall(s_IsObjectMonoBehaviour, "VorelEngine.MonoBehaviour::IsObjectMonoBehaviour(VorelEngine.Object)")(object);
}

// Does no checks of its own. StartCoroutine tests the name and the object before it comes here.
Coroutine* MonoBehaviour::StartCoroutineManaged(OrvaneString* methodName, OrvaneObject* value)
{
    return OrvaneInternalCall(s_StartCoroutineManaged, "VorelEngine.MonoBehaviour::StartCoroutineManaged(System.String,System.Object)")(
        this, methodName, value);
}

// The enumerator counterpart of StartCoroutineManaged, with the checks left to the StartCoroutine
// overload that takes a routine.
Coroutine* MonoBehaviour::StartCoroutineManaged2(IEnumerator* enumerator)
{
    return OrvaneInternalCall(s_StartCoroutineManaged2, "VorelEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)")(
        this, enumerator);
}

void MonoBehaviour::StopCoroutineFromEnumeratorManaged(IEnumerator* routine)
{
    OrvaneInternalCall(s_StopCoroutineFromEnumerator,
        "VorelEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)")(this, routine);
}

void MonoBehaviour::StopCoroutineManaged(Coroutine* routine)
{
    OrvaneInternalCall(s_StopCoroutineManaged, "VorelEngine.MonoBehaviour::StopCoroutineManaged(VorelEngine.Coroutine)")(this, routine);
}

// Unlike the two overloads that take a routine, this one passes its argument straight to the
// engine, so a null or empty name raises nothing here.
void MonoBehaviour::StopCoroutine(OrvaneString* methodName)
{
    OrvaneInternalCall(s_StopCoroutine, "VorelEngine.MonoBehaviour::StopCoroutine(System.String)")(this, methodName);
}

void MonoBehaviour::StopAllCoroutines() { OrvaneInternalCall(s_StopAllCoroutines, "VorelEngine.MonoBehaviour::StopAllCoroutines()")(this); }

bool MonoBehaviour::get_useGUILayout() { return OrvaneInternalCall(s_GetUseGUILayout, "VorelEngine.MonoBehaviour::get_useGUILayout()")(this); }

void MonoBehaviour::set_useGUILayout(bool value)
{
    OrvaneInternalCall(s_SetUseGUILayout, "VorelEngine.MonoBehaviour::set_useGUILayout(System.Boolean)")(this, value ? 1 : 0);
}

OrvaneString* MonoBehaviour::GetScriptClassName()
{
    return OrvaneInternalCall(s_GetScriptClassName, "VorelEngine.MonoBehaviour::GetScriptClassName()")(this);
}

void MonoBehaviour::LogMessage(OrvaneObject* message) { Debug::Log(message); }

// Zero is let through on purpose by the second condition, while other rates up to the limit are
// refused, negative ones included: 0 and 0.5 pass, 0.00001 and -1 raise. NaN passes as well,
// because comparing it with <= is false.
void MonoBehaviour::InvokeRepeating(OrvaneString* methodName, float time, float repeatRate)
{
    if (repeatRate <= kMinimumRepeatRate && repeatRate != 0.0f)
        VorelException::Raise(kRepeatRateTooSmall);
    InvokeDelayed(this, methodName, time, repeatRate);
}

Coroutine* MonoBehaviour::StartCoroutine(OrvaneString* methodName, OrvaneObject* value)
{
    // Null is tested before the length is read. An empty name raises the same exception type as a
    // null one.
    if (methodName == nullptr || methodName->length == 0)
        System::RaiseNew<System::NullReferenceException>(kCoroutineNameMissing);
    if (!IsObjectMonoBehaviour(this))
        System::RaiseNew<System::ArgumentException>(kNotAScript);
    return StartCoroutineManaged(methodName, value);
}

// The common guard for routines. It takes the base object type so that enumerators and Coroutine
// handles can both be passed. A null routine is reported first, as a null reference; an object
// that the engine does not accept as a MonoBehaviour gives an argument exception.
void MonoBehaviour::CheckRoutineCall(OrvaneObject* routine)
{
    if (routine == nullptr)
        System::RaiseNew<System::NullReferenceException>(kRoutineMissing);
    if (!IsObjectMonoBehaviour(this))
        System::RaiseNew<System::ArgumentException>(kNotAScript);
}

// The guard raises on failure, so the engine call below is reached only with a routine that is not
// null.
Coroutine* MonoBehaviour::StartCoroutine(IEnumerator* routine)
{
    CheckRoutineCall(routine);
    return StartCoroutineManaged2(routine);
}

void MonoBehaviour::StopCoroutine(IEnumerator* routine)
{
    CheckRoutineCall(routine);
    StopCoroutineFromEnumeratorManaged(routine);
}

// Stops by the handle that starting returned, where the overload above goes by the enumerator
// itself.
void MonoBehaviour::StopCoroutine(Coroutine* routine)
{
    CheckRoutineCall(routine);
    StopCoroutineManaged(routine);
}
}

// Registers the class and its base without any methods, so none of the members above can be found
// by name through this entry.
ORVANE_CLASS(VorelEngine::MonoBehaviour, "VorelEngine", "MonoBehaviour", kCoreModule, VorelEngine::Behaviour) {}
