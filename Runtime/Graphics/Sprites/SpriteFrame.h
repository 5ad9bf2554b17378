#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Sprites/SpriteRenderData.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/GUID.h"

class Sprite;
class SpriteAtlas;
class Texture2D;

// Where an atlas keeps a sprite's packed render data.
struct SpriteRenderDataKey
{
    GUID guid { { 0, 0, 0, 0 } };
    int64_t id = 0;

    bool operator==(const SpriteRenderDataKey& other) const { return guid == other.guid && id == other.id; }

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(guid, "first");
        transfer.Transfer(id, "second");
    }
};

// One bone of a sprite's skeleton; stored and read only.
struct SpriteBone
{
    core::string name { kMemString };
    Vector3f position { 0.0f, 0.0f, 0.0f };
    Quaternionf rotation { 0.0f, 0.0f, 0.0f, 1.0f };
    float length = 0.0f;
    int32_t parentId = -1;  // index of the parent bone

    static const char* GetTypeString() { return "SpriteBone"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Something that draws a sprite and wants to hear when it changes or goes away. A user is linked
// to at most one sprite; the sprite never owns it.
class SpriteUser
{
public:
    virtual void DropSprite() = 0;
    virtual void SpriteContentChanged() = 0;

    // Appends this user to the sprite's users, moving it to the end when already linked;
    // a null sprite only unlinks.
    void LinkToSprite(Sprite* sprite);
    // A user that is not linked (or was already dropped by its sprite) is left alone.
    void UnlinkFromSprite();
    bool IsLinkedToSprite() const { return m_LinkedSprite != nullptr; }
    Sprite* GetLinkedSprite() const { return m_LinkedSprite; }

protected:
    SpriteUser() = default;
    virtual ~SpriteUser() { UnlinkFromSprite(); }
    SpriteUser(const SpriteUser&) = delete;
    SpriteUser& operator=(const SpriteUser&) = delete;

private:
    friend class Sprite;
    Sprite* m_LinkedSprite = nullptr;
    SpriteUser* m_PreviousUser = nullptr;
    SpriteUser* m_NextUser = nullptr;
};

// Small process-wide ids of awake sprites (24-bit index, 0 means none); a returned id is handed
// out again before new ones. Main thread only.
namespace SpriteIDGenerator
{
uint32_t Allocate();
void Release(uint32_t id);
}

// Outer and inner UV rectangles (x min, y min, x max, y max) for a texture of the given texel size.
Vector4f ComputeSpriteOuterUVs(const SpriteRenderData& renderData, Vector2f texelSize);
Vector4f ComputeSpriteInnerUVs(const SpriteRenderData& renderData, const Rectf& rect, const Vector4f& border, Vector2f texelSize);

// A rectangle of a texture drawn as a 2D image.
class Sprite : public NamedObject
{
    DECLARE_OBJECT_CLASS(Sprite, NamedObject)
public:
    explicit Sprite(MemLabelId label) : NamedObject(label), m_AtlasTags(label) {}
    ~Sprite() override;

    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;
    DECLARE_OBJECT_SERIALIZE()

    const Rectf& GetRect() const { return m_Rect; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    // Local bounds in world units; z spans -0.1 to 0.1. The symmetric form is centred on the
    // origin and encloses the sprite whatever its pivot; the other is moved by the offset. An
    // unusable pixels-per-unit gives empty bounds (logged once per sprite).
    AABB GetBounds(bool flipX = false, bool flipY = false, bool symmetric = false) const;
    // (left, bottom, right, top) in pixels between the sprite rectangle and its texture rectangle.
    Vector4f GetPadding() const;
    // (0, 0, 1, 1) when the texture does not resolve.
    Vector4f GetOuterUVs() const;
    Vector4f GetInnerUVs() const;
    Texture2D* GetTexture() const;
    const SpriteRenderData& GetRenderData() const { return m_RenderData; }
    SpriteRenderData& GetRenderData() { return m_RenderData; }
    uint32_t GetSpriteID() const { return m_SpriteID; }
    SpriteRenderDataKey GetRenderDataKey() const { return m_RenderDataKey; }
    // With consultManager, a sprite with tags and no resolvable atlas asks the atlas manager for
    // one. Then takes the packed texture and mapping from the atlas named in m_SpriteAtlas, when
    // it has an entry for this sprite (the mesh is kept); nothing changes otherwise.
    void RefreshFromAtlas(bool consultManager);
    // Binds the sprite to the atlas, refreshes from it and tells every user.
    void BindSpriteAtlas(SpriteAtlas* atlas);
    // Texture coordinates and (with upload) GPU buffers made current before a draw; false when
    // the texture does not resolve and the sprite is not renderable without one.
    bool PrepareRenderData(bool upload);
    bool IsRenderDataUploaded() const;
    // Flags the render data of every live sprite for rebuilding, after texture settings changed.
    static void InvalidateAllRenderData();
    // True when the pixels-per-unit can turn pixels into units; logs once per sprite otherwise.
    bool HasUsablePixelsToUnits() const;

    Rectf m_Rect { 0.0f, 0.0f, 0.0f, 0.0f };  // in texture pixels
    Vector2f m_Offset { 0.0f, 0.0f };         // in texture pixels
    Vector4f m_Border { 0.0f, 0.0f, 0.0f, 0.0f };  // 9-slice border in pixels: left, bottom, right, top
    Vector2f m_Pivot { 0.0f, 0.0f };          // fraction of the rectangle size per axis
    float m_PixelsToUnits = 100.0f;           // texture pixels per world unit
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    SpriteRenderData m_RenderData;
    SpriteRenderDataKey m_RenderDataKey;
    dynamic_array<core::string> m_AtlasTags;  // matched against atlas tags
    PPtr<SpriteAtlas> m_SpriteAtlas;
    dynamic_array<dynamic_array<Vector2f> > m_PhysicsShape;  // outlines, one path each; stored only
    dynamic_array<SpriteBone> m_Bones { kMemDynamicArray };  // stored only

private:
    friend class SpriteUser;
    SpriteUser* m_FirstUser = nullptr;
    SpriteUser* m_LastUser = nullptr;
    uint32_t m_SpriteID = 0;
    mutable bool m_ReportedBadPixelsToUnits = false;
};

void RegisterSpriteType();
