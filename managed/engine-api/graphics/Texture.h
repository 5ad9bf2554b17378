#pragma once
// Textures as scripts see them: handles of engine textures, passed to and from engine calls
// (OnRenderImage receives its source and destination as render textures).
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Texture : Object
{
};

struct RenderTexture : Texture
{
};
}
