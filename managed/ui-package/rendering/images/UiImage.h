#pragma once
// The UI graphic that draws a sprite: stretched, nine-sliced by the sprite's border, tiled, or
// partly filled along a line or a sweep. Reports the sprite's natural size to layout, can size its
// rectangle to the sprite, accepts raycasts only where the sprite's texture is opaque enough, draws
// alpha-split textures with the canvas's alpha-split material, and waits for the atlas of a sprite
// that has no texture yet. Main thread only; the geometry scratch arrays are shared by all images.
#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/math/Vector4.h"
#include "managed/ui-package/rendering/UiMaskableGraphic.h"

namespace VorelEngine
{
struct Sprite;
namespace U2D
{
struct SpriteAtlas;
}
}

namespace VorelEngine::UI
{
enum ImageDrawMode : int32_t
{
    DrawStretched = 0,  // one quad
    DrawNineSlice = 1,  // nine parts cut by the sprite's border
    DrawTiled = 2,      // the sprite's centre repeated
    DrawFilled = 3,     // partly filled, by the fill shape
};

enum ImageFillShape : int32_t
{
    FillLinearX = 0,
    FillLinearY = 1,
    FillSweep90 = 2,
    FillSweep180 = 3,
    FillSweep360 = 4,
};

struct UiImage : UiMaskableGraphic
{
    // An image never needs more vertices than one mesh can take.
    static constexpr int64_t kVertexLimit = 64999;

    Sprite* m_BaseSprite;           // stored; may be null
    Sprite* m_ReplacementSprite;    // shown instead of the base sprite when set; may be null
    ImageDrawMode m_ImageMode;      // stored
    bool m_KeepAspect;              // stored; stretched and filled modes only
    bool m_DrawCentre;              // stored; nine-slice and tiled modes only
    ImageFillShape m_FillShape;     // stored
    float m_FillFraction;           // stored; 0 to 1
    bool m_SweepClockwise;          // stored
    int32_t m_FillStart;            // stored; 0 or 1 for linear fills, 0 to 3 for sweeps
    float m_HitAlphaFloor;          // least texture alpha that a raycast hits
    bool m_AwaitingAtlas;           // exactly while the image is in s_AwaitingAtlas

    static Material* s_SplitAlphaMaterial;                  // fetched on first use
    static OrvaneArrayOf<Vector2>* s_SliceEdges;            // four grid lines, positions
    static OrvaneArrayOf<Vector2>* s_SliceUvs;              // four grid lines, texture coordinates
    static OrvaneArrayOf<Vector3>* s_QuadCorners;           // (min, min), (min, max), (max, max), (max, min)
    static OrvaneArrayOf<Vector3>* s_QuadUvs;               // the uvs of those corners, z 0
    static System::Collections::Generic::List<OrvaneObject*>* s_AwaitingAtlas;  // images, each at most once
    static bool s_AtlasHookInstalled;
    static System::Action1<U2D::SpriteAtlas*>* s_AtlasHandler;  // RebindOnAtlas, made once

    static void cctor();
    void ctor();

    Sprite* GetBaseSprite() { return m_BaseSprite; }
    void SetBaseSprite(Sprite* sprite);
    // The sprite shown: the replacement when set, else the base sprite.
    Sprite* GetReplacementSprite() { return GetShownSprite(); }
    void SetReplacementSprite(Sprite* sprite);
    Sprite* GetShownSprite();

