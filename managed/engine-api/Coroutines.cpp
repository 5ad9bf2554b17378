#include "managed/engine-api/Coroutines.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
// Instance methods of any access, as the engine's by-name calls reach private script methods.
constexpr auto kInvokeMemberFlags = static_cast<System::Reflection::BindingFlags>(308);

void (*s_ReleaseCoroutine)(void*) = nullptr;
void (*s_InternalDestroy)(void*) = nullptr;
}

namespace VorelEngine
{
void Coroutine::ReleaseCoroutine(void* coroutine)
{
    OrvaneInternalCall(s_ReleaseCoroutine, "VorelEngine.Coroutine::ReleaseCoroutine(System.IntPtr)")(coroutine);
}

// A Coroutine made by managed code has no record, and the engine is never handed a null one.
void Coroutine::Finalize()
{
    if (m_NativeCoroutine != nullptr)
        ReleaseCoroutine(m_NativeCoroutine);
}

void AsyncOperation::InternalDestroy(void* operation)
{
    OrvaneInternalCall(s_InternalDestroy, "VorelEngine.AsyncOperation::InternalDestroy(System.IntPtr)")(operation);
}

void AsyncOperation::Finalize()
{
    InternalDestroy(m_NativeOperation);
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (m_CompletionCallback == nullptr)
        return;
    OrvaneDelegateInvoke<void>(m_CompletionCallback, this);
    m_CompletionCallback = nullptr;
}

void RealtimeDelay::ctor(float seconds) { m_TargetTime = Time::get_realtimeSinceStartup() + seconds; }
bool RealtimeDelay::get_isWaiting() { return Time::get_realtimeSinceStartup() < m_TargetTime; }

void SetupCoroutine::InvokeMoveNext(OrvaneObject* enumerator, void* resultAddress)
{
    if (resultAddress == nullptr)
        System::RaiseNew<System::ArgumentException>("The coroutine result address must not be zero.");
    if (enumerator == nullptr)
        OrvaneRaiseNullReference();
    const bool more = static_cast<System::Collections::IEnumerator*>(enumerator)->MoveNext();
    *static_cast<uint8_t*>(resultAddress) = more ? 1 : 0;
}

OrvaneObject* SetupCoroutine::InvokeMember(OrvaneObject* target, OrvaneString* name, OrvaneObject* argument)
{
    if (target == nullptr)
        OrvaneRaiseNullReference();
    System::Type* type = System::Type_GetTypeObject(orvane_class_get_type(orvane_object_get_class(target)));
    System::Reflection::MethodInfo* method = System::Reflection::Type_GetMethodFlags(type, name, kInvokeMemberFlags);
    if (method == nullptr)
        System::RaiseNew<System::MissingMethodException>("No method of that name to call on the target.");
    OrvaneArrayOf<OrvaneObject*>* arguments = nullptr;
    if (argument != nullptr)
    {
        arguments = OrvaneNewArrayOf<OrvaneObject*>(1);
        arguments->Elements()[0] = argument;
    }
    return method->Invoke(target, arguments);
}
}

ORVANE_CLASS(VorelEngine::YieldInstruction, "VorelEngine", "YieldInstruction", kCoreModule, System::Object) {}
ORVANE_CLASS(VorelEngine::WaitForSeconds, "VorelEngine", "WaitForSeconds", kCoreModule, VorelEngine::YieldInstruction)
{
    ORVANE_FIELD(m_WaitSeconds, kOrvaneFieldPrivate);
}
ORVANE_CLASS(VorelEngine::WaitForFixedUpdate, "VorelEngine", "WaitForFixedUpdate", kCoreModule, VorelEngine::YieldInstruction) {}
ORVANE_CLASS(VorelEngine::WaitForEndOfFrame, "VorelEngine", "WaitForEndOfFrame", kCoreModule, VorelEngine::YieldInstruction) {}
ORVANE_CLASS(VorelEngine::Coroutine, "VorelEngine", "Coroutine", kCoreModule, VorelEngine::YieldInstruction)
{
    ORVANE_FIELD(m_NativeCoroutine, kOrvaneFieldPrivate);
    ORVANE_METHOD("Finalize", &VorelEngine::Coroutine::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("ReleaseCoroutine", &VorelEngine::Coroutine::ReleaseCoroutine, kOrvaneStatic, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::AsyncOperation, "VorelEngine", "AsyncOperation", kCoreModule, VorelEngine::YieldInstruction)
{
    ORVANE_FIELD(m_NativeOperation, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_CompletionCallback, kOrvaneFieldPrivate);
    ORVANE_METHOD("InvokeCompletionEvent", &VorelEngine::AsyncOperation::InvokeCompletionEvent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &VorelEngine::AsyncOperation::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("InternalDestroy", &VorelEngine::AsyncOperation::InternalDestroy, kOrvaneStatic, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::ResourceRequest, "VorelEngine", "ResourceRequest", kCoreModule, VorelEngine::AsyncOperation) {}
ORVANE_CLASS(VorelEngine::ConditionalYieldInstruction, "VorelEngine", "ConditionalYieldInstruction", kCoreModule, System::Object)
{
    builder.Abstract();
    ORVANE_INTERFACE(System::Collections::IEnumerator);
    ORVANE_ABSTRACT_METHOD("get_isWaiting", bool(), VorelEngine::ConditionalYieldInstruction::kSlotGetIsWaiting);
    ORVANE_METHOD("MoveNext", &VorelEngine::ConditionalYieldInstruction::MoveNext, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Current", &VorelEngine::ConditionalYieldInstruction::get_Current, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Reset", &VorelEngine::ConditionalYieldInstruction::Reset, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::RealtimeDelay, "VorelEngine", "RealtimeDelay", kCoreModule, VorelEngine::ConditionalYieldInstruction)
{
    ORVANE_FIELD(m_TargetTime, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_isWaiting", &VorelEngine::RealtimeDelay::get_isWaiting, kOrvaneInstance,
        VorelEngine::ConditionalYieldInstruction::kSlotGetIsWaiting);
}
ORVANE_CLASS(VorelEngine::SetupCoroutine, "VorelEngine", "SetupCoroutine", kCoreModule, System::Object)
{
    ORVANE_METHOD("InvokeMember", &VorelEngine::SetupCoroutine::InvokeMember, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("InvokeMoveNext", &VorelEngine::SetupCoroutine::InvokeMoveNext, kOrvaneStatic, kOrvaneNotVirtual);
}
