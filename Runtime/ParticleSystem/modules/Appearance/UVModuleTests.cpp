/*
 * These tests run the module through its three kinds of use: stored settings, sheet positions and
 * sprite binding. Position tests build particles with chosen ages, call Update on a NaN-filled
 * buffer and compare the results with values worked out by hand. Sprite tests create real
 * textures, sprites and a particle renderer, then read the frame records and the renderer's
 * property sheet after PrepareSprites. Small local helpers do the setup, so each test changes just
 * the fields it is about.
 */
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Gives the module a default constructor, since UVModule itself needs a memory label, and passes
// its transfer straight through under the same type name.
struct UVNode
{
    UVModule module { kMemParticles };
    static const char* GetTypeString() { return "UVModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// The module's sheet positions of `count` particles at the given ages, in a buffer of whole
// groups whose unwritten entries are NaN.
std::vector<float> SheetPositions(UVModule& module, const std::vector<float>& ages)
{
    ParticleArrays particles(kMemParticles);
    MakeTestParticles(particles, ages.size());
    for (size_t index = 0; index < ages.size(); ++index)
        particles.agePercent[index] = ages[index];
    // Holds 64 entries, and one group beyond the rounded count is returned, so a test can use at
    // most 60 ages.
    alignas(16) float sheet[64];
    for (float& entry : sheet)
        entry = NAN;
    module.Update(particles, sheet);
    // The extra group lets a test see that nothing was written past the rounded count: five ages
    // return 12 entries, of which the last four should still be NaN.
    return std::vector<float>(sheet, sheet + (ages.size() + 3) / 4 * 4 + 4);
}

// A flat curve at `value`: the curve mode with scalar 1 and both keys at `value`.
void SetFlatCurve(MinMaxCurve& curve, float value)
{
    // The value sits in the keys and the scalar stays 1. This way a test can reach negative
    // values, which the scalar range of 0 to 0.9999 does not allow.
    curve.Reset(kMinMaxCurveSingleCurve, 1.0f);
    AssignKeys(curve.GetMaxCurve(), { Keyframe(0.0f, value), Keyframe(1.0f, value) });
    // Runs after the keys are assigned, because the built form is derived from them.
    curve.SetOptimized(curve.BuildCurves());
}
}

// Puts a value outside its range into nearly every limited field, then checks that two different
// readers bring each one back to the nearest limit.
TEST(UVModule, StoredSettingsReadBackInsideTheirRanges)
{
    UVNode stored;
    UVModule& module = stored.module;
    module.tilesX = 0;
    module.tilesY = -3;
    module.cycles = 0.25f;
    module.flipU = 1.5f;
    module.flipV = -0.5f;
    module.mode = 7;
    module.animationType = -1;
    module.rowIndex = 9;  // left for the consistency check
    module.frameOverTime.Reset(kMinMaxCurveScalar, 1.0f);
    module.startFrame.Reset(kMinMaxCurveTwoScalars, 2.0f);
    module.startFrame.minScalar = -1.0f;
    // Transfer clamps each field only after passing it on, so these bytes still hold the bad
    // values, while `stored` itself is corrected by the write. Building the type tree first would
    // correct the fields before they were written.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    UVNode binary, converted;
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    // The second reader goes through the type tree, so it shows that the clamping does not depend
    // on the plain binary path.
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    for (const UVNode* read : { &binary, &converted })
    {
        const UVModule& m = read->module;
        EXPECT_EQ(1, m.tilesX);
        EXPECT_EQ(1, m.tilesY);
        EXPECT_EQ(1.0f, m.cycles);
        EXPECT_EQ(1.0f, m.flipU);
        EXPECT_EQ(0.0f, m.flipV);
        EXPECT_EQ(1, m.mode);
        EXPECT_EQ(0, m.animationType);
        // Out of range for a single row of tiles, yet kept, because Transfer does not clamp the
        // row.
        EXPECT_EQ(9, m.rowIndex);
        EXPECT_EQ(0.9999f, m.frameOverTime.scalar);
        EXPECT_EQ(0.9999f, m.startFrame.scalar);
        EXPECT_EQ(0.0f, m.startFrame.minScalar);
    }
}

TEST(UVModule, TheSpritesListKeepsItsStoredLengthAndResetKeepsTheFirstEntry)
{
    UVNode stored;
    stored.module.sprites.clear();
    TypeTree tree;
    BuildTypeTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    UVNode binary, converted;
    // A new module starts with one null entry. Checking this first shows that reading an empty
    // list really removed it.
    ASSERT_EQ(1u, binary.module.sprites.size());
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    EXPECT_EQ(0u, binary.module.sprites.size());
    EXPECT_EQ(0u, converted.module.sprites.size());

    UVModule module(kMemParticles);
    module.sprites.clear();
    // Only the instance IDs are compared afterwards, so no objects are created for them.
    for (int32_t id : { 4, 6, 8 })
        module.sprites.push_back(UVModuleSprite { PPtr<Object>(InstanceID(id)) });
    module.Reset();
    ASSERT_EQ(1u, module.sprites.size());
    EXPECT_EQ(InstanceID(4), module.sprites[0].sprite.GetInstanceID());

    // Set after Reset, which puts tilesY back to 1. With four rows the last valid index is 3, so 9
    // becomes 3, -2 becomes 0 and 2 stays.
    module.tilesY = 4;
    for (const std::pair<int32_t, int32_t>& rows : { std::pair(9, 3), std::pair(-2, 0), std::pair(2, 2) })
    {
        module.rowIndex = rows.first;
        module.CheckConsistency();
        EXPECT_EQ(rows.second, module.rowIndex) << rows.first;
    }
}

// Follows the position through plain playback, repeated cycles, constants, negative curves and
// very large cycle counts.
TEST(UVModule, TheWholeSheetPositionIsTheCycleFractionAndNeverReachesOne)
{
    UVModule module(kMemParticles);
    module.tilesX = module.tilesY = 4;
    std::vector<float> sheet = SheetPositions(module, { 50.0f, 100.0f, 75.0f });
    // The default curve rises from 0 to 0.9999 over the lifetime, so half the age gives 0.49995
    // and the full age stays just short of wrapping.
    EXPECT_FLOAT_EQ(0.49995f, sheet[0]);
    EXPECT_FLOAT_EQ(0.9999f, sheet[1]);

    module.cycles = 2.0f;
    sheet = SheetPositions(module, { 50.0f, 75.0f });
    EXPECT_FLOAT_EQ(0.9999f, sheet[0]);
    // At 75 percent the curve gives 0.749925. Two cycles make that 1.49985, and the fraction left
    // is 0.49985. The tolerance covers the bits lost when the whole part is subtracted.
    EXPECT_NEAR(0.49985f, sheet[1], 1e-6f);

    // Constants: one value for every entry of the whole groups.
    module.cycles = 1.0f;
    module.frameOverTime.Reset(kMinMaxCurveScalar, 0.75f);
    module.startFrame.Reset(kMinMaxCurveScalar, 0.5f);
    // Five particles fill two groups. 0.75 + 0.5 = 1.25 leaves 0.25, and these numbers are exact
    // in binary, so the comparison can be exact too.
    sheet = SheetPositions(module, { 10.0f, 20.0f, 30.0f, 40.0f, 50.0f });
    for (size_t index = 0; index < 8; ++index)
        EXPECT_EQ(0.25f, sheet[index]) << index;
    EXPECT_TRUE(std::isnan(sheet[8]));

    // A curve below zero wraps downward; one a hair below a whole number stays below 1.
    module.startFrame.Reset(kMinMaxCurveScalar, 0.0f);
    SetFlatCurve(module.frameOverTime, -0.25f);
    EXPECT_EQ(0.75f, SheetPositions(module, { 10.0f })[0]);
    SetFlatCurve(module.frameOverTime, -1e-9f);
    const float below = SheetPositions(module, { 10.0f })[0];
    EXPECT_LT(below, 1.0f);
    // Subtracting the floor of -1 from -1e-9 rounds to 1, so the result must be the largest float
    // below 1.
    EXPECT_EQ(std::nextafter(1.0f, 0.0f), below);

    // So many cycles that no fraction is left: the start of a frame, not a wrapped integer.
    module.frameOverTime.Reset(kMinMaxCurveScalar, 0.5f);
    module.cycles = 1e10f;
    // Half of 1e10 is 5e9, which is beyond the int range and already a whole float, so it is its
    // own floor and the fraction is 0.
    EXPECT_EQ(0.0f, SheetPositions(module, { 10.0f })[0]);
}

// Checks fixed rows against hand-computed positions, then checks that random rows reach every row
// and do not change with age.
TEST(UVModule, ASingleRowMapsThePositionIntoItsRowsShare)
{
    struct Case { int32_t tiles, rowIndex; float expected; };
    // With a constant 0.5, each expected value is the row's start plus half a row. For 4 tiles and
    // row 2 that is 0.5 + 0.5 * 0.25 = 0.625. The cases with 5 tiles pin down the rounding of a
    // row size that has no exact float: row 4 starts at about 0.6, and half a row adds 0.1.
    const Case cases[] = {
        { 4, 2, 0.625f },   // row 2 of 4 from 0.5, half way along
        { 4, 10, 0.875f },  // clamped to row 3
        { 4, -1, 0.125f },  // row 0
        { 5, 1, 0.1f },     // 5 x 0.19999999 floors to row 0
        { 5, 4, 0.7f },     // row 3
    };
    for (const Case& test : cases)
    {
        UVModule module(kMemParticles);
        module.tilesX = module.tilesY = test.tiles;
        module.animationType = 1;
        // Random rows are on by default and would make rowIndex irrelevant.
        module.randomRow = false;
        module.rowIndex = test.rowIndex;
        module.frameOverTime.Reset(kMinMaxCurveScalar, 0.5f);
        EXPECT_NEAR(test.expected, SheetPositions(module, { 30.0f })[0], 1e-6f) << test.tiles << " tiles, row " << test.rowIndex;
    }

    // Random rows spread over the sheet and keep their row for life.
    UVModule module(kMemParticles);
    module.tilesX = module.tilesY = 4;
    module.animationType = 1;
    // All particles share one age and the default curve reads no random number, so any difference
    // between their positions comes from the row draw.
    std::vector<float> ages(40, 10.0f);
    const std::vector<float> young = SheetPositions(module, ages);
    std::fill(ages.begin(), ages.end(), 90.0f);
    const std::vector<float> old = SheetPositions(module, ages);
    bool rows[4] = {};
    for (size_t index = 0; index < 40; ++index)
    {
        // Dividing by the row size of 0.25 and truncating gives the row. Ages of 10 and 90 percent
        // lie well inside a row, so rounding cannot push a position over its edge.
        const int row = int(young[index] / 0.25f);
        ASSERT_EQ(row, int(old[index] / 0.25f)) << index;
        // The min keeps the array index in bounds should a position ever reach 1.
        rows[std::min(row, 3)] = true;
    }
    EXPECT_TRUE(rows[0] && rows[1] && rows[2] && rows[3]);
}

namespace
{
typedef ParticleModuleBindingTest UVBindingTest;
}

// Writes through the property binding by name, so it covers the name table, the index decoding and
// the clamping together.
TEST_F(UVBindingTest, CurveScalarWritesStayWithinTheFrameRange)
{
    m_Binding.SetFloat(*m_System, "UVModule.startFrame.scalar", 3.0f);
    EXPECT_EQ(0.9999f, m_Binding.GetFloat(*m_System, "UVModule.startFrame.scalar"));
    m_Binding.SetFloat(*m_System, "UVModule.frameOverTime.minScalar", -2.0f);
    // Read from the module directly, which shows that the write reached the field and not just the
    // binding's own getter.
    EXPECT_EQ(0.0f, m_System->GetModules().uv.frameOverTime.minScalar);
    m_Binding.SetFloat(*m_System, "UVModule.enabled", 0.0005f);
    // A value this close to zero counts as off, although it is not zero.
    EXPECT_FALSE(m_System->GetModules().uv.enabled);
}

namespace
{
// Sprites cut from textures, and a particle renderer to bind them to.
class UVSpritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Atlas = MakeTexture(256, 256);
        m_Owner = CreateGameObject("Emitter", "Transform", nullptr);
        m_Renderer = static_cast<ParticleSystemRenderer*>(AddComponentUnchecked(*m_Owner, &ParticleSystemRenderer::s_TypeRecord));
        m_Module.enabled = true;
        m_Module.mode = 1;
        // The constructor leaves one null entry; clearing it lets each test start from an empty
        // list.
        m_Module.sprites.clear();
        m_MainTex.Init("_MainTex");
    }
    void TearDown() override
    {
        m_Module.PrepareSprites(*m_Renderer);  // nothing applied may stay behind
        // The game object goes first, with the renderer on it, so the textures and sprites are
        // destroyed after the component that may refer to them.
        DestroyObjectImmediate(m_Owner);
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    Texture2D* MakeTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        // An EXPECT and not an ASSERT, because gtest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32));
        // The list keeps everything created here and in MakeSprite, so TearDown can destroy it
        // even when a test stops early.
        m_Objects.push_back(texture);
        return texture;
    }
    Sprite* MakeSprite(Texture2D* texture, const Rectf& rect, Vector2f pivot = Vector2f(0.5f, 0.5f))
    {
        Sprite* sprite = static_cast<Sprite*>(Object::Produce(&Sprite::s_TypeRecord, &Sprite::s_TypeRecord, 0, kMemSprites, kCreateObjectDefault));
        sprite->m_Rect = rect;
        sprite->m_Pivot = pivot;
        sprite->GetRenderData().texture = texture;
        // PrepareSprites reads the texture and rectangle from the render data, so both are filled
        // in directly.
        sprite->GetRenderData().textureRect = rect;
        m_Objects.push_back(sprite);
        return sprite;
    }
    void SetSprites(std::initializer_list<Object*> entries)
    {
        m_Module.sprites.clear();
        for (Object* entry : entries)
            m_Module.sprites.push_back(UVModuleSprite { PPtr<Object>(entry) });
    }
    // The "_MainTex" the renderer's own properties hold, or -1 without them.
    int32_t BoundTexture() const
    {
        // Looks at the member itself, because asking through EnsureCustomProperties could create
        // the sheet whose absence is being tested.
        const ShaderPropertySheet* sheet = m_Renderer->m_CustomProperties;
        if (sheet == nullptr)
            return -1;
        const int32_t index = sheet->FindPropertyIndex(m_MainTex.index, kShaderPropertyTexture);
        return index < 0 ? -1 : sheet->GetTextureRecordAt(index).textureID;
    }
    // The renderer's "_MaskInteractionEnabled", or -1 without it.
    float MaskFlag() const
    {
        FastPropertyName mask;
        mask.Init("_MaskInteractionEnabled");
        const ShaderPropertySheet* sheet = m_Renderer->m_CustomProperties;
        // A missing sheet and a missing property both end as -1, which differs from the flag value
        // of 1 that the tests expect.
        const int32_t index = sheet != nullptr ? sheet->FindPropertyIndex(mask.index, kShaderPropertyFloat) : -1;
        return index < 0 ? -1.0f : sheet->GetFloatAt(index);
    }
    // Compares the texture rectangle and the size scale. Pivot offsets are left to the tests that
    // set a pivot.
    void ExpectFrame(size_t frame, float u0, float v0, float u1, float v1, float width, float height)
    {
        const SpriteFrameData& data = m_Module.spriteFrames[frame];
        EXPECT_FLOAT_EQ(u0, data.uvMin[0]) << frame;
        EXPECT_FLOAT_EQ(v0, data.uvMin[1]) << frame;
        EXPECT_FLOAT_EQ(u1, data.uvMax[0]) << frame;
        EXPECT_FLOAT_EQ(v1, data.uvMax[1]) << frame;
        EXPECT_FLOAT_EQ(width, data.sizeScale[0]) << frame;
        EXPECT_FLOAT_EQ(height, data.sizeScale[1]) << frame;
    }

