/*
 * Tests the graphics settings on objects created directly, without a manager slot, so each test
 * destroys what it makes. The settings tests cover the kind lookup, the stored layout and round
 * trip, what a reset keeps, and the choice of platform defines. The material tests build small
 * shaders with a chosen number of passes and carry one material slot through several calls, since
 * the result depends on what the slot already holds.
 */
#include "Runtime/Camera/Settings/GraphicsSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Doubles as the factory handed to the round-trip check. The Reset gives each new object the same
// starting values.
GraphicsSettings* MakeSettings()
{
    GraphicsSettings* settings = static_cast<GraphicsSettings*>(
        Object::Produce(&GraphicsSettings::s_TypeRecord, &GraphicsSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    return settings;
}

// Condenses the settings into one line of text for the round-trip check, so a field that is not
// printed here cannot show up in that text. Effect records are fetched by kind, not by stored
// order.
std::string DescribeSettings(GraphicsSettings& s)
{
    std::string text;
    for (int32_t kind = 0; kind < 8; ++kind)
    {
        const BuiltinShaderSettings& record = s.GetBuiltinShaderSettings(kind);
        text += std::to_string(record.m_Mode) + ":" + std::to_string(record.m_Shader.GetInstanceID()) + " ";
    }
    text += "always " + std::to_string(s.GetAlwaysIncludedShaders().size()) + " preload " + std::to_string(s.GetPreloadedShaders().size());
    text += " sort " + std::to_string(s.GetTransparencySortMode()) + " " + std::to_string(s.GetTransparencySortAxis().y);
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        const TierGraphicsSettings& t = s.GetTierSettings(tier);
        // Prints four digits per tier: rendering path 3 with useHDR 1 and the rest 0 reads "tier
        // 3010".
        text += " tier " + std::to_string(t.renderingPath) + std::to_string(t.hdrMode) + std::to_string(t.useHDR) + std::to_string(t.enableLPPV);
    }
    for (const PlatformShaderDefines& d : s.GetShaderDefinesPerShaderCompiler())
        text += " defines " + std::to_string(d.shaderPlatform) + "/" + std::to_string(d.defines_Tier1) + "/" + std::to_string(d.defines_Tier3);
    text += " lights " + std::to_string(s.GetLightsUseLinearIntensity()) + std::to_string(s.GetLightsUseColorTemperature());
    return text;
}

// A shader whose only sub-shader has passCount plain passes.
Shader* MakeShaderWithPasses(int32_t passCount)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    // The parsed form has to be complete before CreateRuntimeShader, which comes after the passes
    // are added. With passCount 0 the sub-shader is still added, only without passes.
    SerializedShader& parsed = *shader->GetParsedForm();
    parsed.m_Name = "Test/Effect";
    SerializedSubShader subShader;
    for (int32_t index = 0; index < passCount; ++index)
    {
        SerializedPass pass;
        // Bits 1 and 2 match the two m_Programs entries filled below; the mask and the entries
        // have to be kept in step.
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        SerializedSubProgram plain;
        pass.m_Programs[1].m_SubPrograms.push_back(plain);
        pass.m_Programs[2].m_SubPrograms.push_back(plain);
        subShader.m_Passes.push_back(pass);
    }
    parsed.m_SubShaders.push_back(subShader);
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    return shader;
}
}

TEST(GraphicsSettingsTest, KindsMapToTheirRecordsAndUnknownKindsToDeferred)
{
    GraphicsSettings* settings = MakeSettings();
    // Writes 10 to 17, a different value per kind. If kind 3 wrongly fell through to m_Deferred,
    // it would leave 13 there and the checks for 10 would fail.
    for (int32_t kind = 0; kind < 8; ++kind)
        settings->GetBuiltinShaderSettings(kind).m_Mode = 10 + kind;
    EXPECT_EQ(10, settings->GetBuiltinShaderSettings(8).m_Mode);
    EXPECT_EQ(10, settings->GetBuiltinShaderSettings(-3).m_Mode);
    // Compares addresses, so it shows that an unknown kind gives the very same record and not an
    // equal one.
    EXPECT_EQ(&settings->GetBuiltinShaderSettings(0), &settings->GetBuiltinShaderSettings(100));
    EXPECT_NE(&settings->GetBuiltinShaderSettings(4), &settings->GetBuiltinShaderSettings(5));

    BuiltinShaderSettings record;
    record.m_Mode = 0;
    EXPECT_FALSE(record.IsEnabled());
    record.m_Mode = 2;
    EXPECT_TRUE(record.IsEnabled());
    Object::DestroySingleObject(settings);
}

