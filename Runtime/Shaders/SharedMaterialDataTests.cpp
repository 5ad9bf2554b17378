/*
 * Tests the shared material record: its start values, the independence of a copy, the rules of the
 * two lists and applying a pass without a material. The first two tests need no device; the last
 * one installs a test device and builds a small runtime shader, so that the choice of a variant
 * can be observed.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"

TEST(SharedMaterialData, StartsEmptyAndCopiesWithACountOfOne)
{
    // The label appears twice: the first places the object in memory, the second goes to the
    // constructor for the record's own containers.
    SharedMaterialData* original = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
    EXPECT_EQ(original->GetRefCount(), 1);
    EXPECT_EQ(original->shader, nullptr);
    EXPECT_EQ(original->properties.GetPropertyCount(), 0);
    EXPECT_TRUE(original->keywords.IsEmpty());
    EXPECT_EQ(original->flags, 0);

    // Gives nearly all fields a value other than the default, so that a field forgotten in the
    // copy constructor would show below.
    original->properties.SetFloat(5, 0.5f, 0);
    original->keywords.Enable(25);
    original->variantHash = 7;
    original->stateHash = 8;
    original->flags = SharedMaterialData::kBuilt | SharedMaterialData::kInstancingVariants;
    original->materialID = 1234;
    original->SetPassDisabled(20, true);
    original->SetTagOverride(14, 40);

    // A render node keeps the record while the owner goes on with a private copy.
    original->Retain();
    SharedMaterialData* copy = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, *original);
    // The count goes from 1 to 2 with Retain and back to 1 here, so the original stays alive for
    // the comparisons until its last Release.
    original->Release();
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetMemoryLabel(), kMemMaterial);
    // Changes the copy and then reads both records: the original must keep 0.5 and the override
    // 40, which proves that neither the sheet nor the list is shared.
    copy->properties.SetFloat(5, 0.75f, 0);
    copy->SetTagOverride(14, 0);
    EXPECT_EQ(original->properties.GetFloatAt(0), 0.5f);
    EXPECT_EQ(copy->properties.GetFloatAt(0), 0.75f);
    EXPECT_EQ(original->GetTagOverride(14), 40);
    EXPECT_EQ(copy->GetTagOverride(14), 0);
    EXPECT_TRUE(copy->keywords.IsEnabled(25));
    EXPECT_EQ(copy->variantHash, 7u);
    EXPECT_EQ(copy->stateHash, 8u);
    // Equal because both flags set above are among those the copy constructor carries over.
    EXPECT_EQ(copy->flags, original->flags);
    EXPECT_EQ(copy->materialID, 1234);
    EXPECT_TRUE(copy->IsPassDisabled(20));
    original->Release();
    copy->Release();
}

TEST(SharedMaterialData, TagOverridesStaySortedWithOneEntryPerTag)
{
    SharedMaterialData data(kMemMaterial);
    // Inserted out of order, with tag 4 twice: the second value replaces the first, leaving 4 with
    // 9, 14 with 2 and 17 with 3.
    data.SetTagOverride(17, 3);
    data.SetTagOverride(4, 1);
    data.SetTagOverride(14, 2);
    data.SetTagOverride(4, 9);
    ASSERT_EQ(data.tagOverrides.size(), 3u);
    EXPECT_EQ(data.tagOverrides[0].tag, 4);
    EXPECT_EQ(data.tagOverrides[0].value, 9);
    EXPECT_EQ(data.tagOverrides[1].tag, 14);
    EXPECT_EQ(data.tagOverrides[2].tag, 17);
    // Tag 5 lies between 4 and 14, so the lookup ends early and reports no override.
    EXPECT_EQ(data.GetTagOverride(5), 0);
    data.SetTagOverride(14, 0);
    EXPECT_EQ(data.tagOverrides.size(), 2u);

    data.SetPassDisabled(19, true);
    // Disabling again must not add a second entry, or the single enable below would leave the pass
    // disabled.
    data.SetPassDisabled(19, true);
    EXPECT_EQ(data.disabledPasses.size(), 1u);
    data.SetPassDisabled(19, false);
    EXPECT_FALSE(data.IsPassDisabled(19));
}

TEST(SharedMaterialData, ApplyPassAddsTheRecordsKeywordsForTheCallOnly)
{
    enum { kKeywordA = 202, kKeywordB = 203 };
    ScopedProgramTestDevice device(kGfxRendererNull);
    // The vertex stage has a plain and an {A} variant, the fragment stage a plain one.
    SerializedPass record;
    record.m_State.m_Name = "MAIN";
    record.m_ProgramMask = (1u << 1) | (1u << 2);
    SerializedSubProgram keyed;
    keyed.m_KeywordSet.Enable(kKeywordA);
    // The plain variant comes first, so finding keyword A in the chosen program cannot be the
    // result of simply taking the first one.
    record.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
    record.m_Programs[1].m_SubPrograms.push_back(keyed);
    record.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
    SerializedSubShader subShader;
    subShader.m_Passes.push_back(record);
    SerializedShader parsed;
    parsed.m_Name = "Test/SharedApply";
    parsed.m_SubShaders.push_back(subShader);
    dynamic_array<PPtr<Shader> > dependencies(kMemTempAlloc);
    Tintrix::RuntimeShader* runtime = Tintrix::RuntimeShader::CreateFromSerialized(parsed, dependencies, true, nullptr);
    ASSERT_EQ(runtime->GetSubShaderCount(), 1);

    SharedMaterialData data(kMemMaterial);
    data.keywords.Enable(kKeywordA);
    ShaderPassContext context;
    // The context holds B alone. Variant A can be chosen only if the record's keywords join in,
    // and B must still be there afterwards.
    context.keywords.Enable(kKeywordB);
    Tintrix::SubProgram* programs[Tintrix::kPassStageCount] = {};
    // A result of -1 would mean that the pass was not applied; other values are accepted. The
    // shader, grab map and override are left null.
    EXPECT_NE(data.ApplyPass(context, nullptr, *runtime->GetSubShader(0).GetPass(0), nullptr, programs, nullptr), -1);
    ASSERT_NE(programs[1], nullptr);
    EXPECT_TRUE(programs[1]->GetKeywords().IsEnabled(kKeywordA));
    ShaderKeywordSet onlyB;
    onlyB.Enable(kKeywordB);
    // Compares the whole set, so both a leftover A and a lost B would fail.
    EXPECT_EQ(context.keywords, onlyB);
    DeleteObjectWithLabel(runtime, kMemShader);
}
