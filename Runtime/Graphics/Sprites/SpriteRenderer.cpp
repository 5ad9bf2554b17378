/*
 * Keeps a sprite renderer in step with the sprite it shows: the link to it, the local bounds, the
 * shader properties and the mesh built for non-zero draw modes. AwakeFromLoad,
 * SpriteContentChanged and SetAnimatedSprite end in one sequence that refreshes the shader
 * properties, relinks the sprite and then runs RebuildDrawData, which works from the linked sprite
 * and not from m_Sprite. A job fills the owned mesh behind m_TilingFence, so RebuildDrawData and
 * ReplaceOwnedRenderData complete that fence before they rewrite or delete it. Owned render data
 * is also listed in a registry, entered on creation and left before deletion.
 */
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Sprites/SpriteUtility.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

TypeRecord SpriteRenderer::s_TypeRecord {};

namespace
{
// The owned render data of every live sprite renderer, each held once.
dynamic_array<SpriteRenderData*>& TiledRenderDataRegistry()
{
    static dynamic_array<SpriteRenderData*> s_Registry(kMemSprites);
    return s_Registry;
}

// A linear search keeps each pointer unique; a second insert is logged and dropped, so one
// Unregister call is enough to remove the entry.
void RegisterTiledRenderData(SpriteRenderData* data)
{
    dynamic_array<SpriteRenderData*>& registry = TiledRenderDataRegistry();
    if (std::find(registry.begin(), registry.end(), data) != registry.end())
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Attempt to insert 9Slice RenderData twice");
        return;
    }
    registry.push_back(data);
}

// Overwrites the entry with the last one and pops the tail, so removal moves a single element but
// does not keep the registry's order. An unknown pointer is ignored.
void UnregisterTiledRenderData(SpriteRenderData* data)
{
    dynamic_array<SpriteRenderData*>& registry = TiledRenderDataRegistry();
    const auto found = std::find(registry.begin(), registry.end(), data);
    if (found == registry.end())
        return;
    *found = registry.back();
    registry.pop_back();
}

// Creation and registration go together here; whoever deletes the result must call
// UnregisterTiledRenderData first, or the registry keeps a dangling pointer.
SpriteRenderData* NewOwnedRenderData(MemLabelId label)
{
    SpriteRenderData* data = NewObjectWithLabel<SpriteRenderData>(label);
    RegisterTiledRenderData(data);
    return data;
}

bool IsFiniteBox(const AABB& box)
{
    return std::isfinite(box.m_Center.x) && std::isfinite(box.m_Center.y) && std::isfinite(box.m_Center.z) && std::isfinite(box.m_Extent.x)
        && std::isfinite(box.m_Extent.y) && std::isfinite(box.m_Extent.z);
}

// old / new of one axis's extent; 1 when the new extent cannot divide, so the axis keeps its scale.
float ExtentRatio(float oldExtent, float newExtent)
{
    const float ratio = oldExtent / newExtent;
    // The division may already have produced an infinity or a NaN, which is why the result is
    // tested as well as the divisor. Extents 2 and 4 give 0.5; extents 2 and 0 give 1.
    return newExtent != 0.0f && std::isfinite(ratio) ? ratio : 1.0f;
}

struct SpritePropertyNames
{
    ShaderTexturePropertyName mainTex;
    int32_t mainTexTexelSize = -1;
    int32_t maskInteraction = -1;
};

const SpritePropertyNames& GetSpritePropertyNames()
{
    static SpritePropertyNames names;
    static std::once_flag once;
    // The ids are looked up once, on first use, and call_once makes concurrent first callers wait
    // until all of them are filled in.
    std::call_once(once, [] {
        names.mainTex.Init("_MainTex");
        FastPropertyName texelSize, mask;
        texelSize.Init("_MainTex_TexelSize");
        mask.Init("_MaskInteractionEnabled");
        names.mainTexTexelSize = texelSize.index;
        names.maskInteraction = mask.index;
    });
    return names;
}

void SpriteRenderer_set_color(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // Only the field changes. The colour is copied into each render node when the node is filled,
    // so no mesh or property rebuild is needed.
    GetNativeSelfOrThrow<SpriteRenderer>(self)->m_Color = *color;
}
}

Vector2f GetSpriteSizeInUnits(const Sprite& sprite)
{
    if (!sprite.HasUsablePixelsToUnits())
        return Vector2f(0.0f, 0.0f);
    // A 200 x 100 pixel rectangle at 100 pixels per unit gives 2 x 1.
    return Vector2f(sprite.m_Rect.width / sprite.m_PixelsToUnits, sprite.m_Rect.height / sprite.m_PixelsToUnits);
}

SpriteRenderer::SpriteRenderer(MemLabelId label)
    : Renderer(label, kRendererSprite)
    , m_OwnedRenderData(NewOwnedRenderData(label))
{
    m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    m_RendererFlags &= ~0x1c0u;
}