    UVModule m_Module { kMemParticles };
    Texture2D* m_Atlas = nullptr;
    GameObject* m_Owner = nullptr;
    ParticleSystemRenderer* m_Renderer = nullptr;
    FastPropertyName m_MainTex;
    std::vector<Object*> m_Objects;
};
}

// Three sprites cut from one 256 by 256 atlas, the last twice as wide as the first and with its
// pivot in a corner.
TEST_F(UVSpritesTest, SpritesOfOneAtlasGiveTheirRectanglesSizesAndTheAtlasAsMainTexture)
{
    Sprite* a = MakeSprite(m_Atlas, Rectf(0.0f, 0.0f, 64.0f, 64.0f));
    Sprite* b = MakeSprite(m_Atlas, Rectf(64.0f, 0.0f, 64.0f, 64.0f));
    Sprite* c = MakeSprite(m_Atlas, Rectf(128.0f, 0.0f, 128.0f, 64.0f), Vector2f(0.0f, 0.0f));
    SetSprites({ a, b, c });
    m_Module.PrepareSprites(*m_Renderer);
    ASSERT_EQ(3u, m_Module.spriteFrames.size());
    ExpectFrame(0, 0.0f, 0.0f, 0.25f, 0.25f, 1.0f, 1.0f);
    ExpectFrame(1, 0.25f, 0.0f, 0.5f, 0.25f, 1.0f, 1.0f);
    // The third rectangle runs from 128 to 256, so 0.5 to 1 across. Its size of 128 by 64 over the
    // first sprite's width of 64 gives 2 by 1.
    ExpectFrame(2, 0.5f, 0.0f, 1.0f, 0.25f, 2.0f, 1.0f);
    EXPECT_EQ(0.0f, m_Module.spriteFrames[0].pivotOffset[0]);
    // The pivot at 0 gives an offset of 0.5, while the centered default pivot above gives 0.
    EXPECT_EQ(0.5f, m_Module.spriteFrames[2].pivotOffset[1]);
    EXPECT_EQ(int32_t(m_Atlas->GetTextureID().m_ID), BoundTexture());
    EXPECT_TRUE(m_Module.spriteTextureApplied);
}

