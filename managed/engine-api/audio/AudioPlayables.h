#pragma once
// The audio playables and the output that plays a graph's sound: each the handle of its engine
// node. The audio module's class table looks them up.
#include "managed/engine-api/playables/PlayableHandle.h"

namespace VorelEngine::Audio
{
struct AudioClipPlayable
{
    Playables::PlayableHandle m_Handle;
};
struct AudioMixerPlayable
{
    Playables::PlayableHandle m_Handle;
};
struct AudioPlayableOutput
{
    Playables::PlayableOutputHandle m_Handle;
};
}
