/*
 * Each particle's age and seed become a position from 0 to just below 1 along a texture sheet, and
 * a list of sprites becomes frame records plus a bound texture. Update picks one template variant
 * from the two curve kinds and the row choice, and WritePositions then fills the buffer four
 * particles at a time. PrepareSprites works apart from it on the renderer's property sheet, and
 * spriteTextureApplied records whether that sheet has to be given back later. Transfer and the
 * property setters keep the curve scalars in range, so the position code does not check them.
 */
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"

#include <algorithm>
#include <mutex>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The three salts separate the random draws made from one particle seed, so the curve blend, the
// start frame and the row do not move together. The same seed gives the same draws on every
// update.
constexpr uint32_t kFrameOverTimeSalt = 326370691u;
constexpr uint32_t kStartFrameSalt = 1454627760u;
constexpr uint32_t kRowSalt = 2941263940u;
// Upper bound of the curve scalars. A scalar of exactly 1 would wrap to 0 in the cycle fraction
// and show the first frame where the last one is wanted.
constexpr float kFrameLimit = 0.9999f;
// Where a position would round up to 1 it becomes the largest float below, so the renderer's
// frame index stays inside the frame list.
constexpr float kBelowOne = 0.99999994f;
constexpr int32_t kTextureDimension2D = 2;

// The last column is the index that GetUVProperty and SetUVProperty decode: 0 is the switch, odd
// numbers are scalars and the even ones after 0 are minimum scalars. Reordering these numbers
// means changing both functions.
const ModulePropertyRow kUVRows[] = {
    { "UVModule.enabled", &PlainTypes::Bool, 0 },
    { "UVModule.frameOverTime.scalar", &PlainTypes::Float, 1 },
    { "UVModule.frameOverTime.minScalar", &PlainTypes::Float, 2 },
    { "UVModule.startFrame.scalar", &PlainTypes::Float, 3 },
    { "UVModule.startFrame.minScalar", &PlainTypes::Float, 4 },
};
constexpr int32_t kUVRowCount = int32_t(sizeof(kUVRows) / sizeof(kUVRows[0]));

// Truncated toward zero, then one less where that is above v. From 2^23 on every float is whole
// (and may not fit an int): it is its own floor.
Float4 Floor4(Float4 v)
{
    const Int4 whole = AbsFloat4(v) >= 8388608.0f;
    // Large lanes are replaced by 0 before the conversion, because converting a float that does
    // not fit an int is undefined. The last select puts the original value back.
    const Float4 small = whole ? SplatFloat4(0.0f) : v;
    const Float4 truncated = __builtin_convertvector(__builtin_convertvector(small, Int4), Float4);
    // Truncation moves negative values up: -0.25 becomes 0, which is above -0.25, so 1 is taken
    // off and the floor is -1.
    const Float4 floored = truncated > small ? truncated - 1.0f : truncated;
    return whole ? v : floored;
}

float Floor(float v)
{
    // Uses the four-lane version so a fixed row and a random row are floored by the same
    // arithmetic.
    return Floor4(SplatFloat4(v))[0];
}

// The fraction of v past its floor: the place within the current cycle.
Float4 CyclePosition4(Float4 v)
{
    // Negative values wrap upward: -0.25 minus its floor of -1 is 0.75. For -1e-9 the difference
    // rounds to exactly 1, which the next line replaces.
    const Float4 p = v - Floor4(v);
    return p < 1.0f ? p : SplatFloat4(kBelowOne);
}

// The single-row mapping of a cycle position into its row's share of the sheet.
struct RowShare
{
    float rowSize;
    float tilesY;
    float fixedStart;  // the row start without a random row

    // Interpolates between the row's start and its rounded end. With 4 rows, row 2 and p = 0.5
    // this is 0.5 + 0.5 * 0.25 = 0.625. Shortening the width to rowSize could change the last
    // bits.
    Float4 Map(Float4 p, Float4 rowStart) const { return rowStart + p * ((rowSize + rowStart) - rowStart); }
    // For r below 1 this is the start of a whole row. With 4 rows and r = 0.6, 2.4 floors to 2 and
    // the start is 0.5.
    Float4 RandomStart(Float4 r) const { return Floor4(tilesY * r) * rowSize; }
};

