/*
 * Checks how variants are scored, cached, refused and removed, for single programs and for pass
 * states that share refused sets between stages. A test device stands in for the real one; it can
 * be told to refuse a program type, and it counts what it creates and destroys. Tests that need it
 * declare it before their programs, so that it is still current when the programs release their
 * variants at the end of the scope. Variants are listed in a fixed order, and expectations name
 * them by index.
 */
#include "Runtime/Shaders/Tintrix/Program.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Tintrix/PassState.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"

namespace
{
using Tintrix::Program;
using Tintrix::SubProgram;

// The shadow flag test needs kA to lie outside the shadow keywords 5 to 7.
const int32_t kA = 40;
const int32_t kB = 41;
const int32_t kC = 42;
const int32_t kPlainType = 0;    // a program type every device may create
const int32_t kRefusedType = 99; // refused by the test device when asked to

ShaderKeywordSet Keywords(std::initializer_list<int32_t> indices)
{
    ShaderKeywordSet set;
    for (int32_t index : indices)
        set.Enable(index);
    return set;
}

SubProgram* NewVariant(const ShaderKeywordSet& keywords, int32_t type = kPlainType)
{
    dynamic_array<uint8_t> code(kMemDynamicArray);
    // One byte makes the code non-empty, so a test can tell that creating the GPU program freed
    // it.
    code.push_back(1);
    return NewObjectWithLabel<SubProgram>(kMemShader, core::string("Test/Shader"), type, code, nullptr, keywords);
}

// A program of the stage's variants, in order; released at the end of the scope.
struct ScopedProgram
{
    explicit ScopedProgram(std::initializer_list<ShaderKeywordSet> variants, int32_t type = kPlainType)
        : program(NewObjectWithLabel<Program>(kMemShader, kMemShader, static_cast<int32_t>(variants.size()), 1))
    {
        // The program takes ownership of each variant, so tests never delete the ones they get
        // back.
        for (const ShaderKeywordSet& keywords : variants)
            program->AddSubProgram(NewVariant(keywords, type));
    }
    // Gives up the reference from creation instead of deleting, since a pass state may hold
    // another.
    ~ScopedProgram() { program->Release(); }
    Program* operator->() const { return program; }

