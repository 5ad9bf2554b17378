#pragma once

#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class GfxDevice;
class RenderLoopContext;

// What every render job of a loop owns: its own pass context and one reference on the camera
// render's context, which a threaded device may still read after the loop returned. Finish
// drops the reference.
class RenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    RenderLoopScratch(MemLabelId label, RenderLoopContext& context);
    ~RenderLoopScratch() override;
    void Finish() override;
    // The device the job runs on: the one set for it, else the current one.
    GfxDevice& JobDevice() const;

    ShaderPassContext passContext;
    RenderLoopContext* context;   // one reference until Finish
};
