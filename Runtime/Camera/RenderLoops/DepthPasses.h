#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"

class SharedRendererScene;
struct ShaderPassContext;

// Passes that draw a camera's render nodes without lighting: the depth pass with each opaque
// object's "SHADOWCASTER" pass, and the replacement pass with the sub-shader a tag chooses.
// Each works over every prepared node of the scene or over an object list.
void RenderDepthPass(SharedRendererScene& scene, const ShaderReplaceData& replace, bool noBatching, ShaderPassContext& context);
void RenderDepthPassForObjects(const dynamic_array<ObjectListEntry>& objects, SharedRendererScene& scene, const ShaderReplaceData& replace,
    bool noBatching, ShaderPassContext& context);
void RenderReplacementPass(SharedRendererScene& scene, Shader* shader, int32_t tag, ShaderPassContext& context);
void RenderReplacementPassForObjects(const dynamic_array<ObjectListEntry>& objects, SharedRendererScene& scene, const ShaderReplaceData& replace,
    ShaderPassContext& context);
