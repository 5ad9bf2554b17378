/*
 * Holds a sprite image's settings and answers questions about them: which material and texture to
 * draw with, what size suits the sprite and whether a point hits it. The answers start from
 * GetShownSprite, the replacement sprite if there is one and otherwise the base sprite. The
 * setters mark what they affect as stale, and a new sprite also goes through WatchForAtlas. A live
 * image whose sprite has no texture yet waits on a static list until RebindOnAtlas, called for a
 * registered atlas, takes it off and marks it stale. The list and each image's m_AwaitingAtlas
 * flag must change together.
 */
#include "managed/ui-package/rendering/images/UiImage.h"

#include <cmath>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/sprites/SpriteAtlasManager.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/ICanvasHitFilter.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/rendering/UiSetPropertyHelper.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace
{
using VorelEngine::Object;

// Stands in for a missing sprite or a missing canvas; with both missing the ratio is 1.
constexpr float kDefaultPixelsPerUnit = 100.0f;
// The exception's own message goes between these two parts.
constexpr const char* kUnreadableLead = "The alpha hit test of this image needs a readable sprite texture: ";
constexpr const char* kUnreadableTrail = " Until the texture is readable, every point of the image counts as a hit.";

// The engine's equality can hold for a pointer that is not null itself; RebindOnAtlas depends on
// that difference.
bool IsNull(Object* object) { return Object::op_Equality(object, nullptr); }
}

namespace VorelEngine::UI
{
Material* UiImage::s_SplitAlphaMaterial = nullptr;
OrvaneArrayOf<Vector2>* UiImage::s_SliceEdges = nullptr;
OrvaneArrayOf<Vector2>* UiImage::s_SliceUvs = nullptr;
OrvaneArrayOf<Vector3>* UiImage::s_QuadCorners = nullptr;
OrvaneArrayOf<Vector3>* UiImage::s_QuadUvs = nullptr;
// Holds plain object pointers, so entries are cast back to UiImage when read.
System::Collections::Generic::List<OrvaneObject*>* UiImage::s_AwaitingAtlas = nullptr;
// Set by the first WatchList call. The handler stays subscribed even when the list runs empty.
bool UiImage::s_AtlasHookInstalled = false;
System::Action1<U2D::SpriteAtlas*>* UiImage::s_AtlasHandler = nullptr;

// The list and arrays do not exist until this has run, which is why the static methods below
// ensure class initialisation before using them.
void UiImage::cctor()
{
    s_SplitAlphaMaterial = nullptr;
    // Four entries in each array, and one set shared by all images since they are static.
    s_SliceEdges = OrvaneNewArrayOf<Vector2>(4);
    s_SliceUvs = OrvaneNewArrayOf<Vector2>(4);
    s_QuadCorners = OrvaneNewArrayOf<Vector3>(4);
    s_QuadUvs = OrvaneNewArrayOf<Vector3>(4);
    s_AwaitingAtlas = System::Collections::Generic::List<OrvaneObject*>::New();
}

void UiImage::ctor()
{
    m_ImageMode = DrawStretched;
    m_KeepAspect = false;
    m_DrawCentre = true;
    m_FillShape = FillSweep360;
    // Full, so switching to the filled mode starts with the whole sprite.
    m_FillFraction = 1.0f;
    m_SweepClockwise = true;
    // Zero turns the alpha test off; AcceptsHit then takes any point.
    m_HitAlphaFloor = 0.0f;
    m_AwaitingAtlas = false;
    UiMaskableGraphic::ctor();
    SetOldMeshPath(false);
}

// Takes the field by reference so both sprites share one path. The comparison is with that field
// and not with the shown sprite, so changing a base sprite hidden behind a replacement still marks
// the image stale.
void UiImage::SetSprite(Sprite*& field, Sprite* sprite)
{
    if (!UiSetPropertyHelper::ChangeReference(field, sprite))
        return;
    MarkAllStale();
    // The new sprite may lack a texture where the old one had it, or the reverse, so the image may
    // have to join or leave the waiting list.
    WatchForAtlas();
}

void UiImage::SetBaseSprite(Sprite* sprite) { SetSprite(m_BaseSprite, sprite); }
void UiImage::SetReplacementSprite(Sprite* sprite) { SetSprite(m_ReplacementSprite, sprite); }

// Uses the engine's null test, so a replacement the engine counts as null gives way to the base
// sprite even if the pointer is set.
Sprite* UiImage::GetShownSprite() { return !IsNull(m_ReplacementSprite) ? m_ReplacementSprite : m_BaseSprite; }

template<class T>
void UiImage::SetGeometrySetting(T& field, T value)
{
    // The helper stores the value as well as comparing it; an equal value causes no rebuild.
    if (UiSetPropertyHelper::ChangeValue(field, value))
        MarkGeometryStale();
}

void UiImage::SetImageMode(ImageDrawMode value) { SetGeometrySetting(m_ImageMode, value); }
void UiImage::SetKeepAspect(bool value) { SetGeometrySetting(m_KeepAspect, value); }
void UiImage::SetDrawCentre(bool value) { SetGeometrySetting(m_DrawCentre, value); }
void UiImage::SetSweepClockwise(bool value) { SetGeometrySetting(m_SweepClockwise, value); }
void UiImage::SetFillStart(int32_t value) { SetGeometrySetting(m_FillStart, value); }
// Clamped before the comparison: 1.5 on a full image becomes 1, equals the stored value and
// changes nothing.
void UiImage::SetFillFraction(float value) { SetGeometrySetting(m_FillFraction, Mathf::Clamp01(value)); }

void UiImage::SetFillShape(ImageFillShape value)
{
    if (!UiSetPropertyHelper::ChangeValue(m_FillShape, value))
        return;
    MarkGeometryStale();
    // The start is an index whose range depends on the shape: two values for the linear shapes, up
    // to four for the others. An old index might not exist in the new shape.
    m_FillStart = 0;
}

Material* UiImage::SplitAlphaMaterial()
{
    // The static constructor sets the cached material to null, so it has to run before the cache
    // is filled.
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiImage>());
    // Fetched on first use, and again if the engine counts the cached one as null.
    if (IsNull(s_SplitAlphaMaterial))
        s_SplitAlphaMaterial = Canvas::GetETC1SupportedCanvasMaterial();
    return s_SplitAlphaMaterial;
}

