#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class Object;
class ParticleArrays;
class Renderer;

// One frame of sprite mode, as the renderer reads it.
struct SpriteFrameData
{
    float uvMin[2];
    float uvMax[2];
    float pivotOffset[2];  // 0.5 - the sprite's normalized pivot
    float sizeScale[2];    // the sprite's texture rectangle over the first valid sprite's width
};
static_assert(sizeof(SpriteFrameData) == 32, "eight floats per frame");

// One entry of the sprites list; stored as "SpriteData" around its reference.
struct UVModuleSprite
{
    PPtr<Object> sprite;  // null or not a sprite: not a frame

    static const char* GetTypeString() { return "SpriteData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Texture-sheet animation: which frame of a grid of tiles or of a list of sprites each particle
// shows. Per particle only a position along the sheet is computed; the renderer turns it into a
// frame, texture coordinates and a blend factor.
class UVModule : public ParticleSystemModule
{
    // Gives back the renderer's sheet when this module had set its texture in it.
    void ReleaseSpriteTexture(Renderer& renderer);

public:
    explicit UVModule(MemLabelId label);
    // The defaults; the sprites list keeps its first entry (or gets a null one) and the sprite
    // frames and texture binding stay.
    void Reset();
    // rowIndex within the grid's rows.
    void CheckConsistency();

    static const char* GetTypeString() { return "UVModule"; }
    // Every field kept in its range right after it is transferred, under every serializer.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Every particle's sheet position into `sheet` (the count rounded up to 4 entries): below 1
    // on the whole sheet and in sprite mode, inside its row's share in single-row animation.
    void Update(const ParticleArrays& particles, float* sheet);
    // Sprite mode: one frame record per valid sprite and the first one's texture as the
    // renderer's "_MainTex"; otherwise (or disabled) the renderer's properties released when
    // this module had set them, a particle renderer's mask-interaction flag published again.
    void PrepareSprites(Renderer& renderer);

    int32_t mode = 0;  // 0 grid of tiles, 1 list of sprites
    MinMaxCurve frameOverTime;  // fraction of a cycle over normalized age; scalars 0-0.9999
    MinMaxCurve startFrame;     // offset at time 0; scalars 0-0.9999
    int32_t tilesX = 1;         // at least 1
    int32_t tilesY = 1;         // at least 1
    int32_t animationType = 0;  // 0 whole sheet, 1 single row
    int32_t rowIndex = 0;       // clamped by the consistency check and by the row computation
    float cycles = 1.0f;        // at least 1
    int32_t uvChannelMask = -1;  // texture-coordinate sets animated: bit 0 shown frame, 1 next
    float flipU = 0.0f;         // share mirrored left to right, 0-1
    float flipV = 0.0f;
    bool randomRow = true;
    dynamic_array<UVModuleSprite> sprites;
    dynamic_array<SpriteFrameData> spriteFrames;  // rebuilt by PrepareSprites
    bool spriteTextureApplied = false;            // this module set the renderer's "_MainTex"
};

// "enabled" and the scalars of frameOverTime and startFrame, kept within 0-0.9999.
extern const ModulePropertyTable<UVModule> kUVProperties;
using UVModulePropertyBindings = ModulePropertyBindings<UVModule, kUVProperties>;
