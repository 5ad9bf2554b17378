/*
 * Exercises Material against small shaders assembled in code on a null graphics device. The
 * fixture makes a full and a bare shader for each test and destroys the tests' materials before
 * them. Many tests compare the two forms of a material: the saved maps, which outlive a shader
 * change, and the built record, whose flags, hashes and reference count show when it was rebuilt,
 * marked stale or unshared. The storage tests write a material, read it into a blank one and
 * compare both through Describe, which turns the stored state into text.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/PassApplication.h"
#include "Runtime/Shaders/Tintrix/Program.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
// Init gives the name an id if it has none yet, so this also works for names that no shader
// declares, such as "_Missing".
int32_t Id(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The shaders below use type 0 for the colour, 2 and 3 for the floats and 4 for the texture. The
// default fills each component, so "_Color" with 1 starts as (1, 1, 1, 1).
SerializedProperty Property(const char* name, int32_t type, float defaultValue)
{
    SerializedProperty property;
    property.m_Name = name;
    property.m_Type = type;
    for (float& value : property.m_DefValue)
        value = defaultValue;
    if (type == 4)
    {
        property.m_DefTexture.m_DefaultName = "white";
        property.m_DefTexture.m_TexDim = 2;
    }
    return property;
}

SerializedPass PassWithPrograms(const char* lightMode, bool instancingVariant)
{
    SerializedPass pass;
    pass.m_State.m_Name = lightMode;
    pass.m_State.m_Tags.Add(ShaderTagID::Intern("LightMode"), ShaderTagID::Intern(lightMode));
    // The mask has to agree with the program slots filled below: bits 1 and 2 for m_Programs[1]
    // and m_Programs[2].
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    SerializedSubProgram plain;
    pass.m_Programs[1].m_SubPrograms.push_back(plain);
    pass.m_Programs[2].m_SubPrograms.push_back(plain);
    if (instancingVariant)
    {
        SerializedSubProgram instanced;
        // The variant is added to slot 1 alone, and the flag is set by hand beside it because the
        // pass is built here directly. InstancingKeywordEntersTheVariantHash depends on both.
        instanced.m_KeywordSet.Enable(kShaderKeywordInstancingOn);
        pass.m_Programs[1].m_SubPrograms.push_back(instanced);
        pass.m_HasInstancingVariant = true;
    }
    return pass;
}

// A shader with a forward pass whose culling reads "_Cull" and, unless bare, a shadow caster
// with an instancing variant. Full: the colour "_Color" (gamma), the floats "_Glossiness",
// "_Cutoff", "_BumpScale" and "_Cull", the texture "_MainTex"; bare: "_Color" only.
Shader* MakeShader(const char* name, bool full)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    SerializedShader& parsed = *shader->GetParsedForm();
    parsed.m_Name = name;
    parsed.m_PropInfo.m_Props.push_back(Property("_Color", 0, 1.0f));
    SerializedSubShader subShader;
    SerializedPass forward = PassWithPrograms("ForwardBase", false);
    if (full)
    {
        parsed.m_PropInfo.m_Props.push_back(Property("_Glossiness", 3, 0.5f));
        parsed.m_PropInfo.m_Props.push_back(Property("_Cutoff", 3, 0.25f));
        parsed.m_PropInfo.m_Props.push_back(Property("_BumpScale", 2, 1.0f));
        parsed.m_PropInfo.m_Props.push_back(Property("_Cull", 2, 2.0f));
        parsed.m_PropInfo.m_Props.push_back(Property("_MainTex", 4, 0.0f));
        // Tying the cull state to a property is what makes a change of "_Cull" alter the state
        // hash, while "_Glossiness" does not.
        forward.m_State.culling.name = Id("_Cull");
        // The order fixes the pass indices: forward is 0 and the shadow caster is 1, so index 2 is
        // the first missing one.
        subShader.m_Passes.push_back(forward);
        subShader.m_Passes.push_back(PassWithPrograms("ShadowCaster", true));
    }
    else
        subShader.m_Passes.push_back(forward);
    parsed.m_SubShaders.push_back(subShader);
    // The runtime shader is made from the parsed form, so properties and passes have to be
    // complete by now.
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    return shader;
}

// Owns what a test creates. Objects passed through Make or Keep are destroyed in TearDown, so a
// test that destroys one itself must not register it as well.
class MaterialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Full = MakeShader("Test/Full", true);
        m_Bare = MakeShader("Test/Bare", false);
    }
    void TearDown() override
    {
        // The materials go first, while the shaders they refer to still exist.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        Object::DestroySingleObject(m_Full);
        Object::DestroySingleObject(m_Bare);
    }

    Material* Make(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // For materials that did not come from Make, such as blank ones or renderer instances.
    Material* Keep(Material* material)
    {
        m_Objects.push_back(material);
        return material;
    }

    // TearDown runs before the members are destroyed, so the device is still there while the
    // shaders and materials go away.
    ScopedProgramTestDevice m_Device { kGfxRendererNull };
    Shader* m_Full = nullptr;
    Shader* m_Bare = nullptr;
    std::vector<Object*> m_Objects;
};

// Everything a material stores, as text.
std::string Describe(const Material& material)
{
    std::ostringstream out;
    out << material.GetName() << " shader " << material.GetShaderInstanceID() << " [" << material.GetShaderKeywords().c_str() << "] queue "
        << material.GetCustomRenderQueue() << " instancing " << material.GetEnableInstancingVariants() << " tags";
    // Reading the record does not build it, so describing a material leaves it unchanged. One
    // without a record prints neither tags nor the word "disabled", and thus differs from a built
    // one with empty lists.
    if (const SharedMaterialData* data = material.GetSharedMaterialData())
    {
        for (const MaterialTagOverride& entry : data->tagOverrides)
            out << " " << ShaderTagID::GetName(ShaderTagID { entry.tag }).c_str() << "=" << ShaderTagID::GetName(ShaderTagID { entry.value }).c_str();
        out << " disabled";
        for (int32_t pass : data->disabledPasses)
            out << " " << ShaderTagID::GetName(ShaderTagID { pass }).c_str();
    }
    const VorelPropertySheet& saved = material.GetSavedProperties();
    for (const auto& entry : saved.GetSortedTexEnvs())
        out << " tex " << FastPropertyName::GetName(entry.first) << " " << entry.second.m_Texture.GetInstanceID() << " " << entry.second.m_Scale.x << ","
            << entry.second.m_Scale.y << "," << entry.second.m_Offset.x << "," << entry.second.m_Offset.y;
    // The stream prints six significant digits by default, so two descriptions can match although
    // their floats differ beyond that.
    for (const auto& entry : saved.GetSortedFloats())
        out << " float " << FastPropertyName::GetName(entry.first) << " " << entry.second;
    for (const auto& entry : saved.GetSortedColors())
        out << " color " << FastPropertyName::GetName(entry.first) << " " << entry.second.r << "," << entry.second.g << "," << entry.second.b << ","
            << entry.second.a;
    return out.str();
}

// Skips awaking and building, so the result has no shared record yet. This is the blank target for
// the readers and the unbuilt case for the threaded acquire.
Material* ProduceMaterial()
{
    return static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, 0, kMemMaterial, kCreateObjectDefault));
}

size_t FindText(const dynamic_array<uint8_t>& bytes, const char* text)
{
    // Passing the length keeps zero bytes in the data from ending the text early. A text that is
    // not found gives npos, which callers check before relying on the offset.
    const std::string haystack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return haystack.find(text);
}
}

// The value 0.8 makes a round trip: set under the full shader, hidden while the bare shader is
// bound because that does not declare it, and back in the sheet once the full shader returns.
TEST_F(MaterialTest, ChangingTheShaderResetsQueueAndRenderTypeButKeepsSavedValues)
{
    Material* material = Make(m_Full);
    material->SetCustomRenderQueue(3000);
    material->SetTagOverride(ShaderTag::RenderType.id, ShaderTagID::Intern("Opaque").id);
    // A second override shows that the shader change removes "RenderType" by its tag and does not
    // clear the whole list.
    material->SetTagOverride(ShaderTagID::Intern("Other").id, ShaderTagID::Intern("Kept").id);
    material->SetFloat(Id("_Glossiness"), 0.8f);

    material->SetShader(m_Bare);
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    EXPECT_EQ(material->GetTagOverride(ShaderTag::RenderType.id), 0);
    EXPECT_EQ(material->GetTagOverride(ShaderTagID::Intern("Other").id), ShaderTagID::Intern("Kept").id);
    EXPECT_FALSE(material->HasProperty(Id("_Glossiness")));
    EXPECT_EQ(material->GetSavedProperties().m_Floats.at(Id("_Glossiness")), 0.8f);

    material->SetShader(m_Full);
    EXPECT_EQ(material->GetFloat(Id("_Glossiness")), 0.8f);
    // Untouched by the test, so it still reads the shader's default of 0.25.
    EXPECT_EQ(material->GetFloat(Id("_Cutoff")), 0.25f);
}

TEST_F(MaterialTest, ColourReadsBackAsSetInBothColourSpaces)
{
    // Value 1 selects linear space, where the colour is converted on its way into the sheet and
    // back.
    for (int32_t colorSpace : { 0, 1 })
    {
        ScopedPlayerSettings settings;
        settings.Get().m_ActiveColorSpace = colorSpace;
        Material* material = Make(m_Full);
        const ColorRGBAf color(0.5f, 0.25f, 0.75f, 0.4f);
        material->SetColor(Id("_Color"), color);
        const ColorRGBAf read = material->GetColor(Id("_Color"));
        // The conversion there and back may cost the last digits, hence the tolerance. Alpha is
        // not converted and has to match exactly.
        EXPECT_NEAR(read.r, color.r, 1e-5f) << colorSpace;
        EXPECT_NEAR(read.g, color.g, 1e-5f) << colorSpace;
        EXPECT_NEAR(read.b, color.b, 1e-5f) << colorSpace;
        EXPECT_EQ(read.a, color.a) << colorSpace;
        // Linear space keeps the colour's linear value in the sheet.
        const ShaderPropertySheet& sheet = material->GetSharedMaterialData()->properties;
        const float* stored = reinterpret_cast<const float*>(sheet.GetValueBuffer() + sheet.FindVectorProperty(Id("_Color")));
        // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.21404; in gamma space
        // the value is stored as given.
        if (colorSpace == 1)
            EXPECT_NEAR(stored[0], 0.214041f, 1e-4f);
        else
            EXPECT_EQ(stored[0], 0.5f);
    }
}

TEST_F(MaterialTest, UndeclaredFloatLivesInTheSheetUntilTheNextAwake)
{
    Material* material = Make(m_Full);
    material->SetFloat(Id("_Undeclared"), 2.0f);
    EXPECT_TRUE(material->HasProperty(Id("_Undeclared")));
    EXPECT_EQ(material->GetFloat(Id("_Undeclared")), 2.0f);
    // The setter wrote the built sheet but added no saved entry, which is why the awake below,
    // building from the saved values and the shader, loses the float.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(Id("_Undeclared")), 0u);
    material->AwakeFromLoad(0);
    EXPECT_FALSE(material->HasProperty(Id("_Undeclared")));
}

TEST_F(MaterialTest, MissingPropertiesAreLoggedOnlyWithAUsableShader)
{
    Material* usable = Make(m_Full);
    Material* withoutShader = Make(nullptr);
    {
        LogRecorder log;
        EXPECT_EQ(usable->GetFloat(Id("_Missing")), 0.0f);
        EXPECT_EQ(usable->GetColor(Id("_Missing")).a, 0.0f);
        EXPECT_EQ(usable->GetTexture(Id("_Missing")), nullptr);
        EXPECT_FALSE(usable->HasProperty(Id("_Missing")));
        // Four calls but three messages: HasProperty asks whether the name exists and does not
        // report its absence.
        ASSERT_EQ(log.WithPrefix("Material doesn't have").size(), 3u);
        EXPECT_EQ(log.WithPrefix("Material doesn't have a float or range property '_Missing'").size(), 1u);
        EXPECT_EQ(log.WithPrefix("Material doesn't have a color property '_Missing'").size(), 1u);
        EXPECT_EQ(log.WithPrefix("Material doesn't have a texture property '_Missing'").size(), 1u);
        EXPECT_EQ(log.WithPrefix("Material doesn't have")[0].instanceID, usable->GetInstanceID());
    }
    LogRecorder log;
    // A material without a shader returns the same zero and null but stays silent, since there is
    // no usable shader that could have declared the name.
    EXPECT_EQ(withoutShader->GetFloat(Id("_Missing")), 0.0f);
    EXPECT_EQ(withoutShader->GetTexture(Id("_Missing")), nullptr);
    EXPECT_TRUE(log.WithPrefix("Material doesn't have").empty());
}

TEST_F(MaterialTest, KeywordsStaySortedAndRepeatsMarkNothingStale)
{
    Material* material = Make(m_Full);
    material->EnableKeyword("MATERIAL_B");
    material->EnableKeyword("MATERIAL_A");
    EXPECT_STREQ(material->GetShaderKeywords().c_str(), "MATERIAL_A MATERIAL_B");
    // The call returns a reference for the caller; releasing it at once leaves just the built and
    // hashed record. The tests below use this line to clear the stale flag.
    material->EnsurePropertiesUpToDate()->Release();
    ASSERT_EQ(material->GetSharedMaterialData()->flags & SharedMaterialData::kHashesStale, 0);

    // Enabling a keyword that is on and disabling one that is off change nothing, so no new hashes
    // are needed.
    material->EnableKeyword("MATERIAL_A");
    material->DisableKeyword("MATERIAL_C");
    EXPECT_EQ(material->GetSharedMaterialData()->flags & SharedMaterialData::kHashesStale, 0);
    material->DisableKeyword("MATERIAL_B");
    EXPECT_STREQ(material->GetShaderKeywords().c_str(), "MATERIAL_A");
    EXPECT_NE(material->GetSharedMaterialData()->flags & SharedMaterialData::kHashesStale, 0);
    EXPECT_TRUE(material->IsKeywordEnabled("MATERIAL_A"));
    EXPECT_FALSE(material->IsKeywordEnabled("MATERIAL_B"));

    // Runs of blanks parse as single ones.
    Material* loaded = Make(m_Full);
    loaded->SetShaderKeywords("  MATERIAL_B   MATERIAL_A ");
    loaded->AwakeFromLoad(0);
    // This brings the first material back to A and B, so the two sets should be equal although one
    // was parsed from text in the other order.
    material->EnableKeyword("MATERIAL_B");
    EXPECT_EQ(loaded->GetSharedMaterialData()->keywords, material->GetSharedMaterialData()->keywords);
}

TEST_F(MaterialTest, OnlyStateAndShadowCasterPropertiesMarkHashesStale)
{
    Material* material = Make(m_Full);
    material->EnsurePropertiesUpToDate()->Release();
    const uint32_t stateHash = material->GetSharedMaterialData()->stateHash;
    // No pass state reads this property, so the hashes stay valid and the record needs no further
    // work.
    material->SetFloat(Id("_Glossiness"), 0.1f);
    EXPECT_EQ(material->GetSharedMaterialData()->flags & SharedMaterialData::kHashesStale, 0);
    // The forward pass takes its culling from this property. Changing it from the default 2 to 0
    // marks the record stale, and the next update has to give another state hash.
    material->SetFloat(Id("_Cull"), 0.0f);
    EXPECT_NE(material->GetSharedMaterialData()->flags & SharedMaterialData::kHashesStale, 0);
    material->EnsurePropertiesUpToDate()->Release();
    EXPECT_NE(material->GetSharedMaterialData()->stateHash, stateHash);
}

TEST_F(MaterialTest, InstancingKeywordEntersTheVariantHash)
{
    // The switch is global, so its earlier value is put back at the end for the tests that follow.
    const bool wasEnabled = Instancing::IsEnabled();
    Instancing::SetEnabled(true);
    Material* material = Make(m_Full);
    const Tintrix::Pass* caster = m_Full->GetShadowCasterPass();
    ASSERT_NE(caster, nullptr);
    ASSERT_TRUE(caster->m_HasInstancingVariant);
    const SharedMaterialData* data = material->GetSharedMaterialData();
    // The variant hash is expected to be the constants hash of the shadow caster pass under the
    // material's keywords, which lets the test compute it independently.
    const uint32_t plain = Tintrix::ComputeConstantsHash(*caster, data->keywords, data->properties);
    EXPECT_EQ(data->variantHash, plain);

    material->SetEnableInstancingVariants(true);
    // The setter just stores the flag; the awake builds again and brings it into the hash. The
    // record is fetched anew afterwards because the build may have replaced it.
    material->AwakeFromLoad(0);
    data = material->GetSharedMaterialData();
    // A copy, because the instancing keyword enters the hash but not the record's own keyword set.
    ShaderKeywordSet instanced = data->keywords;
    instanced.Enable(kShaderKeywordInstancingOn);
    EXPECT_EQ(data->variantHash, Tintrix::ComputeConstantsHash(*caster, instanced, data->properties));
    EXPECT_NE(data->variantHash, plain);

    // With instancing off globally the material's flag no longer counts, and the hash returns to
    // the plain one.
    Instancing::SetEnabled(false);
    material->AwakeFromLoad(0);
    EXPECT_EQ(material->GetSharedMaterialData()->variantHash, plain);
    Instancing::SetEnabled(wasEnabled);
}

TEST_F(MaterialTest, CRCFollowsStoredValuesButNotQueueOrTags)
{
    struct Case
    {
        const char* change;
        bool changesCRC;
    };
    const Case cases[] = {
        { "texture", true }, { "scale", true }, { "offset", true }, { "float", true }, { "colour", true },
        { "keyword", true }, { "shader", true }, { "queue", false }, { "tag", false },
    };
    // A fresh material per case keeps one change from hiding or adding to another.
    for (const Case& test : cases)
    {
        Material* material = Make(m_Full);
        const uint32_t before = material->ComputeCRC();
        // Computing twice without a change has to give the same value, or the comparison at the
        // end would prove nothing.
        EXPECT_EQ(material->ComputeCRC(), before);
        const std::string change = test.change;
        // Written into the saved map directly, so that the checksum sees another reference without
        // a texture having to exist. The lookup with at() works because making the material filled
        // the saved maps with the shader's defaults.
        if (change == "texture")
            material->GetSavedProperties().m_TexEnvs.at(Id("_MainTex")).m_Texture = PPtr<Texture>(987654);
        else if (change == "scale")
            material->SetTextureScaleAndOffset(Id("_MainTex"), Vector2f(2, 1), Vector2f(0, 0));
        else if (change == "offset")
            material->SetTextureScaleAndOffset(Id("_MainTex"), Vector2f(1, 1), Vector2f(0, 0.5f));
        else if (change == "float")
            material->SetFloat(Id("_Cutoff"), 0.75f);
        else if (change == "colour")
            material->SetColor(Id("_Color"), ColorRGBAf(0, 0, 0, 1));
        else if (change == "keyword")
            material->EnableKeyword("MATERIAL_CRC");
        else if (change == "shader")
            material->SetShader(m_Bare);
        else if (change == "queue")
            material->SetCustomRenderQueue(2450);
        else
            material->SetTagOverride(ShaderTagID::Intern("Tagged").id, ShaderTagID::Intern("Yes").id);
        // The queue and tag cases expect equality here, the others a difference.
        EXPECT_EQ(material->ComputeCRC() != before, test.changesCRC) << test.change;
    }
}

TEST_F(MaterialTest, ARecordHeldElsewhereKeepsItsValuesWhileTheMaterialMovesOn)
{
    Material* material = Make(m_Full);
    SharedMaterialData* held = material->EnsurePropertiesUpToDate();
    // One reference belongs to the material and one to the caller, which is what makes the next
    // write take a private copy.
    ASSERT_EQ(held->GetRefCount(), 2);
    material->SetFloat(Id("_Cutoff"), 0.9f);
    const SharedMaterialData* current = material->GetSharedMaterialData();
    EXPECT_NE(current, held);
    EXPECT_EQ(current->GetRefCount(), 1);
    EXPECT_EQ(held->GetRefCount(), 1);
    // The holder still sees the default 0.25 after the material has moved on to 0.9, so a render
    // job can go on reading its record.
    EXPECT_EQ(held->properties.GetFloatAt(held->properties.FindPropertyIndex(Id("_Cutoff"), kShaderPropertyFloat)), 0.25f);
    EXPECT_EQ(material->GetFloat(Id("_Cutoff")), 0.9f);
    held->Release();

    // The job-side acquire never builds and refuses stale records.
    Material* unbuilt = Keep(ProduceMaterial());
    EXPECT_EQ(unbuilt->AcquireSharedMaterialDataThreaded(), nullptr);
    // A keyword change makes the hashes stale, and the threaded acquire gives null until the
    // update below has computed them again.
    material->EnableKeyword("MATERIAL_STALE");
    EXPECT_EQ(material->AcquireSharedMaterialDataThreaded(), nullptr);
    material->EnsurePropertiesUpToDate()->Release();
    SharedMaterialData* acquired = material->AcquireSharedMaterialDataThreaded();
    ASSERT_NE(acquired, nullptr);
    EXPECT_EQ(acquired->GetRefCount(), 2);
    acquired->Release();
}

TEST_F(MaterialTest, SetPassRestoresTheContextKeywordsAndRefusesMissingPasses)
{
    Material* material = Make(m_Full);
    material->EnableKeyword("MATERIAL_PASS");
    ShaderPassContext context;
    // A keyword the material does not have shows that the context gets its own set back, not the
    // joined one.
    context.keywords.Enable(ShaderKeyword::Create("CONTEXT_ONLY"));
    const ShaderKeywordSet before = context.keywords;
    EXPECT_NE(material->SetPass(0, context), -1);
    EXPECT_EQ(context.keywords, before);
    // The full shader has passes 0 and 1 in a single sub-shader, so pass 2 and sub-shader 1 both
    // miss.
    EXPECT_EQ(material->SetPass(2, context), -1);
    EXPECT_EQ(material->SetPass(0, context, 1), -1);
    EXPECT_EQ(material->GetPassCount(), 2);
}

TEST_F(MaterialTest, AShaderResetMarksBuiltMaterialsForNewHashes)
{
    Material* material = Make(m_Full);
    material->EnsurePropertiesUpToDate()->Release();
    SharedMaterialData* before = material->AcquireSharedMaterialDataThreaded();
    ASSERT_NE(before, nullptr);
    before->Release();

    // Scheduling alone is not enough; the reset happens when the pending shaders are processed,
    // after which the shader has lost its own runtime form.
    Shader::ScheduleReset(m_Full);
    Shader::ProcessPendingShaders();
    EXPECT_FALSE(m_Full->HasOwnRuntime());
    // The earlier acquire succeeded on the same material, so null here comes from the reset having
    // marked the record.
    EXPECT_EQ(material->AcquireSharedMaterialDataThreaded(), nullptr);
    material->EnsurePropertiesUpToDate()->Release();
    SharedMaterialData* after = material->AcquireSharedMaterialDataThreaded();
    ASSERT_NE(after, nullptr);
    after->Release();
}

TEST_F(MaterialTest, ReferencesThatDoNotResolveGiveTheErrorShaderAndNoTexture)
{
    Material* material = Make(m_Full);
    material->GetSavedProperties().m_TexEnvs.at(Id("_MainTex")).m_Texture = PPtr<Texture>(987654);
    // The edit above went to the saved map behind the material's back, so the sheet learns of it
    // at this awake.
    material->AwakeFromLoad(0);
    EXPECT_EQ(material->GetTexture(Id("_MainTex")), nullptr);
    const ShaderPropertySheet& sheet = material->GetSharedMaterialData()->properties;
    // The sheet holds 0 for the texture and not the id that could not be resolved.
    EXPECT_EQ(sheet.GetTextureRecordAt(sheet.FindPropertyIndex(Id("_MainTex"), kShaderPropertyTexture)).textureID, 0);
    // The built record says nothing may draw with it, until the texture is replaced.
    EXPECT_NE(material->GetSharedMaterialData()->flags & SharedMaterialData::kMissingTexture, 0);
    // A null texture is a valid choice and not a missing one, so it clears the flag.
    material->SetTextureProperty(Id("_MainTex"), nullptr);
    EXPECT_EQ(material->GetSharedMaterialData()->flags & SharedMaterialData::kMissingTexture, 0);

    Shader* doomed = MakeShader("Test/Doomed", true);
    Material* orphan = Make(doomed);
    // The material outlives its shader here, leaving a reference that no longer resolves.
    Object::DestroySingleObject(doomed);
    EXPECT_EQ(orphan->GetShader(), GetErrorShader());
    ShaderPassContext context;
    // The result is left unchecked: the point is that applying a pass and setting a value still
    // work with the error shader in place.
    orphan->SetPass(0, context);
    orphan->SetFloat(Id("_Cutoff"), 0.5f);
    // The saved entry dates from the time the shader was alive, so the setter finds it and updates
    // it.
    EXPECT_EQ(orphan->GetSavedProperties().m_Floats.at(Id("_Cutoff")), 0.5f);
}

TEST_F(MaterialTest, RendererInstanceIsAPrivateCopyOfTheSource)
{
    Material* source = Make(m_Full);
    source->SetName("Stone");
    source->SetFloat(Id("_Cutoff"), 0.6f);
    source->EnableKeyword("MATERIAL_SOURCE");
    Material* instance = Keep(Material::InstantiateForRenderer(source, 4242, true));
    EXPECT_STREQ(instance->GetName(), "Stone (Instance)");
    EXPECT_EQ(instance->GetOwnerRendererID(), 4242);
    // The renderer already owns this instance, so it comes back unchanged and the name does not
    // gain a second suffix.
    EXPECT_EQ(Material::InstantiateForRenderer(instance, 4242, true), instance);
    EXPECT_STREQ(instance->GetName(), "Stone (Instance)");
    EXPECT_NE(instance->GetSharedMaterialData(), source->GetSharedMaterialData());
    // The copied settings must not bring the source's id along; the record has to name the
    // instance.
    EXPECT_EQ(instance->GetSharedMaterialData()->materialID, instance->GetInstanceID());
    EXPECT_EQ(instance->GetFloat(Id("_Cutoff")), 0.6f);
    EXPECT_TRUE(instance->IsKeywordEnabled("MATERIAL_SOURCE"));
    // Replacing the first five characters, "Stone", turns the source's description into the one
    // expected of the instance.
    EXPECT_EQ(Describe(*instance), Describe(*source).replace(0, 5, "Stone (Instance)"));
}

TEST_F(MaterialTest, SavedPropertiesAreWrittenInNameOrder)
{
    // Interned in the reverse of their text order.
    Id("_Zeta");
    Id("_Alpha");
    Material* material = Make(m_Full);
    // Written into the map directly, because SetFloat would not add a saved entry for a name the
    // shader lacks.
    material->GetSavedProperties().m_Floats[Id("_Zeta")] = 1.0f;
    material->GetSavedProperties().m_Floats[Id("_Alpha")] = 2.0f;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*material);
    const size_t alpha = FindText(bytes, "_Alpha");
    const size_t bump = FindText(bytes, "_BumpScale");
    const size_t cutoff = FindText(bytes, "_Cutoff");
    const size_t glossiness = FindText(bytes, "_Glossiness");
    const size_t zeta = FindText(bytes, "_Zeta");
    ASSERT_NE(zeta, std::string::npos);
    // Map order follows the ids and would put "_Zeta" before "_Alpha" if both were new; the file
    // has to follow the text instead.
    EXPECT_LT(alpha, bump);
    EXPECT_LT(bump, cutoff);
    EXPECT_LT(cutoff, glossiness);
    EXPECT_LT(glossiness, zeta);
}

TEST_F(MaterialTest, StoredFormSurvivesEverySerializer)
{
    Material* material = Make(m_Full);
    material->SetName("Stored");
    material->EnableKeyword("MATERIAL_STORED");
    material->SetCustomRenderQueue(2450);
    material->SetEnableInstancingVariants(true);
    material->SetTagOverride(ShaderTagID::Intern("RenderType").id, ShaderTagID::Intern("TransparentCutout").id);
    material->SetTagOverride(ShaderTagID::Intern("Another").id, ShaderTagID::Intern("Value").id);
    // The material offers no setter for disabled passes, so the test edits the record itself. The
    // material holds the sole reference, so nobody else sees the write.
    SharedMaterialData* data = const_cast<SharedMaterialData*>(material->GetSharedMaterialData());
    data->SetPassDisabled(ShaderTagID::Intern("SHADOWCASTER").id, true);
    material->SetColor(Id("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    material->SetTextureScaleAndOffset(Id("_MainTex"), Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    // No shader declares this name; it has to survive storage all the same, for a later shader
    // that might.
    material->GetSavedProperties().m_Floats[Id("_KeptForLater")] = 7.0f;
    // The first function supplies blank targets and the second gives the text by which original
    // and copy are compared.
    CheckObjectThroughEverySerializer(*material, [] { return ProduceMaterial(); }, [](Material& copy) { return Describe(copy); });
}

TEST_F(MaterialTest, AVersion2SheetReadsAsVersion3)
{
    Material* material = Make(m_Full);
    material->SetFloat(Id("_Cutoff"), 0.125f);
    material->SetColor(Id("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    material->SetTextureScaleAndOffset(Id("_MainTex"), Vector2f(4, 4), Vector2f(1, 0));
    // The bytes stay as they are and the type tree alone is rewritten. That works because a record
    // wrapped around a string adds no bytes of its own.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*material);
    TypeTree tree;
    BuildTypeTree(*material, tree);

    // The older layout keys each saved value by a "FastPropertyName" record holding the string.
    const TypeTreeIterator sheet = FindTypeTreeNode(tree, "m_SavedProperties");
    ASSERT_FALSE(sheet.IsNull());
    tree.GetNode(sheet).m_Version = 2;
    const uint8_t sheetLevel = sheet.GetNode().m_Level;
    dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
    // Nodes lie in depth-first order with their level, so the sheet's subtree ends at the first
    // node that is not deeper than the sheet.
    for (size_t i = sheet.m_NodeIndex + 1; i < nodes.size() && nodes[i].m_Level > sheetLevel; ++i)
    {
        if (strcmp(tree.GetString(nodes[i].m_Name), "first") != 0)
            continue;
        const uint8_t keyLevel = nodes[i].m_Level;
        // Both are copies, since the insertion below may move the node storage. The record keeps
        // the name "first" and takes the new type; the other copy keeps the string type and
        // becomes its child "name".
        TypeTreeNode record = nodes[i];
        tree.SetNodeString(record.m_Type, "FastPropertyName");
        TypeTreeNode name = nodes[i];
        tree.SetNodeString(name.m_Name, "name");
        name.m_Level = static_cast<uint8_t>(keyLevel + 1);
        nodes[i] = record;
        size_t end = i + 1;
        // The string's own children sink one level before the insertion, so they end up below
        // "name". With the key at level 5, "name" gets 6 and the former level 6 nodes get 7.
        while (end < nodes.size() && nodes[end].m_Level > keyLevel)
            ++nodes[end++].m_Level;
        // The next step of the outer loop lands on the inserted node, which is called "name" and
        // so is not converted again.
        nodes.insert(nodes.begin() + i + 1, name);
    }

    Material* legacy = Keep(ProduceMaterial());
    ASSERT_TRUE(ReadConvertingBytes(*legacy, bytes, tree));
    EXPECT_EQ(Describe(*legacy), Describe(*material));
}

TEST_F(MaterialTest, NeverAwokenMaterialWritesNoTagsAndAStoredDuplicateKeepsTheFirst)
{
    Material* blank = Keep(ProduceMaterial());
    // Confirms that the writer below has no record from which to take tags or disabled passes.
    ASSERT_EQ(blank->GetSharedMaterialData(), nullptr);
    blank->GetSavedProperties().m_Floats[Id("_DupA")] = 1.0f;
    blank->GetSavedProperties().m_Floats[Id("_DupB")] = 2.0f;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*blank);
    // Name, shader, keywords, flags and queue, then two empty lists.
    const size_t lists = 4 + 12 + 4 + 4 + 4 + 4;
    // The offsets add up to 32, so the two counts occupy bytes 32 to 39 and at least 40 bytes are
    // needed.
    ASSERT_GE(bytes.size(), lists + 8);
    int32_t counts[2];
    memcpy(counts, bytes.data() + lists, sizeof(counts));
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 0);

    const size_t second = FindText(bytes, "_DupB");
    ASSERT_NE(second, std::string::npos);
    // Changes the last letter of "_DupB" in place. The length stays the same, so the bytes remain
    // readable but now hold "_DupA" twice, with 1 and then 2.
    bytes[second + 4] = 'A';
    Material* read = Keep(ProduceMaterial());
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    ASSERT_EQ(read->GetSavedProperties().m_Floats.size(), 1u);
    // The first stored value wins; 2 is dropped without failing the read.
    EXPECT_EQ(read->GetSavedProperties().m_Floats.at(Id("_DupA")), 1.0f);
}

TEST_F(MaterialTest, DataBuilderFileReadsBackEqual)
{
    Material* material = Make(m_Full);
    material->SetName("Built");
    material->SetFloat(Id("_Glossiness"), 0.3f);
    material->EnableKeyword("MATERIAL_BUILT");
    TemporaryFolder folder;
    const std::string path = folder.Child("material.assets");
    SerializedFileWriter writer;
    writer.AddObject(1, *material);
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    // The file path and the local id 1 given to AddObject together identify the stored object.
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1);
    Material* read = dynamic_cast<Material*>(GetPersistentManager().ReadObject(id));
    ASSERT_NE(read, nullptr);
    // Registered before the remaining checks, so TearDown destroys it even if one of them fails.
    m_Objects.push_back(read);
    // The shader belongs to no file, so it is stored as no reference.
    EXPECT_EQ(read->GetShaderInstanceID(), 0);
    std::string expected = Describe(*material);
    // The text " shader " is eight characters long, so the replacement starts at the first digit
    // of the id and covers as many characters as the id has.
    expected.replace(expected.find(" shader ") + 8, std::to_string(m_Full->GetInstanceID()).size(), "0");
    EXPECT_EQ(Describe(*read), expected);
}

TEST_F(MaterialTest, RemapVisitsTheShaderAndEveryTexture)
{
    // Sends the shader to the bare one and records every reference it is shown.
    class RedirectShader : public GenerateIDFunctor
    {
    public:
        RedirectShader(InstanceID from, InstanceID to) : m_From(from), m_To(to) {}
        InstanceID GenerateInstanceID(InstanceID id, int32_t) override
        {
            seen.push_back(id);
            // What is returned is written back into the reference, so handing back the same id
            // leaves a texture as it was.
            return id == m_From ? m_To : id;
        }
        std::vector<InstanceID> seen;

    private:
        InstanceID m_From, m_To;
    };
    Material* material = Make(m_Full);
    // Adds a second texture entry beside "_MainTex"; with the shader that makes the three
    // references expected below.
    material->GetSavedProperties().m_TexEnvs[Id("_DetailTex")].m_Texture = PPtr<Texture>(987654);
    RedirectShader functor(m_Full->GetInstanceID(), m_Bare->GetInstanceID());
    RemapPPtr remap(0, true, functor);
    material->VirtualRedirectTransfer(remap);
    ASSERT_EQ(functor.seen.size(), 3u);
    EXPECT_EQ(functor.seen[0], m_Full->GetInstanceID());
    // The order of the textures is left open, so this searches the list, whereas the shader is
    // expected first.
    EXPECT_NE(std::find(functor.seen.begin(), functor.seen.end(), 987654), functor.seen.end());
    EXPECT_EQ(material->GetShaderInstanceID(), m_Bare->GetInstanceID());
}
