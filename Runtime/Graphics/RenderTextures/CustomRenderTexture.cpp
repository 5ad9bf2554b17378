/*
 * Prepares a material-drawn render texture for its draws. Each frame UpdateFrame creates the
 * surface, turns update zones into draw lists, keeps the second buffer in step with the texture,
 * and compares material checksums with the stored ones. A change relinks the textures the
 * materials read and queues one update with the manager. Links are kept on both ends, as
 * dependencies here and dependents on the other texture, so code that changes one side must change
 * the other. The manager resolves instance ids to records.
 */
#include "Runtime/Graphics/RenderTextures/CustomRenderTexture.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
const uint32_t kSecondBufferHideFlags = 61;

// Binary search for the first id not less than the new one keeps the list sorted; an id already
// there is not inserted again.
void InsertSorted(dynamic_array<InstanceID>& ids, InstanceID id)
{
    InstanceID* at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id)
        ids.insert(at, id);
}

// Relies on the list being sorted. An absent id leaves the list as it is.
void EraseSorted(dynamic_array<InstanceID>& ids, InstanceID id)
{
    InstanceID* at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at != ids.end() && *at == id)
        ids.erase(at);
}

const uint32_t kSecondBufferFlags = RenderTextureDescriptor::kFlagMipMap | RenderTextureDescriptor::kFlagAutoGenerateMips | RenderTextureDescriptor::kFlagSRGB;

// Compares the fields that EnsureDoubleBuffer copies into the buffer. A field compared here but
// not copied there could make the buffer be rebuilt every frame. Flags outside the mask may
// differ.
bool SecondBufferMatches(const RenderTextureDescriptor& texture, const RenderTextureDescriptor& buffer)
{
    return texture.width == buffer.width && texture.height == buffer.height && texture.volumeDepth == buffer.volumeDepth
        && texture.colorFormat == buffer.colorFormat && texture.dimension == buffer.dimension && texture.depthFormat == buffer.depthFormat
        && (texture.flags & kSecondBufferFlags) == (buffer.flags & kSecondBufferFlags);
}
}

CustomRenderTexture::CustomRenderTexture(RenderTexture& texture)
    : updateZones(kMemTexture)
    , dependencies(kMemDynamicArray)
    , dependents(kMemDynamicArray)
    , zoneCenters(kMemTexture)
    , zoneSizesAndRotations(kMemTexture)
    , zonePrimitiveIDs(kMemTexture)
    , zoneDrawPasses(kMemTexture)
    , m_Texture(texture)
{
}

CustomRenderTexture::~CustomRenderTexture()
{
    ReleaseSecondBuffer();
}

InstanceID CustomRenderTexture::GetInstanceID() const
{
    return m_Texture.GetInstanceID();
}

void CustomRenderTexture::UpdateFrame(float deltaTime, CustomRenderTextureManager& manager)
{
    elapsedTime += deltaTime;
    RenderTexture::CreateIfNeeded(&m_Texture);
    RebuildUpdateZones();
    EnsureDoubleBuffer();
    const Material* update = material;
    const Material* initialization = initializationMaterial;
    // The stored hash changes only in RefreshMaterialState, so one material edit queues one update
    // and the next frame compares equal again. A null material never counts as changed.
    const bool updateChanged = update != nullptr && update->ComputeCRC() != materialHash;
    const bool initializationChanged = initializationSource == kInitializationSourceMaterial && initialization != nullptr
        && initialization->ComputeCRC() != initializationMaterialHash;
    if (updateChanged || initializationChanged)
    {
        RefreshMaterialState(manager);
        manager.QueueUpdate(*this, 1);
    }
}

// Zones