// Covers what PrepareSprites skips and what it replaces: null entries, a second texture, missing
// textures and a first sprite of no width.
TEST_F(UVSpritesTest, InvalidEntriesLeaveNoGapAndMixedTexturesShowTheFirstSprite)
{
    Sprite* a = MakeSprite(m_Atlas, Rectf(0.0f, 0.0f, 64.0f, 64.0f));
    Sprite* b = MakeSprite(m_Atlas, Rectf(64.0f, 0.0f, 64.0f, 64.0f));
    SetSprites({ nullptr, a, nullptr, b });
    m_Module.PrepareSprites(*m_Renderer);
    ASSERT_EQ(2u, m_Module.spriteFrames.size());
    // Frame 1 must be the second real sprite, although that sprite is the fourth entry of the
    // list.
    ExpectFrame(1, 0.25f, 0.0f, 0.5f, 0.25f, 1.0f, 1.0f);

    Sprite* elsewhere = MakeSprite(MakeTexture(128, 128), Rectf(0.0f, 0.0f, 32.0f, 32.0f));
    SetSprites({ a, elsewhere });
    m_Module.PrepareSprites(*m_Renderer);
    ASSERT_EQ(2u, m_Module.spriteFrames.size());
    // The other sprite's own rectangle would also span 0 to 0.25, since 32 / 128 = 0.25, so the
    // size is what tells them apart: its own scale would be 32 / 64 = 0.5, not 1.
    ExpectFrame(1, 0.0f, 0.0f, 0.25f, 0.25f, 1.0f, 1.0f);  // a copy of A's
    EXPECT_EQ(int32_t(m_Atlas->GetTextureID().m_ID), BoundTexture());

    // Sprites without a usable texture, or a first one of no width, give no frame at all.
    Sprite* untextured = MakeSprite(nullptr, Rectf(0.0f, 0.0f, 16.0f, 16.0f));
    Sprite* empty = MakeSprite(MakeTexture(1, 1), Rectf(0.0f, 0.0f, 16.0f, 16.0f));
    // Created with a texture that is then taken away, so the entry is a real sprite whose texture
    // reference is null.
    empty->GetRenderData().texture = PPtr<Texture2D>();
    Sprite* narrow = MakeSprite(m_Atlas, Rectf(0.0f, 0.0f, 0.0f, 16.0f));
    // The narrow sprite comes before any valid one, so its zero width would become the divisor for
    // every size. It is skipped and the last sprite becomes the reference, with a scale of 1.
    SetSprites({ untextured, empty, narrow, b });
    m_Module.PrepareSprites(*m_Renderer);
    ASSERT_EQ(1u, m_Module.spriteFrames.size());
    ExpectFrame(0, 0.25f, 0.0f, 0.5f, 0.25f, 1.0f, 1.0f);
    for (float value : m_Module.spriteFrames[0].sizeScale)
        EXPECT_TRUE(std::isfinite(value));
}

