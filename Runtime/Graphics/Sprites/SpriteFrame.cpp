/*
 * Keeps a sprite's geometry, texture mapping and users in step. Loading ends in AwakeFromLoad,
 * which takes packed data from an atlas and then an id; later atlas changes arrive through
 * BindSpriteAtlas, which refreshes the same data and tells the linked users. Changes to the
 * mapping only set dirty flags, and PrepareRenderData does the rebuilding before a draw. Users
 * form a doubly linked list threaded through the SpriteUser objects themselves, so both sides must
 * clear their pointers when either goes away.
 */
#include "Runtime/Graphics/Sprites/SpriteFrame.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Core/VersionedIndexAllocator.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Stored/StoredRect.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord Sprite::s_TypeRecord {};

namespace
{
std::mutex s_SpriteIDLock;
std::atomic<VersionedIndexAllocator*> s_SpriteIDs { nullptr };

// Creates the allocator on first use, so it works even before the registered start-up callback has
// run. The acquire load pairs with the release store below: a thread that sees the pointer also
// sees the finished object.
VersionedIndexAllocator& SpriteIDs()
{
    VersionedIndexAllocator* allocator = s_SpriteIDs.load(std::memory_order_acquire);
    if (allocator != nullptr)
        return *allocator;
    std::lock_guard<std::mutex> lock(s_SpriteIDLock);
    // Another thread may have created the allocator between the first load and taking the lock.
    // The mutex already orders this load, so relaxed is enough.
    allocator = s_SpriteIDs.load(std::memory_order_relaxed);
    if (allocator == nullptr)
    {
        allocator = NewObjectWithLabel<VersionedIndexAllocator>(kMemResource, kMemUtility);
        s_SpriteIDs.store(allocator, std::memory_order_release);
    }
    return *allocator;
}

void CreateSpriteIDs(void*)
{
    SpriteIDs();
}

void DestroySpriteIDs(void*)
{
    // The exchange leaves null behind, so a later call to SpriteIDs would build a new allocator
    // and not use the deleted one.
    std::lock_guard<std::mutex> lock(s_SpriteIDLock);
    DeleteObjectWithLabel(s_SpriteIDs.exchange(nullptr, std::memory_order_acq_rel), kMemResource);
}

StaticInitRegistration s_SpriteIDRegistration(CreateSpriteIDs, DestroySpriteIDs, 0);
}

namespace SpriteIDGenerator
{
uint32_t Allocate()
{
    return SpriteIDs().AllocateIndex();
}

void Release(uint32_t id)
{
    // Id 0 means the sprite never got one. Free takes the index alone, so the bits above the mask
    // are cut off first.
    if (id != 0)
        SpriteIDs().Free(id & VersionedIndexAllocator::kIndexMask);
}
}

void SpriteUser::LinkToSprite(Sprite* sprite)
{
    // Must come before m_LastUser is read: if this user were already last on the same sprite, it
    // would otherwise become its own predecessor.
    UnlinkFromSprite();
    if (sprite == nullptr)
        return;
    m_LinkedSprite = sprite;
    m_PreviousUser = sprite->m_LastUser;
    m_NextUser = nullptr;
    if (sprite->m_LastUser != nullptr)
        sprite->m_LastUser->m_NextUser = this;
    else
        sprite->m_FirstUser = this;
    sprite->m_LastUser = this;
}

void SpriteUser::UnlinkFromSprite()
{
    Sprite* sprite = m_LinkedSprite;
    if (sprite == nullptr)
        return;
    // A missing neighbour means this user is at that end of the list, so the sprite's own end
    // pointer moves instead. For a sole user both ends become null.
    if (m_PreviousUser != nullptr)
        m_PreviousUser->m_NextUser = m_NextUser;
    else
        sprite->m_FirstUser = m_NextUser;
    if (m_NextUser != nullptr)
        m_NextUser->m_PreviousUser = m_PreviousUser;
    else
        sprite->m_LastUser = m_PreviousUser;
    m_LinkedSprite = nullptr;
    m_PreviousUser = nullptr;
    m_NextUser = nullptr;
}

