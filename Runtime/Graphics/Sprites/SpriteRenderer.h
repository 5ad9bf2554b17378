#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

class RenderNodeJobRow;
class RenderNodeQueue;
class RendererScene;
class SpriteRenderData;
struct DrawBuffersRange;
struct MeshBuffers;
struct MeshRenderingData;
struct RenderNode;
struct RenderNodeBatch;
struct RendererJobData;
struct TransformAccess;

enum SpriteMaskVisibility : int32_t
{
    kSpriteMaskNone = 0,
    kSpriteMaskVisibleInside = 1,
    kSpriteMaskVisibleOutside = 2,
};

enum SpriteSortAnchor : int32_t
{
    kSpriteSortCenter = 0,
    kSpriteSortPivot = 1,
};

enum SpriteTileMode : int32_t
{
    kSpriteTileContinuous = 0,
    kSpriteTileAdaptive = 1,
};

// What "OnSpriteTilingPropertyChange" tells the other components of the game object.
struct SpriteTilingChangeData
{
    Vector4f border;        // the sprite's border in local units
    Vector2f pivot;         // normalised
    Vector2f spriteSize;    // local units
    Vector2f rendererSize;  // m_Size
    int32_t drawMode;
    bool adaptive;
    float threshold;
};

// Draws one sprite: its own mesh (simple), or a nine-slice or tiled mesh built for m_Size into
// render data the renderer owns, written by a job behind the tiling fence. Keeps its local
// bounds and per-renderer shader properties in step with the sprite, and is told by the sprite
// when it changes or goes away.
class SpriteRenderer : public Renderer, public SpriteUser
{
    DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
public:
    explicit SpriteRenderer(MemLabelId label);
    ~SpriteRenderer() override;

    // Stored after the Renderer part: sprite, colour, flips, draw mode, size, threshold, tile
    // mode, whether a sprite was assigned, mask interaction and sort point.
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetDefaults() override;
    // -1 with more than one material (warned) or nothing usable to draw.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override;

    // SpriteUser
    void DropSprite() override;
    void SpriteContentChanged() override;
    // Resolves m_Sprite and moves this user to the sprite it names when it changed.
    void RelinkSprite(bool updateBounds);

    // Null when no sprite is set or it no longer exists.
    Sprite* GetSprite() const;
    // The sprite this renderer is linked to (drawn from), or null.
    Sprite* GetCachedSprite() const { return GetLinkedSprite(); }

    // Rebuilds the sliced or tiled mesh, the bounds and tells the game object; keepWorldSize
    // rescales the transform so that the drawing keeps its size in the world.
    void RebuildDrawData(bool keepWorldSize);
    AABB ComputeLocalBounds(int32_t drawMode) const;
    void UpdateMaterialProperties();
    void PreserveWorldSize();
    void SendTilingChange();
    // An animated sprite reference: seeds the size from a first sprite, then changes the sprite.
    void SetAnimatedSprite(InstanceID id);
    // The render data drawn: the owned sliced or tiled mesh once complete, else the sprite's.
    SpriteRenderData* GetDrawRenderData();
    // Whether the data to draw is ready; the main-thread form makes it ready (false: skip).
    bool PrepareDrawData(bool mainThread);
    SpriteRenderData& GetOwnedRenderData() { return *m_OwnedRenderData; }
    JobFence& GetTilingFence() { return m_TilingFence; }

    // Node preparation, drawing and the transform update of sprite renderers.
    static void PrepareRenderNodes(RenderNodeJobRow& row);
    static void PrepareRenderNodesThreaded(RenderNodeJobRow& row);
    static bool DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, int32_t subMesh);
    static void DrawNodesBatched(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);
    // Per node of an instanced draw: the sprite mesh's streams, index buffer, declaration and
    // draw range; false without uploaded data or vertices. The device's instanced writer takes
    // colour and flips from the node data.
    static bool FillSpriteInstanceDraw(const MeshRenderingData& data, int32_t channels, int32_t subMesh, MeshBuffers& buffers, DrawBuffersRange& range);
    // What an instanced draw reads of a sprite node: the flips as 1 - 2 x flip for x and y, then
    // the colour. A node without sprite data gives no flip and white.
    static void GetInstanceFlipAndColor(const RenderNode& node, float outValues[6]);
    static void ReleaseNodeData(const RenderNodeQueue& queue, uint32_t nodeIndex);
    static void UpdateTransformJob(RendererJobData* data, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t* changeMasks, uint32_t count);

    static void InitializeClass();
    static void CleanupClass();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color { 1.0f, 1.0f, 1.0f, 1.0f };
    bool m_FlipX = false;
    bool m_FlipY = false;
    int32_t m_MaskInteraction = kSpriteMaskNone;
    int32_t m_SpriteSortPoint = kSpriteSortCenter;
    Vector2f m_Size { 1.0f, 1.0f };
    int32_t m_DrawMode = 0;
    float m_AdaptiveModeThreshold = 0.5f;
    int32_t m_SpriteTileMode = kSpriteTileContinuous;
    int32_t m_AppliedDrawMode = 0;
    bool m_WasSpriteAssigned = false;

private:
    static void NodesFromRow(RenderNodeJobRow& row, bool mainThread);
    // A fresh empty owned render data in place of one holding a mesh.
    void ReplaceOwnedRenderData();

    JobFence m_TilingFence;
    SpriteRenderData* m_OwnedRenderData = nullptr;
};

// The size of a sprite in local units; zero for an unusable pixels-per-unit.
Vector2f GetSpriteSizeInUnits(const Sprite& sprite);
void RegisterSpriteRendererType();
// "VorelEngine.SpriteRenderer::set_color_Injected(VorelEngine.Color&)".
void RegisterSpriteRendererBindings();
