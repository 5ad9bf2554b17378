/*
 * Implements construction, null instances and handle checks for the animation playables, then
 * describes each of them to the managed runtime. Clip, layer mixer and mixer share one template
 * whose constructor checks the handle's type and stores it. The controller playable instead routes
 * its constructor through SetHandle, which also refuses to replace a valid handle. Null instances
 * are filled by static constructors, so get_Null initializes the class before it copies one out.
 */
#include "managed/engine-api/animation/AnimationPlayables.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/animation/Animator.h"

namespace VorelEngine::Animations
{
namespace
{
// Raises InvalidCastException when a valid handle belongs to another playable type. An invalid
// handle, the null one included, passes unchecked, which is what lets the null instances be built.
// Callers run this before they store the handle, so a refused one leaves the playable as it was.
template<class Self>
void CheckPlayableType(PlayableHandle& handle)
{
    if (handle.IsValid() && !handle.IsPlayableOfType<Self>())
    {
        const std::string message = std::string("Incompatible handle: Trying to assign a playable data of a different type to ") +
            OrvaneClassOf<Self>()->name + ".";
        System::RaiseNew<System::InvalidCastException>(message.c_str());
    }
}
}

// Each playable type gets its own copy of this static, because Self is the template argument.
template<class Self>
Self ConstructiblePlayableValue<Self>::m_NullPlayable;

template<class Self>
void ConstructiblePlayableValue<Self>::cctor()
{
    m_NullPlayable.ctor(PlayableHandle::get_Null());
}

template<class Self>
Self ConstructiblePlayableValue<Self>::get_Null()
{
    // Only cctor puts the null handle into the static, so the class must be initialized before the
    // copy is made.
    OrvaneEnsureClassInitialized(OrvaneClassOf<Self>());
    return m_NullPlayable;
}

template<class Self>
void ConstructiblePlayableValue<Self>::ctor(PlayableHandle handle)
{
    CheckPlayableType<Self>(handle);
    this->m_Handle = handle;
}

// The template's bodies are in this source file, so other files can link only against the
// instantiations listed here. A further type derived from ConstructiblePlayableValue needs its own
// line.
template struct ConstructiblePlayableValue<AnimationClipPlayable>;
template struct ConstructiblePlayableValue<AnimationLayerMixerPlayable>;
template struct ConstructiblePlayableValue<AnimationMixerPlayable>;

AnimatorControllerPlayable AnimatorControllerPlayable::m_NullPlayable;

void AnimatorControllerPlayable::cctor()
{
    // SetHandle tests the handle already held, so the field gets a known null handle first.
    m_NullPlayable.m_Handle = PlayableHandle::get_Null();
    m_NullPlayable.SetHandle(PlayableHandle::get_Null());
}

AnimatorControllerPlayable AnimatorControllerPlayable::get_Null()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<AnimatorControllerPlayable>());
    return m_NullPlayable;
}

void AnimatorControllerPlayable::ctor(PlayableHandle handle)
{
    // The storage may hold anything before construction; a leftover that looked valid would make
    // SetHandle raise.
    m_Handle = PlayableHandle::get_Null();
    SetHandle(handle);
}

void AnimatorControllerPlayable::SetHandle(PlayableHandle handle)
{
    // This test comes before the type check and ignores the new handle. A playable that holds a
    // valid handle therefore raises InvalidOperationException even for the same handle, the null
    // handle or one of another type.
    if (m_Handle.IsValid())
        System::RaiseNew<System::InvalidOperationException>("Cannot call IPlayable.SetHandle on an instance that already contains a valid handle.");
    CheckPlayableType<AnimatorControllerPlayable>(handle);
    m_Handle = handle;
}
}