bool UiImage::HasSliceBorder()
{
    Sprite* sprite = GetShownSprite();
    if (IsNull(sprite))
        return false;
    const Vector4 border = sprite->get_border();
    // The dot product is the sum of the squared sides, so one side is enough: (0, 0, 4, 0) gives
    // 16.
    return Vector4::Dot(border, border) > 0.0f;
}

// Tells how many sprite pixels cover one canvas unit. A sprite at 200 on a canvas at 100 gives 2,
// so 64 sprite pixels span 32 units. Callers divide pixel sizes by it.
float UiImage::GetPixelsPerUnitRatio()
{
    Sprite* sprite = GetShownSprite();
    const float spritePixels = !IsNull(sprite) ? sprite->get_pixelsPerUnit() : kDefaultPixelsPerUnit;
    Canvas* canvas = GetCanvas();
    const float canvasPixels = !IsNull(canvas) ? canvas->get_referencePixelsPerUnit() : kDefaultPixelsPerUnit;
    return spritePixels / canvasPixels;
}

Material* UiImage::ImageGetMaterial()
{
    // An assigned material wins over the split alpha one, even for a sprite that has a separate
    // alpha texture.
    if (!IsNull(m_AssignedMaterial))
        return m_AssignedMaterial;
    Sprite* sprite = GetShownSprite();
    if (!IsNull(sprite) && !IsNull(sprite->get_associatedAlphaSplitTexture()))
        return SplitAlphaMaterial();
    return GetDefaultMaterial();
}

// A sprite waiting for its atlas returns its null texture here; the fallback is for images without
// any sprite.
Texture* UiImage::ImageGetMainTexture()
{
    Sprite* sprite = GetShownSprite();
    if (!IsNull(sprite))
        return sprite->get_texture();
    return MaterialTextureOrBlank();
}

void UiImage::ImagePushMaterial()
{
    BasePushMaterial();
    Sprite* sprite = GetShownSprite();
    if (IsNull(sprite))
    {
        // Takes off an alpha texture that an earlier sprite may have left on the renderer.
        GetUiRenderer()->SetAlphaTexture(nullptr);
        return;
    }
    Texture2D* alpha = sprite->get_associatedAlphaSplitTexture();
    if (!IsNull(alpha))
        GetUiRenderer()->SetAlphaTexture(alpha);
}