    ImageDrawMode GetImageMode() { return m_ImageMode; }
    void SetImageMode(ImageDrawMode value);
    bool GetKeepAspect() { return m_KeepAspect; }
    void SetKeepAspect(bool value);
    bool GetDrawCentre() { return m_DrawCentre; }
    void SetDrawCentre(bool value);
    ImageFillShape GetFillShape() { return m_FillShape; }
    // A changed shape starts its fill from origin 0 again.
    void SetFillShape(ImageFillShape value);
    float GetFillFraction() { return m_FillFraction; }
    // Clamped to 0 to 1 before it is compared.
    void SetFillFraction(float value);
    bool GetSweepClockwise() { return m_SweepClockwise; }
    void SetSweepClockwise(bool value);
    int32_t GetFillStart() { return m_FillStart; }
    void SetFillStart(int32_t value);
    float get_alphaHitTestMinimumThreshold() { return m_HitAlphaFloor; }
    void set_alphaHitTestMinimumThreshold(float value) { m_HitAlphaFloor = value; }
    // Deprecated: the complement of the hit threshold.
    float get_eventAlphaThreshold() { return 1.0f - m_HitAlphaFloor; }
    void set_eventAlphaThreshold(float value) { m_HitAlphaFloor = 1.0f - value; }

    static Material* SplitAlphaMaterial();
    bool HasSliceBorder();
    // Sprite pixels per canvas unit: the sprite's pixels per unit (100 without a sprite) over the
    // canvas's reference pixels per unit (100 without a canvas).
    float GetPixelsPerUnitRatio();

    // Graphic overrides.
    Material* ImageGetMaterial();
    Texture* ImageGetMainTexture();
    void ImageSizeToContent();
    void ImagePushMaterial();
    void ImageOnPopulateMesh(VertexHelper* vertices);

    // Layout source.
    void MeasureHorizontal() {}
    void MeasureVertical() {}
    float get_LeastWidth() { return 0.0f; }
    float get_IdealWidth();
    float get_StretchWidth() { return -1.0f; }
    float get_LeastHeight() { return 0.0f; }
    float get_IdealHeight();
    float get_StretchHeight() { return -1.0f; }
    int32_t get_SourcePriority() { return 0; }

    // Hit filter: where the texture is at least as opaque as the threshold. An unreadable texture
    // hits everywhere and logs one error per call.
    bool AcceptsHit(Vector2 screenPoint, Camera* eventCamera);
    // A point of the snapped rectangle (origin at its lower-left corner) in sprite pixels.
    Vector2 MapToSpritePixels(Vector2 local, Rect rect);

    // Serialization callbacks: out-of-range fill settings are repaired on load.
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

    // Engine messages.
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // Atlas waiting: an image whose shown sprite has no texture joins the list until an atlas that
    // holds the sprite is registered, or until it is disabled, destroyed or shows another sprite.
    void WatchForAtlas();
    static void WatchList(UiImage* image);
    static void UnwatchList(UiImage* image);
    static void RebindOnAtlas(U2D::SpriteAtlas* atlas);

    // Geometry.
    Vector4 ComputeDrawBox(bool keepAspect);
    Vector4 FitBorders(Vector4 border, Rect rect);
    void FillStretched(VertexHelper* vertices, bool keepAspect);
    void FillNineSlice(VertexHelper* vertices);
    void FillTiled(VertexHelper* vertices);
    void FillPartial(VertexHelper* vertices, bool keepAspect);
    static void EmitQuad(VertexHelper* vertices, Vector2 minCorner, Vector2 maxCorner, Color32 colour, Vector2 uvMin, Vector2 uvMax);
    static void EmitQuad(VertexHelper* vertices, OrvaneArrayOf<Vector3>* corners, Color32 colour, OrvaneArrayOf<Vector3>* uvs);
    // Cuts the quad to the part a ray from the corner sweeps through the fill's share of 90
    // degrees; false when nothing of it is drawn.
    static bool SweepCut(OrvaneArrayOf<Vector3>* corners, OrvaneArrayOf<Vector3>* uvs, float fill, bool clockwise, int32_t corner);
    static void SweepCutCorners(OrvaneArrayOf<Vector3>* points, float cosine, float sine, bool invert, int32_t corner);

private:
    // Stores a changed setting and marks the geometry stale.
    template<class T>
    void SetGeometrySetting(T& field, T value);
    void SetSprite(Sprite*& field, Sprite* sprite);
    // Tiles that fit the vertex limit; logs once when the wanted tiles do not.
    void LimitTiles(int64_t& across, int64_t& down, float width, float height, float& tileWidth, float& tileHeight, bool border);
};
}