Sprite::~Sprite()
{
    // Users outliving the sprite must not reach back into it.
    for (SpriteUser* user = m_FirstUser; user != nullptr;)
    {
        SpriteUser* next = user->m_NextUser;
        user->m_LinkedSprite = nullptr;
        user->m_PreviousUser = nullptr;
        user->m_NextUser = nullptr;
        user = next;
    }
    // After CleanupBeforeDestroy the id is already 0 and this does nothing; otherwise the id is
    // returned here.
    SpriteIDGenerator::Release(m_SpriteID);
}

void Sprite::AwakeFromLoad(int32_t mode)
{
    NamedObject::AwakeFromLoad(mode);
    // Bit 4 in the mode keeps the atlas manager out: mode 0 consults it, mode 4 does not. An atlas
    // already named in m_SpriteAtlas is used in both cases.
    RefreshFromAtlas((mode & 4) == 0);
    // Waking again keeps the id the sprite already has.
    if (m_SpriteID == 0)
        m_SpriteID = SpriteIDGenerator::Allocate();
}

void Sprite::CleanupBeforeDestroy()
{
    // A user may unlink itself while told; take the next one first.
    for (SpriteUser* user = m_FirstUser; user != nullptr;)
    {
        SpriteUser* next = user->m_NextUser;
        user->DropSprite();
        user = next;
    }
    // DropSprite need not unlink the user, so those still in the list are detached here. With
    // m_LinkedSprite null, their later UnlinkFromSprite returns at once and does not touch the
    // dead sprite.
    for (SpriteUser* user = m_FirstUser; user != nullptr;)
    {
        SpriteUser* next = user->m_NextUser;
        user->m_LinkedSprite = nullptr;
        user->m_PreviousUser = nullptr;
        user->m_NextUser = nullptr;
        user = next;
    }
    m_FirstUser = nullptr;
    m_LastUser = nullptr;
    m_RenderData.Release();
    SpriteIDGenerator::Release(m_SpriteID);
    // Zero stops the destructor from releasing the same id a second time, when it might already
    // belong to another sprite.
    m_SpriteID = 0;
    NamedObject::CleanupBeforeDestroy();
}

bool Sprite::HasUsablePixelsToUnits() const
{
    if (std::isfinite(m_PixelsToUnits) && m_PixelsToUnits > 0.0f)
        return true;
    // The flag is mutable so that const callers such as GetBounds can set it. It stays set, so a
    // different bad value later on is not logged either.
    if (!m_ReportedBadPixelsToUnits)
    {
        m_ReportedBadPixelsToUnits = true;
        LogFormatted(0x200, GetInstanceID(), __LINE__, "Sprite '%s' has %g pixels per unit; its geometry is left empty.", GetName(), m_PixelsToUnits);
    }
    return false;
}

AABB Sprite::GetBounds(bool flipX, bool flipY, bool symmetric) const
{
    if (!HasUsablePixelsToUnits())
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    const float width = m_Rect.width / m_PixelsToUnits;
    const float height = m_Rect.height / m_PixelsToUnits;
    float scaleX = 0.5f, scaleY = 0.5f;
    Vector2f offset(0.0f, 0.0f);
    if (symmetric)
    {
        // The scale is the larger share of the rectangle on either side of the pivot: pivot 0.5
        // gives 0.5, pivot 0.25 gives 0.75 and pivot 0 gives 1. Bounds reaching that far both ways
        // hold the sprite under either flip.
        scaleX = std::fabs(m_Pivot.x - 0.5f) + 0.5f;
        scaleY = std::fabs(m_Pivot.y - 0.5f) + 0.5f;
    }
    else
        offset = m_Offset * (1.0f / m_PixelsToUnits);
    float minX = -width * scaleX - offset.x, maxX = width * scaleX - offset.x;
    float minY = -height * scaleY - offset.y, maxY = height * scaleY - offset.y;
    if (flipX)
    {
        // Flipping mirrors the range about the origin, so the ends swap and change sign: -0.6 to
        // 0.4 becomes -0.4 to 0.6. The old minimum is saved because the next line overwrites it.
        const float previousMin = minX;
        minX = -maxX;
        maxX = -previousMin;
    }
    if (flipY)
    {
        const float previousMin = minY;
        minY = -maxY;
        maxY = -previousMin;
    }
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f), Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& textureRect = m_RenderData.textureRect;
    const Vector2f& trim = m_RenderData.textureRectOffset;
    // The trim offset is the left and bottom padding; right and top are what remains. A 100x50
    // rectangle with a 96x48 texture rectangle and trim (4, 0) gives (4, 0, 0, 2).
    return Vector4f(trim.x, trim.y, m_Rect.width - (trim.x + textureRect.width), m_Rect.height - (trim.y + textureRect.height));
}