void UiImage::ImageSizeToContent()
{
    Sprite* sprite = GetShownSprite();
    if (IsNull(sprite))
        return;
    const Rect rect = sprite->get_rect();
    const float ratio = GetPixelsPerUnitRatio();
    RectTransform* own = GetOwnRect();
    // With the anchors at one point the size delta is the full size and no longer depends on the
    // parent's.
    own->set_anchorMax(own->get_anchorMin());
    // A 64 by 32 sprite with a ratio of 2 becomes 32 by 16 units.
    own->set_sizeDelta(Vector2 { rect.m_Width / ratio, rect.m_Height / ratio });
    MarkAllStale();
}

float UiImage::get_IdealWidth()
{
    Sprite* sprite = GetShownSprite();
    if (IsNull(sprite))
        return 0.0f;
    // Sliced and tiled images can stretch or repeat their middle to suit, so just the two borders
    // count. Left 8 and right 12 with a ratio of 2 ask for 10 units; without borders the answer is
    // 0.
    if (m_ImageMode == DrawNineSlice || m_ImageMode == DrawTiled)
    {
        const Vector4 border = sprite->get_border();
        return (border.x + border.z) / GetPixelsPerUnitRatio();
    }
    return sprite->get_rect().m_Width / GetPixelsPerUnitRatio();
}

float UiImage::get_IdealHeight()
{
    Sprite* sprite = GetShownSprite();
    if (IsNull(sprite))
        return 0.0f;
    // The same rule as for the width, with the bottom (y) and top (w) borders.
    if (m_ImageMode == DrawNineSlice || m_ImageMode == DrawTiled)
    {
        const Vector4 border = sprite->get_border();
        return (border.y + border.w) / GetPixelsPerUnitRatio();
    }
    return sprite->get_rect().m_Height / GetPixelsPerUnitRatio();
}

// Decides whether a screen point counts as a hit by comparing the sprite's alpha there with the
// floor. The point goes from the screen to the rectangle, then to sprite pixels, then to texture
// coordinates. Where there is nothing to sample, the answer is a hit.
bool UiImage::AcceptsHit(Vector2 screenPoint, Camera* eventCamera)
{
    if (m_HitAlphaFloor <= 0.0f)
        return true;
    // Alpha does not go above 1 in an ordinary texture, so nothing could pass.
    if (m_HitAlphaFloor > 1.0f)
        return false;
    Sprite* sprite = GetShownSprite();
    if (IsNull(sprite))
        return true;
    // A sprite still waiting for its atlas has no texture to test.
    Texture2D* texture = sprite->get_texture();
    if (IsNull(texture))
        return true;

    Vector2 local {};
    RectTransform* own = GetOwnRect();
    // The point could not be projected into the rectangle's plane, so there is no place to test.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(own, screenPoint, eventCamera, &local))
        return false;
    const Rect snapped = GetPixelSnappedRect();
    const Vector2 pivot = own->get_pivot();
    // The local point is measured from the pivot; this moves the origin to the lower left corner.
    // With pivot 0.5 and width 100, x from -50 to 50 becomes 0 to 100.
    local.x += pivot.x * snapped.m_Width;
    local.y += pivot.y * snapped.m_Height;
    local = MapToSpritePixels(local, snapped);

    const Rect t = sprite->get_textureRect();
    // Places the point within the sprite's part of the texture, then normalises it. For a part
    // starting at 64 and 32 wide in a texture 256 wide, x = 16 gives 80 / 256 = 0.3125.
    const float u = Mathf::Lerp(t.m_XMin, t.m_XMin + t.m_Width, local.x / t.m_Width) / static_cast<float>(texture->get_width());
    const float v = Mathf::Lerp(t.m_YMin, t.m_YMin + t.m_Height, local.y / t.m_Height) / static_cast<float>(texture->get_height());
    // A tightly packed sprite has no rectangle of its own in the texture to sample.
    if (!std::isfinite(u) || !std::isfinite(v))
        return true;
    // Reading a pixel can throw when the texture's data is not readable by scripts.
    try
    {
        return texture->GetPixelBilinear(u, v).a >= m_HitAlphaFloor;
    }
    catch (const OrvaneExceptionWrapper& raised)
    {
        auto* exception = static_cast<System::Exception*>(raised.Exception());
        // Engine exceptions alone are turned into a log entry; anything else passes on to the
        // caller.
        if (!OrvaneIsInstance(exception, OrvaneClassOf<VorelException>()))
            throw;
        Debug::LogErrorContext(
            System::String_Concat3(OrvaneNewString(kUnreadableLead), exception->get_Message(), OrvaneNewString(kUnreadableTrail)), this);
        // Matches what the logged message says: the image stays clickable as a whole.
        return true;
    }
}

