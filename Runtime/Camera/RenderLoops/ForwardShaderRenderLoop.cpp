#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

void DoForwardShaderRenderLoop(RenderLoopContext&, dynamic_array<ObjectListEntry>&, CullResults&, bool, bool, bool, uint32_t)
{
}