    Program* program;
};

SubProgram* Find(Program& program, const ShaderKeywordSet& request, int32_t* outStatus = nullptr)
{
    // -1 is no look-up outcome, so a 0 read afterwards proves that FindVariant wrote it.
    int32_t status = -1;
    SubProgram* found = program.FindVariant(request, nullptr, status);
    if (outStatus != nullptr)
        *outStatus = status;
    return found;
}

// For {C,B} the five variants score 0, -16, 1 - 16 = -15, 1 and 1, so index 3 wins as the first of
// the tied pair. FindBestVariant creates no GPU program, so no device is needed.
TEST(TintrixProgram, BestVariantMatchesMostRequestedKeywordsWithoutExtras)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int32_t> request;
        int32_t expectedIndex;
    };
    ScopedProgram program({ Keywords({}), Keywords({ kA }), Keywords({ kA, kB }), Keywords({ kB }), Keywords({ kC }) });
    const Case cases[] = {
        { "{A} prefers {A} to {} and {A,B}", { kA }, 1 },
        { "{A,B} takes the exact set", { kA, kB }, 2 },
        { "{} takes the empty variant", {}, 0 },
        { "{C,B} ties {B} and {C}: the first listed", { kC, kB }, 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(program->GetSubProgram(c.expectedIndex), program->FindBestVariant(Keywords(c.request))) << c.what;
}

TEST(TintrixProgram, ScoreCountsSharedKeywordsLessSixteenPerExtraInAllFourWords)
{
    struct Case
    {
        std::initializer_list<int32_t> variant;
        std::initializer_list<int32_t> request;
        int32_t expected;
    };
    // Keywords 1, 65, 129 and 193 put one bit in each word. Adding 2, 66 and 130 to the variant
    // makes three extras, 4 - 3 * 16 = -44. The last case uses the first and last bit of every
    // word, and its request-only keyword 5 costs nothing.
    const Case cases[] = {
        { {}, { kA }, 0 },
        { { kA }, { kA }, 1 },
        { { kA, kB }, { kA }, -15 },
        { { 1, 65, 129, 193 }, { 1, 65, 129, 193 }, 4 },
        { { 1, 65, 129, 193, 2, 66, 130 }, { 1, 65, 129, 193 }, 4 - 48 },
        { { 0, 63, 64, 127, 128, 191, 192, 255 }, { 0, 63, 64, 127, 128, 191, 192, 255, 5 }, 8 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Tintrix::ScoreVariant(Keywords(c.variant), Keywords(c.request)));
}

// Both variants have one extra keyword and score -16, so this also shows that a negative score
// still yields an answer rather than null.
TEST(TintrixProgram, EqualScoresKeepTheFirstVariant)
{
    ScopedProgram program({ Keywords({ kB }), Keywords({ kC }) });
    EXPECT_EQ(-16, Tintrix::ScoreVariant(Keywords({ kB }), Keywords({})));
    EXPECT_EQ(program->GetSubProgram(0), program->FindBestVariant(Keywords({})));
}

TEST(TintrixProgram, EmptyProgramAnswersNullAndCachesNothingUnlessItHasAProgramID)
{
    ScopedProgram empty({});
    int32_t status = -1;
    // With no variants and the program ID still -1, FindVariant returns before it hashes the set
    // or touches the cache.
    EXPECT_EQ(nullptr, Find(*empty.program, Keywords({ kA }), &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(0u, empty->GetVariantCache().GetSize());

    // Any ID other than -1 lets the look-up go on: scoring finds no variant, and that null is
    // stored.
    empty->SetGpuProgramID(7);
    EXPECT_EQ(nullptr, Find(*empty.program, Keywords({ kA })));
    EXPECT_EQ(1u, empty->GetVariantCache().GetSize()) << "a null answer is cached";
}

// The null renderer refuses nothing, so the first look-up is cached and the refusal below comes
// from the explicit call alone.
TEST(TintrixProgram, CachedAnswerIsReturnedWithoutRescoringUntilVariantsAreRemoved)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    ScopedProgram program({ Keywords({ kA }), Keywords({ kB }) });
    SubProgram* first = Find(*program.program, Keywords({ kA }));
    ASSERT_EQ(program->GetSubProgram(0), first);

    // Rescoring would now skip {A}; the cache still answers with it.
    program->MarkVariantUnsupported(Keywords({ kA }));
    EXPECT_EQ(first, Find(*program.program, Keywords({ kA })));

    dynamic_array<ShaderKeywordSet> removed(kMemDynamicArray);
    removed.push_back(Keywords({ kA }));
    // Removal empties the cache, which would otherwise still point at the destroyed {A}.
    program->RemoveVariantsIn(removed);
    EXPECT_EQ(32u, program->GetVariantCache().GetBucketCount());
    EXPECT_EQ(0u, program->GetVariantCache().GetSize());
    ASSERT_EQ(1, program->GetSubProgramCount());
    // Only {B} is left. It scores -16 for {A} but is still returned, since any variant not refused
    // beats none.
    EXPECT_EQ(program->GetSubProgram(0), Find(*program.program, Keywords({ kA })));
    EXPECT_EQ(1, device->subProgramsDestroyed);
}

TEST(TintrixProgram, GpuProgramIsCreatedOnlyForTheChosenVariantAndOnlyOnce)
{
    ScopedProgramTestDevice device(kGfxRendererOpenGLES3x);
    ScopedProgram program({ Keywords({ kA }), Keywords({ kB }) });
    // Adding variants creates no GPU programs; that waits for the first look-up that chooses one.
    EXPECT_EQ(0, device->programsCreated);

    SubProgram* chosen = Find(*program.program, Keywords({ kB }));
    ASSERT_EQ(program->GetSubProgram(1), chosen);
    EXPECT_EQ(1, device->programsCreated);
    ASSERT_NE(nullptr, chosen->GetGpuProgram());
    EXPECT_EQ(nullptr, program->GetSubProgram(0)->GetGpuProgram());
    EXPECT_TRUE(chosen->GetCode().empty()) << "the code is freed once the program exists";
    ASSERT_EQ(1u, device->debugNames.size());
    EXPECT_EQ("Test/Shader", device->debugNames[0]);

    // The repeated look-up is answered by the cache and never reaches program creation. The direct
    // call below returns early because the program exists.
    Find(*program.program, Keywords({ kB }));
    chosen->EnsureGpuProgram();
    EXPECT_EQ(1, device->programsCreated);
}

TEST(TintrixProgram, RefusedVariantIsReportedThenNeverChosenAgain)
{
    ScopedProgramTestDevice device(kGfxRendererOpenGLES3x);
    device->refusedTypes.insert(kRefusedType);
    ScopedProgram program({ Keywords({ kA }) });
    // Added without a GPU program, so the refusal cannot be seen yet and the variant is kept at
    // index 1. For {A,B} it scores 2 against 1 for {A} and is chosen first.
    program->AddSubProgram(NewVariant(Keywords({ kA, kB }), kRefusedType));

    ShaderKeywordSet refused;
    int32_t status = -1;
    SubProgram* found = program->FindVariant(Keywords({ kA, kB }), &refused, status);
    EXPECT_EQ(program->GetSubProgram(1), found);
    EXPECT_EQ(Tintrix::kVariantRefused, status);
    // Passing refused makes the look-up mark the variant's own set, which the retry below depends
    // on.
    EXPECT_EQ(Keywords({ kA, kB }), refused);
    EXPECT_EQ(0u, program->GetVariantCache().GetSize()) << "a refused answer is not cached";

    // The caller retries: the refused variant is skipped.
    EXPECT_EQ(program->GetSubProgram(0), program->FindVariant(Keywords({ kA, kB }), &refused, status));
    // status still held kVariantRefused before the retry; FindVariant resets it at the start of
    // each call.
    EXPECT_EQ(0, status);
}

// The device is told to refuse the type, yet the null renderer overrides that: the look-up
// succeeds and the refused list stays empty.
TEST(TintrixProgram, NullDeviceAcceptsVariantsWhateverTheirProgramsReport)
{
    ScopedProgramTestDevice device(kGfxRendererNull);
    device->refusedTypes.insert(kRefusedType);
    ScopedProgram program({ Keywords({ kA }) }, kRefusedType);
    int32_t status = -1;
    EXPECT_EQ(program->GetSubProgram(0), Find(*program.program, Keywords({ kA }), &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, program->GetUnsupportedVariantCount());
}

TEST(TintrixProgram, AddingAVariantWhoseProgramWasRefusedKeepsOnlyItsKeywords)
{
    ScopedProgramTestDevice device(kGfxRendererMetal);
    device->refusedTypes.insert(kRefusedType);
    ScopedProgram program({});
    SubProgram* variant = NewVariant(Keywords({ kA }), kRefusedType);
    // Creating the program before adding lets AddSubProgram see the refusal at once, unlike a
    // variant whose program is made on first use.
    variant->EnsureGpuProgram();
    // The variant is destroyed inside this call, so the pointer must not be used afterwards.
    program->AddSubProgram(variant);

    // False although a variant was received, because none was kept.
    EXPECT_FALSE(program->HasSubPrograms());
    EXPECT_EQ(1, program->GetUnsupportedVariantCount());
    EXPECT_EQ(1, device->subProgramsDestroyed);
}

TEST(TintrixProgram, ShadowFlagFollowsTheShadowKeywords)
{
    // Keyword 8 lies just past the shadow range, so it checks the upper bound.
    ScopedProgram plain({ Keywords({ kA }), Keywords({ 8 }) });
    plain->UpdateShadowVariantFlag();
    EXPECT_FALSE(plain->HasShadowVariants());
    for (int32_t shadowKeyword : { 5, 6, 7 })
    {
        ScopedProgram shadowed({ Keywords({ kA }), Keywords({ shadowKeyword }) });
        // Needed before reading the flag, which adding variants leaves unchanged.
        shadowed->UpdateShadowVariantFlag();
        EXPECT_TRUE(shadowed->HasShadowVariants()) << shadowKeyword;
    }
}

TEST(TintrixVariantCache, KeepsEveryAnswerAcrossGrowthAndResets)
{
    Tintrix::VariantCache cache;
    EXPECT_EQ(32u, cache.GetBucketCount());
    // Made-up non-null addresses: the cache stores and returns pointers without following them.
    SubProgram* const marker = reinterpret_cast<SubProgram*>(uintptr_t(0x1000));
    for (int32_t index = 0; index < 200; ++index)
    {
        const ShaderKeywordSet keywords = Keywords({ index });
        // Every third answer is null, to show that a stored null is told apart from a missing one.
        cache.Insert(keywords, Tintrix::VariantCache::Hash(keywords), index % 3 == 0 ? nullptr : marker + index);
    }
    EXPECT_EQ(200u, cache.GetSize());
    // The index doubles at the 17th, 33rd, 65th and 129th answer: 64, 128, 256, 512. At 200
    // answers, 400 is within 512, so it stays there.
    EXPECT_EQ(512u, cache.GetBucketCount()) << "never more than half full";
    for (int32_t index = 0; index < 200; ++index)
    {
        const ShaderKeywordSet keywords = Keywords({ index });
        // No entry holds marker itself, as index 0 stores null, so a matching value proves that
        // Find wrote it.
        SubProgram* value = marker;
        ASSERT_TRUE(cache.Find(keywords, Tintrix::VariantCache::Hash(keywords), value)) << index;
        EXPECT_EQ(index % 3 == 0 ? nullptr : marker + index, value);
    }
    SubProgram* value = nullptr;
    // {1} and {2} are both stored, but a set matches only as a whole.
    const ShaderKeywordSet absent = Keywords({ 1, 2 });
    EXPECT_FALSE(cache.Find(absent, Tintrix::VariantCache::Hash(absent), value));

    cache.Reset();
    EXPECT_EQ(32u, cache.GetBucketCount());
    const ShaderKeywordSet first = Keywords({ 0 });
    EXPECT_FALSE(cache.Find(first, Tintrix::VariantCache::Hash(first), value));
}

// The fragment stage refuses {B} while the vertex stage has a {B} of a type the device may create.
// Both must lose it, so that the stages keep offering the same sets. {A} is left in each, so
// neither program ends up empty.
TEST(TintrixPassStatePrograms, RefusedVariantsAreRemovedFromEveryStage)
{
    ScopedProgramTestDevice device(kGfxRendererOpenGLES3x);
    device->refusedTypes.insert(kRefusedType);
    ScopedProgram vertex({ Keywords({ kA }), Keywords({ kB }) });
    ScopedProgram fragment({ Keywords({ kA }) });
    fragment->AddSubProgram(NewVariant(Keywords({ kB }), kRefusedType));

    Tintrix::PassState state;
    state.SetStageProgram(1, vertex.program);
    state.SetStageProgram(2, fragment.program);
    // One reference belongs to the scope and one to the pass state.
    EXPECT_EQ(2, vertex->GetRefCount());
    EXPECT_FALSE(state.HasUnsupportedVariants());

    ShaderKeywordSet refused;
    int32_t status = -1;
    // {B} scores 1 against -16 for {A}, so the refused type is chosen and its set lands on the
    // fragment program's list, ready to be merged into the pass.
    fragment->FindVariant(Keywords({ kB }), &refused, status);
    ASSERT_EQ(Tintrix::kVariantRefused, status);
    state.MergeUnsupported(*fragment.program);
    EXPECT_TRUE(state.HasUnsupportedVariants());

    state.RemoveUnsupportedVariants();
    EXPECT_FALSE(state.HasUnsupportedVariants());
    ASSERT_EQ(1, vertex->GetSubProgramCount());
    EXPECT_EQ(Keywords({ kA }), vertex->GetVariantKeywords()[0]);
    ASSERT_EQ(1, fragment->GetSubProgramCount());
    EXPECT_FALSE(state.HasEmptyProgram());
}

// The count of 1 at the end shows that the pass state kept no reference to the program it turned
// down.
TEST(TintrixPassStatePrograms, ProgramWithoutVariantsMarksThePassAndIsNotKept)
{
    ScopedProgram empty({});
    Tintrix::PassState state;
    state.SetStageProgram(1, empty.program);
    EXPECT_TRUE(state.HasEmptyProgram());
    EXPECT_EQ(nullptr, state.GetStageProgram(1));
    EXPECT_EQ(1, empty->GetRefCount());
}
}

// The render thread destroys sub-programs on the real device for the threaded client, which is
// the current device then: the GPU program goes to the destroying device, never the current one.
TEST(TintrixProgram, ADeviceDestroyingASubProgramDestroysItsGpuProgramItself)
{
    ScopedProgramTestDevice current(kGfxRendererOpenGLES3x);
    // This device is never made current, so the GPU program below is created by the other one. The
    // separate counters then show which device destroyed it.
    ProgramTestDevice destroying(kGfxRendererOpenGLES3x);
    SubProgram* variant = NewVariant(Keywords({ kA }));
    variant->EnsureGpuProgram();
    ASSERT_NE(nullptr, variant->GetGpuProgram());
    destroying.DestroySubProgram(variant);
    EXPECT_EQ(1, destroying.programsDestroyed);
    EXPECT_EQ(0, current->programsDestroyed);
}