// CleanupBeforeDestroy frees the same data and nulls the pointer, so this block acts only on an
// object that still owns its data.
SpriteRenderer::~SpriteRenderer()
{
    if (m_OwnedRenderData != nullptr)
    {
        UnregisterTiledRenderData(m_OwnedRenderData);
        DeleteObjectWithLabel(m_OwnedRenderData, GetMemoryLabel());
        m_OwnedRenderData = nullptr;
    }
}

Sprite* SpriteRenderer::GetSprite() const
{
    return m_Sprite;
}

void SpriteRenderer::Reset()
{
    Super::Reset();
    m_DrawMode = 0;
    m_AdaptiveModeThreshold = 0.5f;
    m_SpriteTileMode = kSpriteTileContinuous;
    // Set together with m_DrawMode so that the next AwakeFromLoad sees no change of mode and does
    // not rescale the transform.
    m_AppliedDrawMode = 0;
    m_Size = Vector2f(1.0f, 1.0f);
    m_MaskInteraction = kSpriteMaskNone;
}

void SpriteRenderer::ResetDefaults()
{
    // The slot must exist before a material is written to index 0. Without graphics settings the
    // slot gets id 0.
    SetMaterialCount(1);
    GraphicsSettings* settings = GetGraphicsSettings();
    SetMaterialIDRaw(settings != nullptr ? settings->GetDefaultSpriteMaterial(false) : 0, 0);
    if (m_DrawMode != 0)
    {
        m_DrawMode = 0;
        // m_LocalAABB still describes the old mode at this point, so passing true lets the
        // transform absorb the change of size.
        RebuildDrawData(true);
    }
    if (Sprite* sprite = GetSprite())
        m_Size = GetSpriteSizeInUnits(*sprite);
    m_SpriteSortPoint = kSpriteSortCenter;
}

// Brings the material list back to exactly one entry; AddAsRenderNode refuses a renderer with two
// or more.
void SpriteRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (GetMaterialCount() != 1)
        SetMaterialCount(1);
}

void SpriteRenderer::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    UpdateMaterialProperties();
    // Must precede the code below, which reads the size and the texture from the linked sprite.
    RelinkSprite(true);
    bool keepWorldSize = false;
    if ((mode & 7) == 0)
    {
        // The size is seeded only for a renderer that had no sprite before. The flag has to be
        // read here because RebuildDrawData overwrites it.
        if (!m_WasSpriteAssigned && GetCachedSprite() != nullptr)
            m_Size = GetSpriteSizeInUnits(*GetCachedSprite());
        // True when the draw mode was edited since it was last applied; the next assignment then
        // records the new mode.
        keepWorldSize = m_AppliedDrawMode != m_DrawMode;
    }
    m_AppliedDrawMode = m_DrawMode;
    CompleteJobFence(m_TilingFence);
    RebuildDrawData(keepWorldSize);
}

void SpriteRenderer::CleanupBeforeDestroy()
{
    // Unlinking comes first, so the sprite no longer has this user to notify while the render data
    // is being deleted.
    UnlinkFromSprite();
    Super::CleanupBeforeDestroy();
    // A running job holds its own reference to the mesh it fills.
    ResetJobFence(m_TilingFence);
    if (m_OwnedRenderData != nullptr)
    {
        UnregisterTiledRenderData(m_OwnedRenderData);
        DeleteObjectWithLabel(m_OwnedRenderData, GetMemoryLabel());
        m_OwnedRenderData = nullptr;
    }
}

// Drops the link but leaves m_Sprite as it is, so a later RelinkSprite can connect again if the
// reference resolves.
void SpriteRenderer::DropSprite()
{
    UnlinkFromSprite();
}

void SpriteRenderer::SpriteContentChanged()
{
    UpdateMaterialProperties();
    // Does nothing when the same sprite merely changed its content, which is why the rebuild below
    // runs in either case.
    RelinkSprite(true);
    RebuildDrawData(false);
}

void SpriteRenderer::RelinkSprite(bool updateBounds)
{
    Sprite* sprite = m_Sprite;
    if (sprite == GetCachedSprite())
        return;
    UnlinkFromSprite();
    if (updateBounds)
    {
        // ComputeLocalBounds reads m_Sprite rather than the link, so it already describes the new
        // sprite although linking happens afterwards.
        m_LocalAABB = ComputeLocalBounds(m_DrawMode);
        NotifyRendererUpdateManager();
    }
    LinkToSprite(sprite);
}