RowShare MakeRowShare(const UVModule& module)
{
    // Both counts become floats before they are multiplied, so a very large grid cannot overflow
    // an int.
    const float n = float(module.tilesX) * float(module.tilesY);
    RowShare share;
    share.rowSize = float(module.tilesX) * (1.0f / n);
    share.tilesY = float(module.tilesY);
    // Clamped again here because Transfer leaves rowIndex as stored and other code can set the
    // field without calling CheckConsistency.
    const int32_t row = module.rowIndex < 0 ? 0 : std::min(module.rowIndex, module.tilesY - 1);
    share.fixedStart = Floor(share.tilesY * (share.rowSize * float(row))) * share.rowSize;
    return share;
}

enum SheetPath : int32_t
{
    kSheetWhole,      // the whole sheet, and sprite mode
    kSheetFixedRow,   // one row, rowIndex's
    kSheetRandomRow,  // one row per particle, drawn from its seed
};

// The count must be a multiple of 4, and the sheet buffer must have room for all of it. Where age
// or seed is needed, the particle arrays are also read in whole groups, up to that count.
template<MinMaxCurveEvalClass Frame, MinMaxCurveEvalClass Start, SheetPath Path>
void WritePositions(const ModuleCurveLanes& frame, const ModuleCurveLanes& start, float cycles, const RowShare& row, const ParticleArrays& particles,
    float* sheet, size_t count)
{
    const Float4 zero = SplatFloat4(0.0f);
    if constexpr (Frame == kMinMaxCurveEvalConstant && Start == kMinMaxCurveEvalConstant && Path != kSheetRandomRow)
    {
        // The same place for every particle: computed once, the buffer only filled.
        const Float4 turns = cycles * frame.Evaluate4<Frame>(zero, zero);
        // With frame 0.75, start 0.5 and one cycle the sum is 1.25, so every entry becomes 0.25.
        Float4 value = CyclePosition4(start.Evaluate4<Start>(zero, zero) + turns);
        if constexpr (Path == kSheetFixedRow)
            value = row.Map(value, SplatFloat4(row.fixedStart));
        for (size_t group = 0; group < count; group += 4)
            StoreFloat4(sheet + group, value);
        return;
    }
    for (size_t group = 0; group < count; group += 4)
    {
        const uint32_t* seeds = particles.seed.data() + group;
        // Ages are kept as 0 to 100, while the curves are evaluated over 0 to 1.
        const Float4 t = LoadFloat4(particles.agePercent.data() + group) * 0.01f;
        // The random number is computed just for the curve kinds that read it; the others get
        // zero.
        const Float4 f = frame.Evaluate4<Frame>(t, VariantReadsRandom(Frame) ? ParticleSeedRandom4(seeds, kFrameOverTimeSalt) : zero);
        // The start curve is evaluated at time zero whatever the age, so it adds an offset that
        // stays the same while the particle ages.
        const Float4 s = start.Evaluate4<Start>(zero, VariantReadsRandom(Start) ? ParticleSeedRandom4(seeds, kStartFrameSalt) : zero);
        const Float4 turns = cycles * f;  // rounded before the sum
        Float4 value = CyclePosition4(s + turns);
        // The row mapping follows the wrap, so extra cycles repeat inside the row and do not run
        // on into the next one. The random row depends on the seed and not on age, which keeps a
        // particle in its row.
        if constexpr (Path == kSheetFixedRow)
            value = row.Map(value, SplatFloat4(row.fixedStart));
        else if constexpr (Path == kSheetRandomRow)
            value = row.Map(value, row.RandomStart(ParticleSeedRandom4(seeds, kRowSalt)));
        StoreFloat4(sheet + group, value);
    }
}

// The clamp follows the transfer, so writing stores the value as it was and then corrects the
// field, while reading corrects whatever was stored.
template<class TransferFunction>
void TransferLimited(TransferFunction& transfer, int32_t& value, const char* name, int32_t low, int32_t high)
{
    transfer.Transfer(value, name);
    value = std::clamp(value, low, high);
}

void ClampFrameCurve(MinMaxCurve& curve)
{
    ClampCurveScalarsBounded(curve, 0.0f, kFrameLimit);
}

// The name is filled in on first use. call_once makes other threads that arrive during that first
// call wait until it is ready.
const ShaderTexturePropertyName& MainTextureName()
{
    static ShaderTexturePropertyName name;
    static std::once_flag once;
    std::call_once(once, [] { name.Init("_MainTex"); });
    return name;
}

// Stands in when no sprite is valid, so the frame list still holds one record: an empty texture
// rectangle, no pivot offset and a scale of 1.
SpriteFrameData DefaultSpriteFrame()
{
    return SpriteFrameData { { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f } };
}
}

template<class TransferFunction>
void UVModuleSprite::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sprite, "sprite");
}

