/*
 * Keeps the render context alive while a job may still read it. The constructor takes one
 * reference and Finish gives it back once, early or from the destructor, because it nulls the
 * pointer afterwards.
 */
#include "Runtime/Camera/RenderLoops/RenderLoopScratch.h"

#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"

RenderLoopScratch::RenderLoopScratch(MemLabelId label, RenderLoopContext& renderContext)
    : GfxDeviceAsyncCommand::ArgScratch(label)
    , context(&renderContext)
{
    renderContext.Retain();
}

RenderLoopScratch::~RenderLoopScratch()
{
    Finish();
}

void RenderLoopScratch::Finish()
{
    if (context == nullptr)
        return;
    context->Release();
    context = nullptr;
}

GfxDevice& RenderLoopScratch::JobDevice() const
{
    return device != nullptr ? *device : GetGfxDevice();
}