void SpriteRenderer::ReplaceOwnedRenderData()
{
    // The job may still be writing into the mesh of the data deleted below.
    CompleteJobFence(m_TilingFence);
    if (m_OwnedRenderData != nullptr)
    {
        UnregisterTiledRenderData(m_OwnedRenderData);
        DeleteObjectWithLabel(m_OwnedRenderData, GetMemoryLabel());
    }
    m_OwnedRenderData = NewOwnedRenderData(GetMemoryLabel());
}

void SpriteRenderer::RebuildDrawData(bool keepWorldSize)
{
    Sprite* sprite = GetCachedSprite();
    if (sprite == nullptr || sprite->GetTexture() == nullptr)
    {
        m_WasSpriteAssigned = false;
        // An owned mesh that is already empty is kept; only a missing one, or one with vertices
        // left from an earlier sprite, is replaced.
        if (m_OwnedRenderData == nullptr || m_OwnedRenderData->GetMeshData() == nullptr || m_OwnedRenderData->GetMeshData()->vertexData.vertexCount != 0)
            ReplaceOwnedRenderData();
        return;
    }
    m_WasSpriteAssigned = true;
    // Has to run before m_LocalAABB is overwritten below, since it compares those old bounds with
    // the new ones.
    if (keepWorldSize)
        PreserveWorldSize();
    if (m_DrawMode != 0 && m_OwnedRenderData != nullptr)
    {
        SpriteRenderData& owned = *m_OwnedRenderData;
        owned.texture = sprite->GetRenderData().texture;
        owned.alphaTexture = sprite->GetRenderData().alphaTexture;
        // The previous job must be done before its mesh is copied or replaced.
        CompleteJobFence(m_TilingFence);
        SharedMeshData* mesh = owned.AcquireUniqueMeshData();
        TiledSpriteInput input;
        if (MakeTiledSpriteInput(*sprite, m_Size, m_DrawMode, m_SpriteTileMode == kSpriteTileAdaptive, m_AdaptiveModeThreshold, input))
            BuildTiledSpriteMesh(m_TilingFence, mesh, input);
        else
        {
            // The job is scheduled for unusable input too, so the geometry of the previous build
            // does not stay visible.
            input.pixelsToUnits = 0.0f;  // leaves the mesh empty
            BuildTiledSpriteMesh(m_TilingFence, mesh, input);
        }
        owned.InvalidateMesh();
        // The coordinates were written with the mesh.
        owned.m_UVsDirty = false;
    }
    m_LocalAABB = ComputeLocalBounds(m_DrawMode);
    NotifyRendererUpdateManager();
    SendTilingChange();
}

AABB SpriteRenderer::ComputeLocalBounds(int32_t drawMode) const
{
    const Sprite* sprite = GetSprite();
    if (sprite == nullptr)
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (drawMode == 0)
        return sprite->GetBounds(m_FlipX, m_FlipY, false);
    const Vector2f pivot = sprite->m_Pivot;
    const float fx = m_FlipX ? -1.0f : 1.0f, fy = m_FlipY ? -1.0f : 1.0f;
    // The rectangle is laid out around the pivot. With pivot.x 0.25 and m_Size.x 4, x0 is 3 and x1
    // is -1, so the centre is 1 and the extent 2. Flipped, they become -3 and 1 and the centre
    // moves to -1.
    const float x0 = fx * (1.0f - pivot.x) * m_Size.x, x1 = -fx * pivot.x * m_Size.x;
    const float y0 = fy * (1.0f - pivot.y) * m_Size.y, y1 = -fy * pivot.y * m_Size.y;
    // A flip or a negative size swaps the two ends, so they are sorted to keep the extents from
    // going negative.
    const float minX = std::min(x0, x1), maxX = std::max(x0, x1), minY = std::min(y0, y1), maxY = std::max(y0, y1);
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f), Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