void CustomRenderTexture::RebuildUpdateZones()
{
    if (!zonesDirty)
        return;
    zoneCenters.clear();
    zoneSizesAndRotations.clear();
    zonePrimitiveIDs.clear();
    zoneDrawPasses.clear();
    if (updateZones.empty())
    {
        // With no zones, one zone covers the whole texture. In pixel space a 256 by 128 texture of
        // depth 1 gets centre (128, 64, 0.5) and size (256, 128, 1); in normalized space the
        // centre is 0.5 and the size 1 on each axis.
        const RenderTextureDescriptor& desc = m_Texture.GetDescriptor();
        const bool pixels = updateZoneSpace == kZoneSpacePixel;
        const Vector3f size = pixels ? Vector3f(float(desc.width), float(desc.height), float(desc.volumeDepth)) : Vector3f(1.0f, 1.0f, 1.0f);
        AddZone(Vector4f(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f, 0.0f), Vector4f(size.x, size.y, size.z, 0.0f), 0, -1, false);
    }
    for (size_t index = 0; index < updateZones.size(); ++index)
    {
        const CustomRenderTextureUpdateZone& zone = updateZones[index];
        // The shader reads the zone index as a float.
        const uint32_t primitiveID = std::bit_cast<uint32_t>(static_cast<float>(static_cast<uint32_t>(index)));
        const Vector4f center(zone.center.x, zone.center.y, zone.center.z, 0.0f);
        const Vector4f sizeAndRotation(zone.size.x, zone.size.y, zone.size.z, zone.rotation);
        // Wrapped copies follow their zone directly and carry its primitive id, so zones are still
        // drawn in list order.
        AddZone(center, sizeAndRotation, primitiveID, zone.pass, zone.needSwap);
        if (wrapUpdateZones)
            AddWrappedCopies(center, sizeAndRotation, primitiveID, zone.pass, zone.needSwap);
    }
    zonesDirty = false;
}

// Appends to the three per-zone lists in parallel, then either extends the last draw or starts a
// new one. Twenty zones of one pass without swaps give two draws, of 16 and 4.
void CustomRenderTexture::AddZone(const Vector4f& center, const Vector4f& sizeAndRotation, uint32_t primitiveID, int32_t pass, bool needSwap)
{
    zoneCenters.push_back(center);
    zoneSizesAndRotations.push_back(sizeAndRotation);
    zonePrimitiveIDs.push_back(primitiveID);
    if (!zoneDrawPasses.empty())
    {
        CustomRenderTextureDrawPass& last = zoneDrawPasses.back();
        // Pass -1 and the default pass's own number mean the same pass, so zones using either can
        // share a draw.
        const bool samePass = last.pass == pass || (IsDefaultPass(last.pass) && IsDefaultPass(pass));
        // A zone that needs a swap must open its own draw, since the swap flag applies to a whole
        // draw. Later zones without the flag may still join that draw.
        if (last.count < kCustomRenderTextureZonesPerDraw && !needSwap && samePass)
        {
            ++last.count;
            return;
        }
    }
    zoneDrawPasses.push_back({ pass, 1, needSwap });
}