// Converts a point measured from the rectangle's lower left corner into sprite pixels, undoing the
// way the draw mode lays out the sprite. The shown sprite is used without a null check, so callers
// must make sure there is one, as AcceptsHit does.
Vector2 UiImage::MapToSpritePixels(Vector2 local, Rect rect)
{
    const Rect spriteRect = GetShownSprite()->get_rect();
    const Vector2 spriteSize = spriteRect.get_size();
    // These modes scale the sprite as a whole: x = 25 in a rectangle 100 wide maps to 16 in a
    // sprite 64 wide.
    if (m_ImageMode == DrawStretched || m_ImageMode == DrawFilled)
        return Vector2 { local.x * spriteSize.x / rect.m_Width, local.y * spriteSize.y / rect.m_Height };

    const Vector4 border = GetShownSprite()->get_border();
    const float ratio = GetPixelsPerUnitRatio();
    // Borders are stored in sprite pixels, so they are brought to canvas units before being fitted
    // to the rectangle.
    const Vector4 fitted = FitBorders(Vector4 { border.x / ratio, border.y / ratio, border.z / ratio, border.w / ratio }, rect);
    const Vector2 rectSize = rect.get_size();
    // Axis 0 pairs components x and z (left, right) and axis 1 pairs y and w (bottom, top), hence
    // the axis + 2.
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const float low = fitted.get_Item(axis);
        const float high = fitted.get_Item(axis + 2);
        const float size = rectSize.get_Item(axis);
        const float spriteExtent = spriteSize.get_Item(axis);
        float value = local.get_Item(axis);
        // Inside the low border the value is kept as it is.
        if (value <= low)
            continue;
        // Take size 100, sprite 32, borders 8 and ratio 1. Near the far edge the distance to that
        // edge is kept: 95 becomes 95 - 68 = 27, 5 short of the end in both. In the middle, the
        // sliced mode maps 8-92 linearly onto 8-24, so 50 becomes 16; the tiled mode repeats the
        // 16 middle pixels, so 50 becomes 42 mod 16 + 8 = 18.
        if (size - value <= high)
            value -= size - spriteExtent;
        else if (m_ImageMode == DrawNineSlice)
            value = Mathf::Lerp(border.get_Item(axis), spriteExtent - border.get_Item(axis + 2), Mathf::InverseLerp(low, size - high, value));
        else
            value = Mathf::Repeat(value - low, spriteExtent - border.get_Item(axis) - border.get_Item(axis + 2)) + border.get_Item(axis);
        local.set_Item(axis, value);
    }
    return local;
}

// Stored values skip the setters, so their ranges are restored here. The start may be 0 or 1 for a
// linear shape and 0 to 3 for the others: 2 is reset to 0 with FillLinearX but kept with
// FillSweep360.
void UiImage::OnAfterDeserialize()
{
    const bool linear = m_FillShape == FillLinearX || m_FillShape == FillLinearY;
    if (m_FillStart < 0 || (m_FillStart > 1 && linear) || m_FillStart > 3)
        m_FillStart = 0;
    m_FillFraction = Mathf::Clamp01(m_FillFraction);
}

void UiImage::OnEnable()
{
    UiMaskableGraphic::OnEnable();
    // Waiting requires a live image, so a sprite assigned while disabled is looked at now.
    WatchForAtlas();
}

void UiImage::OnDisable()
{
    UiMaskableGraphic::OnDisable();
    // A disabled image does not wait; OnEnable puts it back if its sprite still has no texture.
    if (m_AwaitingAtlas)
        UnwatchList(this);
}

// Keeps the static list from holding on to an image that is going away.
void UiImage::OnDestroy()
{
    if (m_AwaitingAtlas)
        UnwatchList(this);
}

// Brings the waiting list in line with the image's present state. It can be called at any time,
// since nothing happens when the flag already agrees.
void UiImage::WatchForAtlas()
{
    Sprite* sprite = GetShownSprite();
    // Waiting means live, with a sprite, but with no texture behind that sprite yet.
    const bool waiting = IsLive() && !IsNull(sprite) && IsNull(sprite->get_texture());
    if (waiting && !m_AwaitingAtlas)
        WatchList(this);
    else if (!waiting && m_AwaitingAtlas)
        UnwatchList(this);
}

