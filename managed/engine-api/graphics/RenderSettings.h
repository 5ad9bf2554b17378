#pragma once
// The scene's lighting environment as scripts read it.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Material;

struct RenderSettings : OrvaneObject
{
    // Null when the scene has none.
    static Material* get_skybox();
};
}