// A zone reaching past an edge is drawn again shifted by one texture size, so it shows on the
// opposite side; the reach is the radius of the zone's bounding circle.
void CustomRenderTexture::AddWrappedCopies(const Vector4f& center, const Vector4f& sizeAndRotation, uint32_t primitiveID, int32_t pass, bool needSwap)
{
    const RenderTextureDescriptor& desc = m_Texture.GetDescriptor();
    const bool pixels = updateZoneSpace == kZoneSpacePixel;
    const float u = pixels ? center.x / float(desc.width) : center.x;
    const float v = pixels ? center.y / float(desc.height) : center.y;
    const float halfX = sizeAndRotation.x * 0.5f;
    const float halfY = sizeAndRotation.y * 0.5f;
    // A circle around the centre covers the zone at any rotation, so the angle is not needed. In
    // normalized space, a 0.3 by 0.4 zone has reach 0.25; centred at (0.9, 0.5) it passes only the
    // right edge and gets one copy, centred at x = -0.1.
    const float reach = std::sqrt(halfX * halfX + halfY * halfY);
    const float dx = pixels ? float(desc.width) : 1.0f;
    const float dy = pixels ? float(desc.height) : 1.0f;
    const bool right = u + reach > 1.0f;
    const bool left = u - reach < 0.0f;
    const bool top = v + reach > 1.0f;
    const bool bottom = v - reach < 0.0f;
    // Crossing two adjoining edges also needs a diagonal copy for the opposite corner, so such a
    // zone gets three copies. One that crosses all four edges gets eight.
    const struct
    {
        bool when;
        float x, y;
    } copies[] = {
        { right, -dx, 0.0f }, { left, dx, 0.0f }, { top, 0.0f, -dy }, { bottom, 0.0f, dy },
        { right && top, -dx, -dy }, { right && bottom, -dx, dy }, { left && top, dx, -dy }, { left && bottom, dx, dy },
    };
    for (const auto& copy : copies)
    {
        if (copy.when)
            AddZone(Vector4f(center.x + copy.x, center.y + copy.y, center.z, 0.0f), sizeAndRotation, primitiveID, pass, needSwap);
    }
}

// Second buffer

