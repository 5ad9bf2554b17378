#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"

struct CullResults;

// Draws an object list of one camera render pass by pass: the base pass, one additive pass per
// extra pixel light, vertex-lit and unlit passes, through render jobs that feed the batcher.
// The opaque pass clears the camera's target first when asked; the leftover flag marks objects
// a deferred loop did not draw; restore flags re-bind the camera's target afterwards.
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<ObjectListEntry>& objects, CullResults& cullResults, bool opaque,
    bool deferredLeftover, bool clearFirst, uint32_t restoreFlags);
