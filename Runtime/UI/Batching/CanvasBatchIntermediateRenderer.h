#pragma once

#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderPropertySheet;
struct CanvasBatch;
struct CanvasBatchSet;

namespace UI
{
class Canvas;
class CanvasBuffers;

// One draw call of a batch as a camera draws it: its range of the canvas buffers and its
// property sheet (a counted reference).
struct CanvasDrawRecord
{
    DrawBuffersRange range;
    ShaderPropertySheet* properties = nullptr;
};

// One batch of a screen-space-camera or world-space canvas, queued for one camera for one frame.
// Blocks come from the pool "CanvasBatchIntermediateRenderer"; the camera's list deletes it after
// the camera rendered. A canvas going away first drops the draw records of its renderers.
class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    // A renderer from the pool; null when the pool gives no block.
    static CanvasBatchIntermediateRenderer* Create();
    static void operator delete(void* block);

    ~CanvasBatchIntermediateRenderer() override;

    // Takes the batch's draw calls, the buffers and the channel mask of the canvas' batch set, for
    // the camera whose list it goes to.
    void Setup(Canvas& canvas, const CanvasBatchSet& batchSet, const CanvasBatch& batch, uint16_t subOrder, InstanceID cameraID);
    // Drops every sheet and the buffers; the renderer then draws nothing.
    void ReleaseDrawRecords();

    // -1 without draw records or without a material; the material's clip keyword follows the
    // batch while the node is filled.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override;

    bool UsesClipRect() const { return m_UsesClipRect; }
    uint16_t GetSubOrder() const { return m_SubOrder; }
    InstanceID GetCameraID() const { return m_CameraID; }
    const dynamic_array<CanvasDrawRecord>& GetDrawRecords() const { return m_DrawRecords; }

    static void StaticInitialize();
    static void StaticCleanup();

private:
    CanvasBatchIntermediateRenderer();

    Canvas* m_Canvas = nullptr;           // the canvas whose list holds this renderer; null once it went
    InstanceID m_CameraID = 0;            // the camera it is queued for
    CanvasBuffers* m_Buffers = nullptr;   // counted reference
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint16_t m_SubOrder = 0;
    bool m_UsesClipRect = false;
    dynamic_array<CanvasDrawRecord> m_DrawRecords;
};

// Whether any draw call of the batch clips: a non-zero "_UseClipRect" in its sheet.
bool BatchUsesClipRect(const CanvasBatchSet& batchSet, const CanvasBatch& batch);
// Draws one draw record with the current pass' channels: its sheet, a declaration of the buffer
// channels laid out for the pass, then its range.
void DrawCanvasRecord(GfxBuffer* vertexBuffer, uint32_t stride, GfxBuffer* indexBuffer, uint32_t channelMask, uint32_t passChannels,
    const CanvasDrawRecord& record);
}