void CustomRenderTexture::EnsureDoubleBuffer()
{
    const RenderTextureDescriptor& desc = m_Texture.GetDescriptor();
    if (doubleBuffered && m_SecondBuffer != nullptr && SecondBufferMatches(desc, m_SecondBuffer->GetDescriptor()))
        return;
    ReleaseSecondBuffer();
    if (!doubleBuffered)
        return;
    RenderTexture* buffer = static_cast<RenderTexture*>(
        Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // Without a buffer the pointer stays null, GetRenderTarget falls back to the texture itself,
    // and the next frame tries again.
    if (buffer == nullptr)
        return;
    buffer->Reset();
    buffer->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    buffer->SetHideFlags(kSecondBufferHideFlags);
    buffer->SetName(FormatString("%s_2", m_Texture.GetName()).c_str());
    // Starts from the new buffer's own descriptor, so fields not copied below keep the values it
    // already has, as do flags outside the mask.
    RenderTextureDescriptor bufferDesc = buffer->GetDescriptor();
    bufferDesc.width = desc.width;
    bufferDesc.height = desc.height;
    bufferDesc.volumeDepth = desc.volumeDepth;
    bufferDesc.colorFormat = desc.colorFormat;
    bufferDesc.depthFormat = desc.depthFormat;
    bufferDesc.dimension = desc.dimension;
    bufferDesc.flags = (bufferDesc.flags & ~kSecondBufferFlags) | (desc.flags & kSecondBufferFlags);
    buffer->SetRenderTextureDesc(bufferDesc);
    buffer->Create();
    m_SecondBuffer = buffer;
}

void CustomRenderTexture::ReleaseSecondBuffer()
{
    // Clearing the pointer at the end lets the destructor and EnsureDoubleBuffer call this again
    // without touching a destroyed object.
    if (m_SecondBuffer == nullptr)
        return;
    if (m_SecondBuffer->IsCreated())
        m_SecondBuffer->Release();
    Object::DestroySingleObject(m_SecondBuffer);
    m_SecondBuffer = nullptr;
}

RenderTexture* CustomRenderTexture::GetRenderTarget()
{
    return doubleBuffered && m_SecondBuffer != nullptr ? m_SecondBuffer : &m_Texture;
}

void CustomRenderTexture::CopyBackBuffer()
{
    if (!doubleBuffered || m_SecondBuffer == nullptr || !IsGfxDevice())
        return;
    GetGfxDevice().CopyTexture(m_SecondBuffer->GetTextureID(), m_Texture.GetTextureID());
}

// Dependencies

void CustomRenderTexture::RefreshMaterialState(CustomRenderTextureManager& manager)
{
    Material* update = material;
    Material* initialization = initializationSource == kInitializationSourceMaterial ? static_cast<Material*>(initializationMaterial) : nullptr;
    // A missing material stores hash 0. Storing both hashes here is what stops UpdateFrame from
    // queueing again for the same change.
    materialHash = update != nullptr ? update->ComputeCRC() : 0;
    initializationMaterialHash = initialization != nullptr ? initialization->ComputeCRC() : 0;

    // The old links must be undone on the other textures before this list is cleared, because the
    // list is the only record here of which ones to visit. Otherwise textures no longer read would
    // keep this one as a dependent.
    for (InstanceID id : dependencies)
    {
        if (CustomRenderTexture* other = manager.Find(id))
            EraseSorted(other->dependents, GetInstanceID());
    }
    dependencies.clear();
    LinkTexture(initializationTexture, manager);
    LinkMaterialTextures(update, manager);
    LinkMaterialTextures(initializationMaterial, manager);
    // The links may have changed, so the manager is asked to sort its realtime textures again.
    manager.RequestRealtimeResort();
}

void CustomRenderTexture::LinkMaterialTextures(Material* source, CustomRenderTextureManager& manager)
{
    if (source == nullptr)
        return;
    // Textures are gathered from two places, the material's saved properties and its up-to-date
    // property sheet. One found in both is linked once, because InsertSorted skips duplicates.
    for (const auto& entry : source->GetSavedProperties().m_TexEnvs)
        LinkTexture(entry.second.m_Texture, manager);
    SharedMaterialData* data = source->EnsurePropertiesUpToDate();
    if (data == nullptr)
        return;
    const ShaderPropertySheet& sheet = data->properties;
    for (int32_t index = sheet.GetKindBegin(kShaderPropertyTexture); index < sheet.GetKindEnd(kShaderPropertyTexture); ++index)
    {
        // The sheet stores texture ids rather than objects, so each valid id is mapped back to its
        // texture. LinkTexture ignores a null result.
        TextureID id;
        id.m_ID = static_cast<uint32_t>(sheet.GetTextureRecordAt(index).textureID);
        if (id.IsValid())
            LinkTexture(Texture::FindTextureByID(id), manager);
    }
    // Gives back the shared data obtained above, so an early exit added inside the loop would have
    // to release it too.
    data->Release();
}

// Links only textures that the manager has a record for; plain textures are skipped. A texture
// that reads itself gets no link, so its own id stays out of both lists.
void CustomRenderTexture::LinkTexture(Texture* texture, CustomRenderTextureManager& manager)
{
    if (texture == nullptr || texture->GetInstanceID() == GetInstanceID())
        return;
    CustomRenderTexture* other = manager.Find(texture->GetInstanceID());
    if (other == nullptr)
        return;
    InsertSorted(dependencies, other->GetInstanceID());
    InsertSorted(other->dependents, GetInstanceID());
}

// Clears only this record's side. The other texture's lists are left untouched.
void CustomRenderTexture::ForgetLinksTo(InstanceID other)
{
    EraseSorted(dependencies, other);
    EraseSorted(dependents, other);
}

// Walks the links with an explicit stack, using the closure itself as the visited set, so a cycle
// such as A to B to A ends. Ids already in the closure on entry count as visited and are not
// followed. The result is in visiting order, not sorted.
void CustomRenderTexture::CollectDependencies(const CustomRenderTextureManager& manager, dynamic_array<InstanceID>& closure) const
{
    dynamic_array<InstanceID> pending(kMemTempAlloc);
    for (InstanceID id : dependencies)
        pending.push_back(id);
    while (!pending.empty())
    {
        const InstanceID id = pending.back();
        pending.pop_back();
        if (id == GetInstanceID() || std::find(closure.begin(), closure.end(), id) != closure.end())
            continue;
        closure.push_back(id);
        // An id the manager cannot find stays in the closure, but nothing beyond it can be
        // followed.
        if (const CustomRenderTexture* other = manager.Find(id))
        {
            for (InstanceID next : other->dependencies)
                pending.push_back(next);
        }
    }
}