namespace
{
using namespace VorelEngine::Animations;

// The members live in shared bases; the runtime wants them on the value type itself.
template<class Value>
bool EqualsValue(Value* self, Value other)
{
    return self->Equals(other);
}

template<class Value>
PlayableHandle GetHandleOf(Value* self)
{
    return self->GetHandle();
}

template<class Value>
void ConstructValue(Value* self, PlayableHandle handle)
{
    self->ctor(handle);
}

// Field, get-handle and equality of every animation playable.
template<class Value>
void DescribePlayable(OrvaneClassBuilderOf<Value>& builder)
{
    ORVANE_FIELD_OF(Value, m_Handle, kOrvaneFieldPrivate);
    ORVANE_METHOD("GetHandle", &GetHandleOf<Value>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &EqualsValue<Value>, kOrvaneInstance, kOrvaneNotVirtual);
}

// And the construction and null instance of the four that keep them.
template<class Value>
void DescribeConstructible(OrvaneClassBuilderOf<Value>& builder)
{
    DescribePlayable(builder);
    // The runtime is given the address of the C++ static, the same object that cctor fills and
    // get_Null copies.
    builder.StaticField("m_NullPlayable", &Value::m_NullPlayable, OrvaneTypeOf<Value>(), kOrvaneFieldPrivate | kOrvaneFieldStatic);
    ORVANE_STATIC_CONSTRUCTOR(&Value::cctor);
    ORVANE_METHOD(".ctor", &ConstructValue<Value>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Null", &Value::get_Null, kOrvaneStatic, kOrvaneNotVirtual);
}
}

ORVANE_CLASS(AnimationClipPlayable, "VorelEngine.Animations", "AnimationClipPlayable", kAnimationModule, System::ValueType)
{
    DescribeConstructible(builder);
}

ORVANE_CLASS(AnimationLayerMixerPlayable, "VorelEngine.Animations", "AnimationLayerMixerPlayable", kAnimationModule, System::ValueType)
{
    DescribeConstructible(builder);
}

ORVANE_CLASS(AnimationMixerPlayable, "VorelEngine.Animations", "AnimationMixerPlayable", kAnimationModule, System::ValueType)
{
    DescribeConstructible(builder);
}

ORVANE_CLASS(AnimationMotionXToDeltaPlayable, "VorelEngine.Animations", "AnimationMotionXToDeltaPlayable", kAnimationModule, System::ValueType)
{
    // This type has no constructor or null instance in C++, so only the shared part can be
    // described; DescribeConstructible would not compile for it.
    DescribePlayable(builder);
}

ORVANE_CLASS(AnimationOffsetPlayable, "VorelEngine.Animations", "AnimationOffsetPlayable", kAnimationModule, System::ValueType)
{
    DescribePlayable(builder);
}

ORVANE_CLASS(AnimatorControllerPlayable, "VorelEngine.Animations", "AnimatorControllerPlayable", kAnimationModule, System::ValueType)
{
    DescribeConstructible(builder);
    // Among the playables described here, only this one lets managed code set the handle after
    // construction.
    ORVANE_METHOD("SetHandle", &AnimatorControllerPlayable::SetHandle, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(AnimationPlayableOutput, "VorelEngine.Animations", "AnimationPlayableOutput", kAnimationModule, System::ValueType)
{
    // An output holds a PlayableOutputHandle and has neither GetHandle nor Equals, so
    // DescribePlayable does not fit it.
    ORVANE_FIELD(m_Handle, kOrvaneFieldPrivate);
}

using VorelEngine::Experimental::Animations::AnimationScriptPlayable;

ORVANE_CLASS(AnimationScriptPlayable, "VorelEngine.Experimental.Animations", "AnimationScriptPlayable", kAnimationModule, System::ValueType)
{
    DescribePlayable(builder);
}

ORVANE_CLASS(VorelEngine::Experimental::Animations::AnimationStream, "VorelEngine.Experimental.Animations", "AnimationStream", kAnimationModule,
    System::ValueType) {}

ORVANE_CLASS(VorelEngine::Experimental::Animations::AnimationHumanStream, "VorelEngine.Experimental.Animations", "AnimationHumanStream",
    kAnimationModule, System::ValueType) {}
