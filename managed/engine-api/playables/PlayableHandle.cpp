/*
 * Implements the handle operations that need the engine or the managed type system, and registers
 * the handle types. Validity and type queries go to engine functions looked up by name, while
 * equality and hashing work on the handle's own pointer and version. The playable and output
 * handles share one description; the graph handle registers its fields only.
 */
#include "managed/engine-api/playables/PlayableHandle.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"

namespace
{
using VorelEngine::Playables::PlayableGraph;
using VorelEngine::Playables::PlayableHandle;
using VorelEngine::Playables::PlayableOutputHandle;

bool (*s_IsValid)(PlayableHandle*) = nullptr;
System::Type* (*s_GetPlayableType)(PlayableHandle*) = nullptr;

// Equals is overloaded and inherited from the shared base, so its address alone would be
// ambiguous. This gives the registration one plain function that takes the handle type itself.
template<class Handle>
bool EqualsHandle(Handle* self, Handle other)
{
    return self->Equals(other);
}

// The members every handle type shares.
template<class Handle>
void DescribeHandle(OrvaneClassBuilderOf<Handle>& builder)
{
    ORVANE_FIELD_OF(Handle, m_Handle, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Handle, m_Version, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Null", &Handle::get_Null, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &Handle::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &Handle::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareHandles", &Handle::CompareHandles, kOrvaneStatic, kOrvaneNotVirtual);
    // Two entries share this name: the typed one is not virtual, and the boxed one below fills the
    // object's Equals slot. Equality and hash slots are replaced together, so equal boxed handles
    // also hash alike.
    ORVANE_METHOD("Equals", &EqualsHandle<Handle>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &VorelEngine::BoxedEquals<Handle>, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("GetHashCode", &VorelEngine::BoxedGetHashCode<Handle>, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
}
}

namespace VorelEngine::Playables
{
template<class Self>
bool VersionedHandleValue<Self>::Equals(OrvaneObject* other) const
{
    // The downcast holds because each handle type derives from this template with itself as Self.
    return VorelEngine::EqualsBoxed(static_cast<const Self&>(*this), other);
}
// The object overload's body is visible only in this file, so other files link against these
// instantiations. PlayableGraph has none, so calling that overload on a graph elsewhere would need
// one added.
template struct VersionedHandleValue<PlayableHandle>;
template struct VersionedHandleValue<PlayableOutputHandle>;

bool PlayableHandle::IsValid()
{
    // Passes the address of the handle itself, not of a copy.
    return OrvaneInternalCall(s_IsValid, "VorelEngine.Playables.PlayableHandle::IsValid_Injected(VorelEngine.Playables.PlayableHandle&)")(this);
}

System::Type* PlayableHandle::GetPlayableType()
{
    return OrvaneInternalCall(s_GetPlayableType,
        "VorelEngine.Playables.PlayableHandle::GetPlayableType_Injected(VorelEngine.Playables.PlayableHandle&)")(this);
}
}

ORVANE_CLASS(PlayableHandle, "VorelEngine.Playables", "PlayableHandle", kCoreModule, System::ValueType)
{
    DescribeHandle(builder);
    ORVANE_METHOD("IsValid", &PlayableHandle::IsValid, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPlayableType", &PlayableHandle::GetPlayableType, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(PlayableOutputHandle, "VorelEngine.Playables", "PlayableOutputHandle", kCoreModule, System::ValueType)
{
    DescribeHandle(builder);
}

ORVANE_CLASS(PlayableGraph, "VorelEngine.Playables", "PlayableGraph", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Version, kOrvaneFieldPrivate);
}