void UiImage::WatchList(UiImage* image)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiImage>());
    // Subscribes once for all images, when the first one has to wait.
    if (!s_AtlasHookInstalled)
    {
        // Kept in a static field, so one delegate object serves throughout. Its target is null
        // because the handler is a static method.
        if (s_AtlasHandler == nullptr)
            s_AtlasHandler = OrvaneNewDelegate<System::Action1<U2D::SpriteAtlas*>>(nullptr, &UiImage::RebindOnAtlas);
        U2D::SpriteAtlasManager::add_atlasRegistered(s_AtlasHandler);
        s_AtlasHookInstalled = true;
    }
    // Keeps an image from being listed twice; a second entry would outlive the single removal in
    // UnwatchList.
    if (image->m_AwaitingAtlas)
        return;
    s_AwaitingAtlas->Add(image);
    image->m_AwaitingAtlas = true;
}

void UiImage::UnwatchList(UiImage* image)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiImage>());
    // Removal searches the list, so the callers test the flag first.
    s_AwaitingAtlas->Remove(image);
    image->m_AwaitingAtlas = false;
}

// Runs when an atlas is registered and releases the waiting images whose sprite belongs to it. The
// walk goes backwards so that removing an entry does not shift those still to be visited.
void UiImage::RebindOnAtlas(U2D::SpriteAtlas* atlas)
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiImage>());
    // Marking an image runs its listeners, which may take other images off the list: the index is
    // checked against the list as it is now on every step.
    for (int32_t i = s_AwaitingAtlas->get_Count() - 1; i >= 0; --i)
    {
        // If listeners cut the list to 2 entries while i was 4, the steps for 3 and 2 are skipped
        // and the walk goes on at 1.
        if (i >= s_AwaitingAtlas->get_Count())
            continue;
        auto* image = static_cast<UiImage*>(s_AwaitingAtlas->get_Item(i));
        if (IsNull(image))
        {
            s_AwaitingAtlas->RemoveAt(i);
            // The engine may count the image as null while its managed object is still there; then
            // the flag is cleared so that it agrees with the list.
            if (image != nullptr)
                image->m_AwaitingAtlas = false;
            continue;
        }
        // The sprite belongs to another atlas, so the image keeps waiting.
        if (!atlas->CanBindTo(image->GetShownSprite()))
            continue;
        // Taken off the list before being marked: listeners run by MarkAllStale may change the
        // list, and i might then point at another image.
        s_AwaitingAtlas->RemoveAt(i);
        image->m_AwaitingAtlas = false;
        image->MarkAllStale();
    }
}
}

using VorelEngine::UI::ImageDrawMode;
using VorelEngine::UI::ImageFillShape;
using VorelEngine::UI::UiBehaviourBase;
using VorelEngine::UI::UiGraphic;
using VorelEngine::UI::UiImage;

// The two enums register just a name and System::Enum as base; their bodies add nothing.
ORVANE_CLASS(ImageDrawMode, "VorelEngine.UI", "ImageDrawMode", kUiModule, System::Enum) {}
ORVANE_CLASS(ImageFillShape, "VorelEngine.UI", "ImageFillShape", kUiModule, System::Enum) {}

