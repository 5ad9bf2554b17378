#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

struct ColorRGBAf;
class Texture;

// Which eye a stereo pass renders.
enum StereoscopicEye
{
    kStereoscopicEyeLeft = 0,
    kStereoscopicEyeRight = 1,
};

// When a rendered frame is shown.
enum GfxPresentMode
{
    kPresentBeforeUpdate = 0,   // at the start of the next frame, before its updates
    kPresentAfterDraw = 1,      // right after drawing
};

enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil,
};

// The interface of a graphics back end. The base class answers every query with the behaviour
// of a device that is always ready and records nothing; back ends override what they support.
// Main thread only; a threaded device records these calls into its command stream.
class GfxDevice
{
public:
    GfxDevice() = default;
    virtual ~GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // False after the device was lost; `HandleInvalidState` tries to bring it back.
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }

    virtual void SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
    virtual bool GetSRGBWrite() { return m_SRGBWrite; }

    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    bool IsInsideFrame() const { return m_InsideFrame; }

    virtual void SetActiveDisplay(int32_t displayIndex) { (void)displayIndex; }
    virtual void SetStereoActiveEye(StereoscopicEye eye) { (void)eye; }

    // End of a rendered frame: job clean-up first, then, when the device says the frame
    // advances, its pending fences and its dynamic vertex buffer.
    virtual void CleanupEndOfFrameJobs() {}
    virtual bool ShouldAdvanceFrame() { return true; }
    virtual void CompletePendingJobFences() {}
    virtual void DynamicVBONewFrame(uint32_t frameNumber) { (void)frameNumber; }

    // Shows the rendered frame; -1 presents on every display.
    virtual void PresentFrame(int32_t displayIndex) { (void)displayIndex; }
    virtual void SetInvertProjectionMatrix(bool enable) { (void)enable; }
    virtual GfxPresentMode GetPresentMode() { return kPresentAfterDraw; }
    virtual void ResetFrameStats() {}

    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil);

    // Pixel-space drawing for overlays: the matrices are saved, replaced by a projection of
    // `width` by `height` pixels with the origin at the lower left, and restored.
    virtual void PushPixelMatrices(float width, float height) { (void)width; (void)height; }
    virtual void PopMatrices() {}

    // Immediate-mode drawing of quads: four vertices per quad between begin and end, each
    // vertex taking the colour and texture coordinate set before it.
    virtual void ImmediateBeginQuads() {}
    virtual void ImmediateColor(float r, float g, float b, float a) { (void)r; (void)g; (void)b; (void)a; }
    virtual void ImmediateTexCoord(float u, float v) { (void)u; (void)v; }
    virtual void ImmediateVertex(float x, float y, float z) { (void)x; (void)y; (void)z; }
    virtual void ImmediateEnd() {}

private:
    bool m_SRGBWrite = false;
    bool m_InsideFrame = false;
};

// The current device; only valid when `IsGfxDevice` answers true.
GfxDevice& GetGfxDevice();
// True once a graphics device exists.
bool IsGfxDevice();
// Makes `device` current (taking ownership; null destroys the current one) and invokes the
// device-created list of the global callbacks when a device was set.
void InitializeGfxDevice(GfxDevice* device);
// Destroys the current device, if any.
void DestroyGfxDevice();
// Waits until the device's worker has run every job handed to it; nothing to wait for here.
void WaitForPendingGfxJobs();
// Sets up the device's capabilities and invokes the capabilities list of the global callbacks.
void InitializeGfxCapabilities();
// Empty when this device can run the engine; otherwise the text shown to the user.
const char* CheckGPUSupport();
