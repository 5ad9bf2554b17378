#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"

RenderLoop::~RenderLoop()
{
    ReleaseContext();
}

void RenderLoop::PerformRendering(int32_t, CullResults&, ShadowMapCache*, uint8_t)
{
}

void RenderLoop::RenderImageEffects(bool)
{
}

void RenderLoop::ReleaseContext()
{
    RenderLoopContext* context = m_Context;
    m_Context = nullptr;
    if (context != nullptr)
        context->Release();
}

void RenderLoop::SetCameraMatrices(Camera&, bool)
{
}