// Multiplies the local x and y scale by old extent over new extent, leaving z alone. If the x
// extent grows from 1 to 2, a scale of 3 becomes 1.5 and the product stays 3. The caller must not
// have updated m_LocalAABB yet.
void SpriteRenderer::PreserveWorldSize()
{
    if (GetSprite() == nullptr || !IsFiniteBox(m_LocalAABB) || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = static_cast<Transform*>(GetGameObject().QueryComponentByType(&Transform::s_TypeRecord));
    if (transform == nullptr)
        return;
    const AABB bounds = ComputeLocalBounds(m_DrawMode);
    const Vector3f scale = transform->GetLocalScale();
    transform->SetLocalScale(Vector3f(scale.x * ExtentRatio(m_LocalAABB.m_Extent.x, bounds.m_Extent.x),
        scale.y * ExtentRatio(m_LocalAABB.m_Extent.y, bounds.m_Extent.y), scale.z));
}

void SpriteRenderer::SendTilingChange()
{
    Sprite* sprite = GetCachedSprite();
    if (m_DrawMode != 0 && sprite == nullptr)
        return;
    if (GetGameObjectPtr() == nullptr)
        return;
    SpriteTilingChangeData change = {};
    change.drawMode = m_DrawMode;
    // Without a usable pixels-per-unit the message still goes out, with the draw mode set and the
    // remaining fields zero.
    if (sprite != nullptr && sprite->HasUsablePixelsToUnits())
    {
        // Turns the pixel border into local units: 16 pixels at 100 pixels per unit become 0.16.
        const float k = 1.0f / sprite->m_PixelsToUnits;
        change.border = Vector4f(sprite->m_Border.x * k, sprite->m_Border.y * k, sprite->m_Border.z * k, sprite->m_Border.w * k);
        change.pivot = sprite->m_Pivot;
        change.spriteSize = GetSpriteSizeInUnits(*sprite);
        change.rendererSize = m_Size;
        change.adaptive = m_SpriteTileMode == kSpriteTileAdaptive;
        change.threshold = m_AdaptiveModeThreshold;
    }
    MessageData data;
    data.SetData(&change, kSpriteTilingPropertyChange.parameterType);
    SendMessage(kSpriteTilingPropertyChange, data);
}

void SpriteRenderer::UpdateMaterialProperties()
{
    Sprite* sprite = GetSprite();
    if (sprite == nullptr)
        return;
    const SpritePropertyNames& names = GetSpritePropertyNames();
    ShaderPropertySheet* sheet = EnsureCustomProperties();
    if (sheet == nullptr)
        return;
    sheet->ReserveProperties(3);
    Texture2D* texture = sprite->GetTexture();
    if (texture != nullptr)
    {
        const Vector2f texel = texture->GetTexelSize();
        sheet->SetTextureById(names.mainTex, texture->GetTextureID(), texture->GetGPUWidth(), texture->GetGPUHeight(), texel.x, texel.y);
        sheet->SetVector(names.mainTexTexelSize, Vector4f(texel.x, texel.y, float(texture->GetGPUWidth()), float(texture->GetGPUHeight())), 0);
    }
    else
    {
        // Clears the binding explicitly, because the sheet would otherwise keep the texture of the
        // previous sprite.
        sheet->SetTextureById(names.mainTex, TextureID(), 0, 0, 0.0f, 0.0f);
        sheet->SetVector(names.mainTexTexelSize, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    }
    // Inside and outside both give 1; ApplyMaskStencil tells them apart when the node is drawn.
    sheet->SetFloat(names.maskInteraction, m_MaskInteraction != 0 ? 1.0f : 0.0f, 0);
    // Comes last so that the hash covers the values just written.
    sheet->ComputeHash();
}

void SpriteRenderer::SetAnimatedSprite(InstanceID id)
{
    if (id == m_Sprite.GetInstanceID())
        return;
    Sprite* next = PPtr<Sprite>(id);
    // Tested before m_Sprite changes: only the step from no sprite to a sprite seeds the size, so
    // later animation frames keep the size that was set.
    if (GetSprite() == nullptr && next != nullptr)
        m_Size = GetSpriteSizeInUnits(*next);
    m_Sprite = PPtr<Sprite>(id);
    SpriteContentChanged();
}

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    // The order, names and alignment below form the stored layout, so reading and writing stay
    // matched only while they are unchanged. m_AppliedDrawMode is not stored and starts at 0 on a
    // new object.
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    // A remapping pass is concerned only with object references, and m_Sprite is the only one this
    // class adds.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    // The two flips take a byte each, so the stream is padded before the four-byte draw mode.
    transfer.Align();
    transfer.Transfer(m_DrawMode, "m_DrawMode");
    transfer.Transfer(m_Size, "m_Size", kTransferMetaFlagMathType);
    transfer.Transfer(m_AdaptiveModeThreshold, "m_AdaptiveModeThreshold");
    transfer.Transfer(m_SpriteTileMode, "m_SpriteTileMode");
    transfer.Transfer(m_WasSpriteAssigned, "m_WasSpriteAssigned", 0x800001);
    transfer.Align();
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    transfer.Transfer(m_SpriteSortPoint, "m_SpriteSortPoint", 0x800000);
}

IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

void RegisterSpriteRendererBindings()
{
    RegisterInternalCall("VorelEngine.SpriteRenderer::set_color_Injected(VorelEngine.Color&)", reinterpret_cast<const void*>(&SpriteRenderer_set_color));
}

void RegisterSpriteRendererType()
{
    ClassCallbacks callbacks;
    // These hooks install and remove the animation binding and the render callbacks of the type.
    callbacks.initialize = SpriteRenderer::InitializeClass;
    callbacks.cleanup = SpriteRenderer::CleanupClass;
    RegisterObjectClass<SpriteRenderer>({ "SpriteRenderer", "", "Core", 212, kConcreteClass }, callbacks);
}
