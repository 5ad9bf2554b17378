#pragma once
// A playable and a playable output: each the handle of its engine node, with a shared null value.
#include "managed/engine-api/playables/PlayableHandle.h"

namespace VorelEngine::Playables
{
struct Playable
{
    PlayableHandle m_Handle;

    static Playable m_NullPlayable;  // the null handle, set by the static constructor
    static void cctor();
    static Playable get_Null();
    void ctor(PlayableHandle handle) { m_Handle = handle; }
    PlayableHandle GetHandle() { return m_Handle; }
    bool Equals(Playable other) { return PlayableHandle::CompareHandles(m_Handle, other.m_Handle); }
};
static_assert(sizeof(Playable) == 16, "written whole at the engine's result address");

struct PlayableOutput
{
    PlayableOutputHandle m_Handle;

    static PlayableOutput m_NullPlayableOutput;  // the null handle, set by the static constructor
    static void cctor();
    void ctor(PlayableOutputHandle handle) { m_Handle = handle; }
    PlayableOutputHandle GetHandle() { return m_Handle; }
    bool Equals(PlayableOutput other) { return PlayableOutputHandle::CompareHandles(m_Handle, other.m_Handle); }
};
static_assert(sizeof(PlayableOutput) == 16, "one handle");

// The output through which a script playable's graph is played.
struct ScriptPlayableOutput
{
    PlayableOutputHandle m_Handle;

    PlayableOutputHandle GetHandle() { return m_Handle; }
};
}

// Playables and an output of the rendering side: camera, material effect and texture mixing.
namespace VorelEngine::Experimental::Playables
{
struct CameraPlayable
{
    VorelEngine::Playables::PlayableHandle m_Handle;
};
struct MaterialEffectPlayable
{
    VorelEngine::Playables::PlayableHandle m_Handle;
};
struct TextureMixerPlayable
{
    VorelEngine::Playables::PlayableHandle m_Handle;
};
struct TexturePlayableOutput
{
    VorelEngine::Playables::PlayableOutputHandle m_Handle;
};
}