Vector4f ComputeSpriteOuterUVs(const SpriteRenderData& renderData, Vector2f texelSize)
{
    // Pixels become UVs through the texel size, reduced by the downscale: 256 pixels at 1/256 per
    // texel and a multiplier of 0.5 end at 0.5.
    const float scaleX = renderData.downscaleMultiplier * texelSize.x;
    const float scaleY = renderData.downscaleMultiplier * texelSize.y;
    const Rectf& tr = renderData.textureRect;
    return Vector4f(scaleX * tr.x, scaleY * tr.y, scaleX * (tr.x + tr.width), scaleY * (tr.y + tr.height));
}

Vector4f ComputeSpriteInnerUVs(const SpriteRenderData& renderData, const Rectf& rect, const Vector4f& border, Vector2f texelSize)
{
    const float scaleX = renderData.downscaleMultiplier * texelSize.x;
    const float scaleY = renderData.downscaleMultiplier * texelSize.y;
    const Rectf& tr = renderData.textureRect;
    const Vector2f& trim = renderData.textureRectOffset;
    // Borders are measured from the full rectangle but the texture holds only the trimmed part, so
    // each border shrinks by the padding on its side. With a left border of 10 and a trim of 4,
    // the inner area starts 6 pixels into the texture rectangle.
    const float padRight = rect.width - (trim.x + tr.width);
    const float padTop = rect.height - (trim.y + tr.height);
    return Vector4f(scaleX * (tr.x + border.x - trim.x), scaleY * (tr.y + border.y - trim.y),
        scaleX * (tr.x + tr.width - (border.z - padRight)), scaleY * (tr.y + tr.height - (border.w - padTop)));
}

Texture2D* Sprite::GetTexture() const
{
    return m_RenderData.texture;
}

Vector4f Sprite::GetOuterUVs() const
{
    Texture2D* texture = GetTexture();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    return ComputeSpriteOuterUVs(m_RenderData, texture->GetTexelSize());
}

Vector4f Sprite::GetInnerUVs() const
{
    Texture2D* texture = GetTexture();
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    return ComputeSpriteInnerUVs(m_RenderData, m_Rect, m_Border, texture->GetTexelSize());
}

void Sprite::RefreshFromAtlas(bool consultManager)
{
    SpriteAtlas* atlas = m_SpriteAtlas;
    if (consultManager && atlas == nullptr && !m_AtlasTags.empty())
    {
        atlas = GetSpriteAtlasManager().ResolveAtlasForSprite(GetInstanceID());
        // Storing the atlas lets later refreshes reach it without asking the manager again.
        if (atlas != nullptr)
            m_SpriteAtlas = atlas;
    }
    if (atlas == nullptr)
        return;
    const SpriteAtlasData* packed = atlas->FindPackedRenderData(this);
    if (packed == nullptr)
        return;
    m_RenderData.texture = packed->texture;
    m_RenderData.alphaTexture = packed->alphaTexture;
    m_RenderData.textureRect = packed->textureRect;
    m_RenderData.textureRectOffset = packed->textureRectOffset;
    m_RenderData.atlasRectOffset = packed->atlasRectOffset;
    m_RenderData.settingsRaw = packed->settingsRaw;
    m_RenderData.uvTransform = packed->uvTransform;
    m_RenderData.downscaleMultiplier = packed->downscaleMultiplier;
    // Coordinates built for the former texture rectangle no longer fit, so they and the GPU copy
    // are flagged together.
    m_RenderData.SetAllDirty();
}

