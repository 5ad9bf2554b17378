#pragma once
// The animation playables: value types that each hold one playable handle and compare by it. A
// handle of another playable type is refused with InvalidCastException.
#include "managed/engine-api/playables/PlayableHandle.h"

namespace VorelEngine::Animations
{
using Playables::PlayableHandle;
using Playables::PlayableOutputHandle;

// Storage, get-handle and equality shared by every animation playable; Self is the value type.
template<class Self>
struct AnimationPlayableValue
{
    PlayableHandle m_Handle;

    PlayableHandle GetHandle() { return m_Handle; }
    bool Equals(Self other) { return PlayableHandle::CompareHandles(m_Handle, other.m_Handle); }
};

// The plain form of construction: a valid handle must be of this type; the null handle is taken.
template<class Self>
struct ConstructiblePlayableValue : AnimationPlayableValue<Self>
{
    static Self m_NullPlayable;  // the null handle, set by the static constructor
    static void cctor();
    static Self get_Null();
    void ctor(PlayableHandle handle);
};

struct AnimationClipPlayable : ConstructiblePlayableValue<AnimationClipPlayable>
{
};
struct AnimationLayerMixerPlayable : ConstructiblePlayableValue<AnimationLayerMixerPlayable>
{
};
struct AnimationMixerPlayable : ConstructiblePlayableValue<AnimationMixerPlayable>
{
};
struct AnimationMotionXToDeltaPlayable : AnimationPlayableValue<AnimationMotionXToDeltaPlayable>
{
};
struct AnimationOffsetPlayable : AnimationPlayableValue<AnimationOffsetPlayable>
{
};

// Its handle is set once: setting it over a valid one raises InvalidOperationException.
struct AnimatorControllerPlayable : AnimationPlayableValue<AnimatorControllerPlayable>
{
    static AnimatorControllerPlayable m_NullPlayable;  // the null handle, set by the static constructor
    static void cctor();
    static AnimatorControllerPlayable get_Null();
    void ctor(PlayableHandle handle);
    void SetHandle(PlayableHandle handle);
};

static_assert(sizeof(AnimationClipPlayable) == 16 && sizeof(AnimatorControllerPlayable) == 16, "one handle");

// The output through which a graph drives an animator.
struct AnimationPlayableOutput
{
    PlayableOutputHandle m_Handle;
};
}

namespace VorelEngine::Experimental::Animations
{
struct AnimationScriptPlayable : VorelEngine::Animations::AnimationPlayableValue<AnimationScriptPlayable>
{
};

// The streams a script playable's job reads and writes. The animation module's class table looks
// them up; nothing in this system hands one to managed code, so they carry no fields.
struct AnimationStream
{
};
struct AnimationHumanStream
{
};
}