UVModule::UVModule(MemLabelId label)
    : sprites(label), spriteFrames(label)
{
    // The curves receive their memory label before Reset gives them their modes and scalars.
    InitCurve(frameOverTime, label);
    InitCurve(startFrame, label);
    Reset();
}

// Leaves spriteTextureApplied alone on purpose: if the texture is still bound, the next
// PrepareSprites must know that it has a sheet to give back.
void UVModule::Reset()
{
    enabled = false;
    mode = 0;
    frameOverTime.Reset(kMinMaxCurveSingleCurve, kFrameLimit);
    startFrame.Reset(kMinMaxCurveScalar, 0.0f);
    tilesX = 1;
    tilesY = 1;
    animationType = 0;
    rowIndex = 0;
    cycles = 1.0f;
    uvChannelMask = -1;
    flipU = 0.0f;
    flipV = 0.0f;
    randomRow = true;
    // An empty list gets a constructed entry first, because growing it with resize_uninitialized
    // would leave that entry without a value. After this the resize can only shrink the list.
    if (sprites.empty())
        sprites.push_back(UVModuleSprite());
    sprites.resize_uninitialized(1);
}

void UVModule::CheckConsistency()
{
    // Relies on tilesY being at least 1, which Transfer and Reset ensure.
    rowIndex = rowIndex < 0 ? 0 : std::min(rowIndex, tilesY - 1);
}

// The order of these calls is the order of the fields in binary data, so moving one breaks the
// reading of data already stored.
template<class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferLimited(transfer, mode, "mode", 0, 1);
    TransferMinMaxCurveField(transfer, frameOverTime, "frameOverTime");
    ClampFrameCurve(frameOverTime);
    TransferMinMaxCurveField(transfer, startFrame, "startFrame");
    ClampFrameCurve(startFrame);
    transfer.Transfer(tilesX, "tilesX");
    // The row computation divides by the product of both tile counts, so neither may stay at zero.
    tilesX = tilesX > 0 ? tilesX : 1;
    transfer.Transfer(tilesY, "tilesY");
    tilesY = tilesY > 0 ? tilesY : 1;
    TransferLimited(transfer, animationType, "animationType", 0, 1);
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    // Written so that NaN fails the comparison and becomes 1 as well.
    cycles = cycles >= 1.0f ? cycles : 1.0f;
    transfer.Transfer(uvChannelMask, "uvChannelMask");
    TransferClampedField(transfer, flipU, "flipU", kClampUnit);
    TransferClampedField(transfer, flipV, "flipV", kClampUnit);
    TransferBool(transfer, randomRow, "randomRow");
    transfer.Align();
    transfer.Transfer(sprites, "sprites");
    transfer.Align();
}

VOREL_INSTANTIATE_TRANSFERS(UVModule);

void UVModule::Update(const ParticleArrays& particles, float* sheet)
{
    // Five particles give a count of 8, so the caller's buffer needs room for the rounded count.
    const size_t count = (particles.Count() + 3) / 4 * 4;
    if (count == 0)
        return;
    const ModuleCurveLanes frame(frameOverTime);
    const ModuleCurveLanes start(startFrame);
    const RowShare row = MakeRowShare(*this);
    // Sprite mode takes the whole-sheet path even when the animation type asks for a single row.
    const SheetPath path = mode == 1 || animationType != 1 ? kSheetWhole : randomRow ? kSheetRandomRow : kSheetFixedRow;
    // The nested dispatch turns both curve kinds into template arguments, so the loop does not
    // have to test them for each group.
    DispatchCurveVariant(frame.variant, [&]<MinMaxCurveEvalClass Frame>() {
        DispatchCurveVariant(start.variant, [&]<MinMaxCurveEvalClass Start>() {
            switch (path)
            {
                case kSheetWhole: WritePositions<Frame, Start, kSheetWhole>(frame, start, cycles, row, particles, sheet, count); return;
                case kSheetFixedRow: WritePositions<Frame, Start, kSheetFixedRow>(frame, start, cycles, row, particles, sheet, count); return;
                case kSheetRandomRow: WritePositions<Frame, Start, kSheetRandomRow>(frame, start, cycles, row, particles, sheet, count); return;
            }
        });
    });
}

void UVModule::ReleaseSpriteTexture(Renderer& renderer)
{
    // A sheet in which this module has set nothing may hold other properties, and releasing it
    // would drop them.
    if (!spriteTextureApplied)
        return;
    renderer.ReleaseCustomPropertySheet();
    spriteTextureApplied = false;
    // The particle renderer keeps its mask-interaction flag in the same sheet.
    if (renderer.GetRendererType() == kRendererParticleSystem)
        static_cast<ParticleSystemRenderer&>(renderer).UpdateMaskInteractionProperty();
}

