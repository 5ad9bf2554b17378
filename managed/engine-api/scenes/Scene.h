#pragma once
// A loaded scene as scripts see it, and how a scene load treats the scenes already loaded.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine::SceneManagement
{
// 1 adds the scene to those loaded; any other value replaces them.
enum LoadSceneMode : int32_t
{
    LoadSceneMode_Single = 0,
    LoadSceneMode_Additive = 1,
};

struct Scene
{
    int32_t m_Handle;  // the engine's scene record id; 0 for no scene

    int32_t get_handle() const { return m_Handle; }
    int32_t GetHashCode() const { return m_Handle; }
    // True exactly for a boxed Scene with the same handle.
    bool Equals(OrvaneObject* other) const;
};
static_assert(sizeof(Scene) == 4);
}
