#include "Runtime/Camera/RenderLoops/DepthPasses.h"

void RenderDepthPass(SharedRendererScene&, const ShaderReplaceData&, bool, ShaderPassContext&)
{
}

void RenderDepthPassForObjects(const dynamic_array<ObjectListEntry>&, SharedRendererScene&, const ShaderReplaceData&, bool, ShaderPassContext&)
{
}

void RenderReplacementPass(SharedRendererScene&, Shader*, int32_t, ShaderPassContext&)
{
}

void RenderReplacementPassForObjects(const dynamic_array<ObjectListEntry>&, SharedRendererScene&, const ShaderReplaceData&, ShaderPassContext&)
{
}