void Sprite::BindSpriteAtlas(SpriteAtlas* atlas)
{
    // A null atlas clears the binding, but the refresh may then get another from the manager if
    // the sprite has tags.
    m_SpriteAtlas = atlas;
    RefreshFromAtlas(true);
    for (SpriteUser* user = m_FirstUser; user != nullptr;)
    {
        // Read before the call, because a user may unlink itself in response and lose its next
        // pointer.
        SpriteUser* next = user->m_NextUser;
        user->SpriteContentChanged();
        user = next;
    }
}

bool Sprite::PrepareRenderData(bool upload)
{
    if (GetTexture() == nullptr && (m_RenderData.settingsRaw & SpriteRenderData::kSettingRenderableWithoutTexture) == 0)
        return false;
    // Coordinates come before the upload so that the buffers receive the current ones.
    m_RenderData.RegenerateUVs(false, m_Pivot, m_Rect);
    if (upload)
        m_RenderData.UploadIfDirty();
    return true;
}

bool Sprite::IsRenderDataUploaded() const
{
    return m_RenderData.GetGpuMesh() != nullptr && !m_RenderData.m_UVsDirty && !m_RenderData.m_GpuDirty;
}

void Sprite::InvalidateAllRenderData()
{
    dynamic_array<Object*> sprites(kMemTempAlloc);
    // The search also returns derived types, for which the cast below holds too. Only flags are
    // set here; no mesh is touched.
    Object::FindAllDerivedObjects(&Sprite::s_TypeRecord, sprites, false);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RenderData.SetAllDirty();
}

template<class TransferFunction>
void SpriteBone::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, so writing and reading share it. Align pads
    // after the string's variable length.
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(position, "position", kTransferMetaFlagMathType);
    transfer.Transfer(rotation, "rotation", kTransferMetaFlagMathType);
    transfer.Transfer(length, "length");
    transfer.Transfer(parentId, "parentId");
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    StoredRect rect { m_Rect };
    transfer.Transfer(rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kTransferMetaFlagMathType);
    // The border passes through a local in its stored form, so a read has to copy it back into
    // m_Border at the end.
    StoredVector4 border { m_Border.x, m_Border.y, m_Border.z, m_Border.w };
    transfer.Transfer(border, "m_Border", kTransferMetaFlagMathType);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Pivot, "m_Pivot", kTransferMetaFlagMathType);
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    // Pads after the single bool so that the next field starts aligned.
    transfer.Align();
    transfer.Transfer(m_RenderDataKey, "m_RenderDataKey");
    transfer.Transfer(m_AtlasTags, "m_AtlasTags");
    transfer.Transfer(m_SpriteAtlas, "m_SpriteAtlas");
    transfer.Align();
    transfer.Transfer(m_RenderData, "m_RD");
    transfer.Align();
    transfer.Transfer(m_PhysicsShape, "m_PhysicsShape");
    transfer.Align();
    transfer.Transfer(m_Bones, "m_Bones");
    if constexpr (TransferFunction::IsReading())
    {
        m_Border = Vector4f(border.x, border.y, border.z, border.w);
        // Data read in place with exactly this flag word must rebuild what it drew from.
        if (transfer.GetFlags() == kTransferSkipHierarchyReferences)
            m_RenderData.SetAllDirty();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)

void RegisterSpriteType()
{
    RegisterObjectClass<Sprite>({ "Sprite", "", "Core", 213, kConcreteClass });
}