// Walks one renderer through applying the texture, losing it for lack of sprites, and losing it
// again on a change of mode, with the mask flag checked after each loss.
TEST_F(UVSpritesTest, NoValidSpriteOrLeavingSpriteModeTakesTheTextureBackAndKeepsTheMaskFlag)
{
    m_Renderer->m_MaskInteraction = 1;
    // Publishes the flag before the module touches the sheet, so the later checks can tell whether
    // it survived the release.
    m_Renderer->UpdateMaskInteractionProperty();
    SetSprites({ MakeSprite(m_Atlas, Rectf(0.0f, 0.0f, 64.0f, 64.0f)) });
    m_Module.PrepareSprites(*m_Renderer);
    ASSERT_TRUE(m_Module.spriteTextureApplied);
    EXPECT_EQ(int32_t(m_Atlas->GetTextureID().m_ID), BoundTexture());

    SetSprites({ nullptr });
    m_Module.PrepareSprites(*m_Renderer);
    ASSERT_EQ(1u, m_Module.spriteFrames.size());
    // The default record: an empty rectangle at the origin with a scale of 1, which keeps the
    // frame list from being empty.
    ExpectFrame(0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(-1, BoundTexture());
    // Releasing drops the whole sheet, so the flag is found here only because it was published
    // again afterwards.
    EXPECT_EQ(1.0f, MaskFlag());
    EXPECT_FALSE(m_Module.spriteTextureApplied);

    // A sheet this module has set nothing in is left alone ...
    FastPropertyName other;
    other.Init("_UVSpritesTestOther");
    // The module has just given its texture back, so its own flag is false when this unrelated
    // property goes into the sheet.
    m_Renderer->EnsureCustomProperties()->SetFloat(other.index, 2.0f, 0);
    m_Module.mode = 0;
    m_Module.PrepareSprites(*m_Renderer);
    // Still present, because PrepareSprites releases nothing while spriteTextureApplied is false.
    EXPECT_GE(m_Renderer->m_CustomProperties->FindPropertyIndex(other.index, kShaderPropertyFloat), 0);
    // ... and once it has set its texture, leaving sprite mode takes the texture back and leaves
    // the renderer's mask flag in place.
    m_Module.mode = 1;
    SetSprites({ MakeSprite(m_Atlas, Rectf(0.0f, 0.0f, 64.0f, 64.0f)) });
    // Applies the texture again, which sets the flag that lets the next call, now in grid mode,
    // release the sheet.
    m_Module.PrepareSprites(*m_Renderer);
    m_Module.mode = 0;
    m_Module.PrepareSprites(*m_Renderer);
    EXPECT_EQ(-1, BoundTexture());
    EXPECT_EQ(1.0f, MaskFlag());
    EXPECT_FALSE(m_Module.spriteTextureApplied);
}