TEST(GraphicsSettingsTest, StoredFormRoundTripsWithDepthNormalsBeforeMotionVectors)
{
    GraphicsSettings* source = MakeSettings();
    // The modes 0 and 2 differ from each other and from the default 1, so a swapped or lost record
    // changes the described text.
    source->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode = 0;
    source->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Mode = 2;
    source->GetTierSettings(1).renderingPath = 3;
    source->GetTierSettings(1).useHDR = 1;
    source->GetTierSettings(2).hdrMode = 2;
    // Described as "defines 5/17/51", the decimal forms of 0x11 and 0x33.
    source->GetShaderDefinesPerShaderCompiler().push_back({ 5, 0x11u, 0x22u, 0x33u });
    source->GetPreloadedShaders().push_back(PreloadedShadersReference());
    CheckObjectThroughEverySerializer(*source, MakeSettings, DescribeSettings);

    TypeTree tree;
    BuildTypeTree(*source, tree);
    EXPECT_EQ(12, tree.Root().GetNode().m_Version);
    std::string order;
    // Joins the names of the top-level fields in stored order, so the search below succeeds only
    // when the two fields are direct neighbours.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        order += std::string(child.Name()) + " ";
    EXPECT_NE(std::string::npos, order.find("m_DepthNormals m_MotionVectors")) << order;
    // Steps from the field to its array node, then past that node's first child to the second,
    // which describes one element.
    const TypeTreeIterator preloadedElement = FindTypeTreeNode(tree, "m_PreloadedShaders").Children().Children().Next();
    ASSERT_FALSE(preloadedElement.IsNull());
    EXPECT_STREQ("PPtr<ShaderVariantCollection>", preloadedElement.Type());
    Object::DestroySingleObject(source);
}

TEST(GraphicsSettingsTest, ResetKeepsIncludedShadersAndPlatformDefinesAreChosenByPlatform)
{
    GraphicsSettings* settings = MakeSettings();
    // The id does not have to belong to a real shader, as only the number of entries is checked.
    settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(InstanceID(42)));
    settings->GetPreloadedShaders().push_back(PreloadedShadersReference());
    settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Mode = 0;
    settings->Reset();
    EXPECT_EQ(1u, settings->GetAlwaysIncludedShaders().size());
    EXPECT_TRUE(settings->GetPreloadedShaders().empty());
    EXPECT_EQ(1, settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Mode);

    settings->GetShaderDefinesPerShaderCompiler().push_back({ 9, 1u, 2u, 3u });
    // The miss is tried before the match: the defines still hold their initial zeros here, which
    // they would not after platform 9 had been selected.
    settings->SelectPlatformShaderDefines(4);
    EXPECT_EQ(0u, settings->GetCurrentPlatformShaderDefines().defines_Tier1) << "no entry for the platform";
    settings->SelectPlatformShaderDefines(9);
    EXPECT_EQ(3u, settings->GetCurrentPlatformShaderDefines().defines_Tier3);
    Object::DestroySingleObject(settings);
}

TEST(GraphicsSettingsTest, BuiltinMaterialNeedsEnoughPassesAndFollowsTheShader)
{
    Shader* twoPasses = MakeShaderWithPasses(2);
    Shader* threePasses = MakeShaderWithPasses(3);
    Shader* another = MakeShaderWithPasses(3);
    BuiltinShaderSettings motionVectors;
    Material* slot = nullptr;

    // A default record has no shader, so the call returns before it can log or touch the slot.
    GetBuiltinShaderMaterial(motionVectors, slot, 3);
    EXPECT_EQ(nullptr, slot) << "no shader: nothing, quietly";

    motionVectors.m_Shader = PPtr<Shader>(twoPasses);
    {
        // The braces limit the recorder to this one call, so the count of 1 cannot include
        // messages from later steps.
        LogRecorder log;
        GetBuiltinShaderMaterial(motionVectors, slot, 3);
        EXPECT_EQ(1u, log.WithPrefix("This custom render path shader needs to have at least 3 passes.").size());
    }
    EXPECT_EQ(nullptr, slot);

    motionVectors.m_Shader = PPtr<Shader>(threePasses);
    GetBuiltinShaderMaterial(motionVectors, slot, 3);
    ASSERT_NE(nullptr, slot);
    // Kept to tell a re-targeted material from a newly created one once the shader changes.
    Material* first = slot;
    EXPECT_EQ(threePasses, first->GetShader());

    motionVectors.m_Shader = PPtr<Shader>(another);
    GetBuiltinShaderMaterial(motionVectors, slot, 3);
    EXPECT_EQ(first, slot) << "re-targeted, not replaced";
    EXPECT_EQ(another, slot->GetShader());

    // The material goes first, while the shader it uses still exists.
    DestroyObjectImmediate(slot);
    for (Shader* shader : { twoPasses, threePasses, another })
        DestroyObjectImmediate(shader);
}

TEST(GraphicsSettingsTest, BuiltinMaterialIsUsableOnlyWhileOnTheConfiguredShader)
{
    Shader* usable = MakeShaderWithPasses(1);
    Shader* tooFew = MakeShaderWithPasses(0);
    BuiltinShaderSettings halo;
    Material* slot = nullptr;
    // Each step switches the setting's shader; the slot keeps its material, on the usable shader.
    struct Step { Shader* shader; bool usable; };
    // The usable shader has to come first, because the slot is expected to be filled after each
    // step. Steps two and three then return false with a material still in the slot, which shows
    // that a filled slot alone does not mean success. The last step finds the kept material
    // already on the right shader and returns true.
    const Step steps[] = {
        {usable, true},
        {tooFew, false},
        {nullptr, false},
        {usable, true},
    };
    for (const Step& step : steps)
    {
        halo.m_Shader = PPtr<Shader>(step.shader);
        LogRecorder log;
        EXPECT_EQ(GetBuiltinShaderMaterial(halo, slot, 1), step.usable) << (step.shader == nullptr ? "none" : step.shader == tooFew ? "too few" : "usable");
        ASSERT_NE(nullptr, slot);
        EXPECT_EQ(usable, slot->GetShader());
    }
    DestroyObjectImmediate(slot);
    DestroyObjectImmediate(usable);
    DestroyObjectImmediate(tooFew);
}