// Describes UiImage to the managed runtime. Names, flags and slots here are what managed callers
// and virtual calls go by, so a new override needs its slot here as well as its code.
ORVANE_CLASS(UiImage, "VorelEngine.UI", "UiImage", kUiModule, VorelEngine::UI::UiMaskableGraphic)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiLayoutSource);
    ORVANE_INTERFACE(VorelEngine::ICanvasHitFilter);
    ORVANE_INTERFACE(VorelEngine::ISerializationCallbackReceiver);
    ORVANE_FIELD(m_BaseSprite, kOrvaneFieldPrivate);
    // Marked as not serialized, like the hit floor and the waiting flag below: these last only as
    // long as the running object.
    ORVANE_FIELD(m_ReplacementSprite, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_ImageMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_KeepAspect, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DrawCentre, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FillShape, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FillFraction, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SweepClockwise, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FillStart, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_HitAlphaFloor, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_AwaitingAtlas, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    DescribeUiStoredFields(builder, OrvaneClassOf<UiImage>(), "UiImage");
    ORVANE_STATIC_FIELD(s_SplitAlphaMaterial, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_SliceEdges, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_SliceUvs, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_QuadCorners, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_QuadUvs, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_AwaitingAtlas, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_AtlasHookInstalled, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_AtlasHandler, kOrvaneFieldPrivate);
    // The function that OrvaneEnsureClassInitialized relies on to create the waiting list.
    ORVANE_STATIC_CONSTRUCTOR(&UiImage::cctor);
    ORVANE_METHOD(".ctor", &UiImage::ctor, kOrvaneInstance, kOrvaneNotVirtual);

    ORVANE_METHOD("GetBaseSprite", &UiImage::GetBaseSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetBaseSprite", &UiImage::SetBaseSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetReplacementSprite", &UiImage::GetReplacementSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetReplacementSprite", &UiImage::SetReplacementSprite, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetImageMode", &UiImage::GetImageMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetImageMode", &UiImage::SetImageMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetKeepAspect", &UiImage::GetKeepAspect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetKeepAspect", &UiImage::SetKeepAspect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDrawCentre", &UiImage::GetDrawCentre, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetDrawCentre", &UiImage::SetDrawCentre, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFillShape", &UiImage::GetFillShape, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFillShape", &UiImage::SetFillShape, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFillFraction", &UiImage::GetFillFraction, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFillFraction", &UiImage::SetFillFraction, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetSweepClockwise", &UiImage::GetSweepClockwise, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSweepClockwise", &UiImage::SetSweepClockwise, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetFillStart", &UiImage::GetFillStart, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetFillStart", &UiImage::SetFillStart, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_alphaHitTestMinimumThreshold", &UiImage::get_alphaHitTestMinimumThreshold, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_alphaHitTestMinimumThreshold", &UiImage::set_alphaHitTestMinimumThreshold, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_eventAlphaThreshold", &UiImage::get_eventAlphaThreshold, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_eventAlphaThreshold", &UiImage::set_eventAlphaThreshold, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SplitAlphaMaterial", &UiImage::SplitAlphaMaterial, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("HasSliceBorder", &UiImage::HasSliceBorder, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetPixelsPerUnitRatio", &UiImage::GetPixelsPerUnitRatio, kOrvaneInstance, kOrvaneNotVirtual);

    // These five replace UiGraphic's virtual methods. The C++ names carry an Image prefix, but the
    // registered name and slot are what make the override.
    ORVANE_METHOD("GetMaterial", &UiImage::ImageGetMaterial, kOrvaneInstance, UiGraphic::kSlotGetMaterial);
    ORVANE_METHOD("GetMainTexture", &UiImage::ImageGetMainTexture, kOrvaneInstance, UiGraphic::kSlotGetMainTexture);
    ORVANE_METHOD("SizeToContent", &UiImage::ImageSizeToContent, kOrvaneInstance, UiGraphic::kSlotSizeToContent);
    ORVANE_METHOD("PushMaterial", &UiImage::ImagePushMaterial, kOrvaneInstance, UiGraphic::kSlotPushMaterial);
    ORVANE_METHOD("OnPopulateMesh", &UiImage::ImageOnPopulateMesh, kOrvaneInstance, UiGraphic::kSlotOnPopulateMesh);

    // The layout, hit test and serialization methods take no virtual slot; they serve the
    // interfaces declared at the top of this block.
    ORVANE_METHOD("MeasureHorizontal", &UiImage::MeasureHorizontal, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MeasureVertical", &UiImage::MeasureVertical, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastWidth", &UiImage::get_LeastWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealWidth", &UiImage::get_IdealWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchWidth", &UiImage::get_StretchWidth, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LeastHeight", &UiImage::get_LeastHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IdealHeight", &UiImage::get_IdealHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_StretchHeight", &UiImage::get_StretchHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_SourcePriority", &UiImage::get_SourcePriority, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AcceptsHit", &UiImage::AcceptsHit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MapToSpritePixels", &UiImage::MapToSpritePixels, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnBeforeSerialize", &UiImage::OnBeforeSerialize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnAfterDeserialize", &UiImage::OnAfterDeserialize, kOrvaneInstance, kOrvaneNotVirtual);

    // Overrides of the base behaviour's messages, through which an image joins and leaves the
    // waiting list as its state changes.
    ORVANE_METHOD("OnEnable", &UiImage::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &UiImage::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("OnDestroy", &UiImage::OnDestroy, kOrvaneInstance, UiBehaviourBase::kSlotOnDestroy);
    ORVANE_METHOD("WatchForAtlas", &UiImage::WatchForAtlas, kOrvaneInstance, kOrvaneNotVirtual);
    // Static, as one list serves all images; the image concerned is passed in as an argument.
    ORVANE_METHOD("WatchList", &UiImage::WatchList, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("UnwatchList", &UiImage::UnwatchList, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RebindOnAtlas", &UiImage::RebindOnAtlas, kOrvaneStatic, kOrvaneNotVirtual);
}