void UVModule::PrepareSprites(Renderer& renderer)
{
    if (!enabled || mode != 1)
    {
        ReleaseSpriteTexture(renderer);
        return;
    }
    // Makes room for the case where every entry is valid. Valid frames are packed from the front
    // and the list is cut to their number below.
    spriteFrames.resize_uninitialized(sprites.size());
    size_t valid = 0;
    // A negative width means that no valid sprite has been found yet.
    float referenceWidth = -1.0f;
    Texture2D* referenceTexture = nullptr;
    bool sameTexture = true;
    for (const UVModuleSprite& entry : sprites)
    {
        Object* object = entry.sprite;
        if (object == nullptr || !object->IsDerivedFrom(&Sprite::s_TypeRecord))
            continue;
        const SpriteRenderData& data = static_cast<Sprite*>(object)->GetRenderData();
        Texture2D* texture = data.texture;
        const Rectf& rect = data.textureRect;
        // Without a texture of some size, or beside a first sprite of no width, a frame would be
        // infinite or undefined: the sprite is skipped like an invalid entry.
        const float width = texture != nullptr ? float(texture->GetDataWidth()) : 0.0f;
        const float height = texture != nullptr ? float(texture->GetDataHeight()) : 0.0f;
        if (!(width > 0.0f && height > 0.0f) || (referenceWidth < 0.0f && !(rect.width > 0.0f)))
            continue;
        if (referenceWidth < 0.0f)
        {
            referenceTexture = texture;
            referenceWidth = rect.width;
        }
        else if (texture != referenceTexture)
        {
            sameTexture = false;
        }
        const Vector2f pivot = static_cast<Sprite*>(object)->m_Pivot;
        // In a 256 by 256 texture, a rectangle at x = 64 that is 64 wide and high spans 0.25 to
        // 0.5 across and 0 to 0.25 up. Both sizes are divided by the first sprite's width, which
        // keeps the proportions: 128 by 64 beside a width of 64 gives 2 by 1.
        spriteFrames[valid++] = SpriteFrameData { { rect.x / width, rect.y / height }, { (rect.x + rect.width) / width, (rect.y + rect.height) / height },
            { 0.5f - pivot.x, 0.5f - pivot.y }, { rect.width / referenceWidth, rect.height / referenceWidth } };
    }
    if (valid == 0)
    {
        spriteFrames.resize_uninitialized(1);
        spriteFrames[0] = DefaultSpriteFrame();
        ReleaseSpriteTexture(renderer);
        return;
    }
    spriteFrames.resize_uninitialized(valid);
    // Only one texture is bound, so rectangles cut from another would show the wrong part of it.
    // Every frame becomes the first one, and the number of frames stays.
    if (!sameTexture)
        std::fill(spriteFrames.begin() + 1, spriteFrames.end(), spriteFrames[0]);
    ShaderPropertySheet* sheet = renderer.EnsureCustomProperties();
    if (sheet == nullptr)
        return;
    sheet->SetTextureHandle(MainTextureName().texture, referenceTexture->GetTextureID(), kTextureDimension2D, 0);
    // The hash is computed after the texture is set, so that it covers the new contents.
    sheet->ComputeHash();
    spriteTextureApplied = true;
}

namespace
{
float GetUVProperty(ParticleSystem&, UVModule& module, int32_t index)
{
    MinMaxCurve* const curves[3] = { &module.frameOverTime, &module.startFrame, nullptr };
    if (index == 0)
        return PropertyBoolToValue(module.enabled);
    return GetAxisCurveScalar(curves, index);
}

void SetUVProperty(ParticleSystem&, UVModule& module, int32_t index, float value)
{
    if (index == 0)
    {
        module.enabled = PropertyValueToBool(value);
        return;
    }
    // Indices 1 and 2 belong to frameOverTime, 3 and 4 to startFrame. Index 4 is even, so it sets
    // startFrame's minimum scalar.
    MinMaxCurve& curve = index <= 2 ? module.frameOverTime : module.startFrame;
    if (index % 2 == 1)
        SetCurveScalarProperty(curve, value, 0.0f, kFrameLimit);
    else
        SetCurveMinScalarProperty(curve, value, 0.0f, kFrameLimit);
}
}

const ModulePropertyTable<UVModule> kUVProperties = {
    &ParticleSystemModules::uv, kUVRows, kUVRowCount, 0, GetUVProperty, SetUVProperty,
};
