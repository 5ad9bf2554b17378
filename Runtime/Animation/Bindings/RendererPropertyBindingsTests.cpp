#include "Runtime/Animation/Bindings/RendererPropertyBindings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/Animation/Bindings/RendererMaterialAnimationBinding.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Objects/NullAnimation.h"
#include "Runtime/Testing/Objects/NullEnlighten.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
// Keeps what is registered so that tests can call the bindings directly, without an animator.
class RegisteringAnimation : public NullAnimation
{
public:
    void RegisterBindingInterface(const TypeRecord* type, int32_t kind, IAnimationBinding* binding) override
    {
        EXPECT_EQ(type, &Renderer::s_TypeRecord);
        // A second registration under the same kind would replace the first, so the size of the
        // map also shows that the kinds differ.
        bindings[kind] = binding;
    }
    std::map<int32_t, IAnimationBinding*> bindings;
};

int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Owns the game object and every shader and material made by MakeMaterial. The renderer belongs to
// the game object and goes with it.
class RendererBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRendererAnimationBindings(m_Animation);
        m_GameObject = MakeGameObject("Animated");
        m_Renderer = static_cast<Renderer*>(AddComponentByType(*m_GameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        ASSERT_NE(m_Renderer, nullptr);
    }
    void TearDown() override
    {
        // The renderer goes first, then the materials it used, then their shaders, and last the
        // bindings that the BoundValues were made with.
        DestroyObjectImmediate(m_GameObject);
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        CleanupRendererAnimationBindings();
    }

    // Throws for a kind that was never registered, where operator[] would give a null binding to
    // dereference.
    IAnimationBinding& Binding(int32_t kind) { return *m_Animation.bindings.at(kind); }

    // Generates and binds the path on the renderer; false when either step refuses.
    bool Bind(int32_t kind, const char* path, bool isPPtrCurve, BoundValue& bound, uint32_t* attribute = nullptr)
    {
        GenericBinding binding;
        binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
        if (!Binding(kind).GenerateBinding(path, isPPtrCurve, binding))
            return false;
        // Filled as soon as the path is accepted, so the caller gets the attribute even when
        // BindValue then refuses.
        if (attribute != nullptr)
            *attribute = binding.attribute;
        // The later reads and writes through bound act on this object, so the target is set here
        // by hand.
        bound.targetObject = m_Renderer;
        return Binding(kind).BindValue(*m_Renderer, binding, bound) != nullptr;
    }

    // A material whose shader declares one colour property, set to color.
    Material* MakeMaterial(const char* colorName, const ColorRGBAf& color)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        SerializedShader& parsed = *shader->GetParsedForm();
        parsed.m_Name = colorName;
        SerializedProperty property;
        property.m_Name = colorName;
        property.m_Type = 0;
        parsed.m_PropInfo.m_Props.push_back(property);
        // One subshader with one pass gives the shader a minimal body around its single property.
        parsed.m_SubShaders.push_back(SerializedSubShader());
        parsed.m_SubShaders.back().m_Passes.push_back(SerializedPass());
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        m_Objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetColor(PropertyID(colorName), color);
        // Shaders are appended and materials put in front, so every material is destroyed before
        // any shader. After two calls the list is second material, first material, first shader,
        // second shader.
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    void SetMaterials(std::initializer_list<Material*> materials)
    {
        // The count comes first so that each slot exists before its material id is stored in it.
        m_Renderer->SetMaterialCount(static_cast<int32_t>(materials.size()));
        int32_t slot = 0;
        for (Material* material : materials)
            m_Renderer->SetMaterialIDRaw(material->GetInstanceID(), slot++);
    }

    RegisteringAnimation m_Animation;
    GameObject* m_GameObject = nullptr;
    Renderer* m_Renderer = nullptr;
    std::vector<Object*> m_Objects;
};
}

TEST_F(RendererBindingsTest, TheThreeBindingsRegisterUnderTheirKinds)
{
    // The size is checked before the loop because operator[] there would add a null entry for a
    // missing kind and change the count.
    EXPECT_EQ(m_Animation.bindings.size(), 3u);
    for (int32_t kind : { kRendererAnimationBindingKind, kRendererMaterialAnimationBindingKind, kRendererBindingKind })
        EXPECT_NE(m_Animation.bindings[kind], nullptr) << kind;
}

TEST_F(RendererBindingsTest, MaterialPropertyPathsGiveTheirKindAndComponent)
{
    typedef RendererMaterialAnimationBinding Words;
    struct Case
    {
        const char* path;
        bool pptr;
        bool bound;
        const char* name;
        uint32_t component;
        uint32_t kind;
    };
    // The letter's place in rgba or xyzw is the component: "_Color.a" gives component 3 and the
    // colour kind 1, so the bits above the name id are 3 << 28 plus 1 << 30, or 0x70000000.
    // "_Offset.w" has the same component but kind 0, giving 0x30000000. The refused paths have two
    // letters, an unknown letter, no letter after the dot, an object curve, and a prefix other
    // than "material.".
    const Case cases[] = {
        { "material._Color.a", false, true, "_Color", 3, Words::kColorComponent },
        { "material._Color.g", false, true, "_Color", 1, Words::kColorComponent },
        { "material._Offset.w", false, true, "_Offset", 3, Words::kVectorComponent },
        { "material._Offset.x", false, true, "_Offset", 0, Words::kVectorComponent },
        { "material._Glossiness", false, true, "_Glossiness", 0, Words::kFloat },
        { "material._Color.rg", false, false, "", 0, 0 },
        { "material._Color.q", false, false, "", 0, 0 },
        { "material._Color.", false, false, "", 0, 0 },
        { "material._Color.a", true, false, "", 0, 0 },
        { "materials._Color", false, false, "", 0, 0 },
    };
    for (const Case& test : cases)
    {
        BoundValue bound;
        uint32_t attribute = 0;
        ASSERT_EQ(Bind(kRendererMaterialAnimationBindingKind, test.path, test.pptr, bound, &attribute), test.bound) << test.path;
        // A refused path has no attribute to compare; its name, component and kind in the table
        // are only fillers.
        if (!test.bound)
            continue;
        // Only the low 28 bits of the property id fit in the attribute, so both sides are masked.
        EXPECT_EQ(attribute & Words::kNameMask, uint32_t(PropertyID(test.name)) & Words::kNameMask) << test.path;
        EXPECT_EQ((attribute >> Words::kComponentShift) & 3u, test.component) << test.path;
        EXPECT_EQ(attribute >> Words::kKindShift, test.kind) << test.path;
    }
}

TEST_F(RendererBindingsTest, MaterialPropertyWritesGoToTheRenderersOwnSheetAndReadsPreferIt)
{
    Material* first = MakeMaterial("_Other", ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f));
    Material* second = MakeMaterial("_Tint", ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // The material lacking _Tint sits in slot 0, so a read that looked only at the first material
    // would miss the colour.
    SetMaterials({ first, second });
    IAnimationBinding& binding = Binding(kRendererMaterialAnimationBindingKind);

    BoundValue red;
    ASSERT_TRUE(Bind(kRendererMaterialAnimationBindingKind, "material._Tint.r", false, red));
    // Binding alone must not create a property sheet; only a write does.
    EXPECT_EQ(m_Renderer->m_CustomProperties, nullptr);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(red), 0.25f) << "from the second material, the first lacking it";

    BoundValue alpha;
    ASSERT_TRUE(Bind(kRendererMaterialAnimationBindingKind, "material._Tint.a", false, alpha));
    // The first write creates the sheet and puts _Tint in it with just the alpha set.
    binding.SetFloatValue(alpha, 0.5f);
    ASSERT_NE(m_Renderer->m_CustomProperties, nullptr);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(alpha), 0.5f);
    // The sheet now holds _Tint, so it hides the material's red of 0.25 although only alpha was
    // written.
    EXPECT_FLOAT_EQ(binding.GetFloatValue(red), 0.0f) << "a new sheet property starts from zero";
    EXPECT_FLOAT_EQ(second->GetColor(PropertyID("_Tint")).a, 1.0f) << "the material asset is untouched";
    EXPECT_NE(m_Renderer->m_CustomProperties->GetFullHash(), 0u);

    BoundValue glossiness;
    // Neither shader declares _Glossiness, yet the path still binds: it reads as zero until a
    // write puts the property in the sheet.
    ASSERT_TRUE(Bind(kRendererMaterialAnimationBindingKind, "material._Glossiness", false, glossiness));
    EXPECT_FLOAT_EQ(binding.GetFloatValue(glossiness), 0.0f) << "nowhere";
    binding.SetFloatValue(glossiness, 0.75f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(glossiness), 0.75f);
}

namespace
{
// Real-time GI that records the emission colours it is sent.
class EmissionRecordingGI : public NullEnlighten
{
public:
    bool UpdateRendererEmission(BaseRenderer* renderer, const float colour[4]) override
    {
        // The four floats are copied because the array belongs to the caller.
        calls.push_back({ renderer, ColorRGBAf(colour[0], colour[1], colour[2], colour[3]) });
        return true;
    }

    std::vector<std::pair<BaseRenderer*, ColorRGBAf>> calls;
};
}

TEST_F(RendererBindingsTest, AnAnimatedEmissionColourReachesRealtimeGI)
{
    EmissionRecordingGI gi;
    ::IEnlighten* saved = GetIEnlighten();
    // The recorder lives on this test's stack, so the previous interface is put back before the
    // test ends.
    SetIEnlighten(&gi);
    IAnimationBinding& binding = Binding(kRendererMaterialAnimationBindingKind);
    BoundValue emission;
    ASSERT_TRUE(Bind(kRendererMaterialAnimationBindingKind, "material._EmissionColor.g", false, emission));
    BoundValue tint;
    ASSERT_TRUE(Bind(kRendererMaterialAnimationBindingKind, "material._Tint.g", false, tint));

    // The colour is still written to the sheet here, but a renderer without a real-time lightmap
    // index has nothing to send to GI.
    binding.SetFloatValue(emission, 0.5f);
    EXPECT_TRUE(gi.calls.empty()) << "not in a real-time lightmap";
    // Index 0 is a valid real-time lightmap, which opens the way for the emission update.
    m_Renderer->m_LightmapIndexDynamic = 0;
    // Same renderer, same component and same value as before; only the property name differs, so
    // the name decides.
    binding.SetFloatValue(tint, 0.5f);
    EXPECT_TRUE(gi.calls.empty()) << "not the emission colour";
    binding.SetFloatValue(emission, 0.25f);
    // Exactly one call shows that neither of the two earlier writes was sent late.
    ASSERT_EQ(gi.calls.size(), 1u);
    EXPECT_EQ(gi.calls[0].first, static_cast<BaseRenderer*>(m_Renderer));
    EXPECT_FLOAT_EQ(gi.calls[0].second.g, 0.25f);
    SetIEnlighten(saved);
}

TEST_F(RendererBindingsTest, MaterialSlotsBindForObjectCurvesWithinTheList)
{
    Material* first = MakeMaterial("_Color", ColorRGBAf());
    Material* second = MakeMaterial("_Color", ColorRGBAf());
    Material* swapped = MakeMaterial("_Color", ColorRGBAf());
    SetMaterials({ first, second });
    IAnimationBinding& binding = Binding(kRendererAnimationBindingKind);

    struct Case
    {
        const char* path;
        bool pptr;
        bool bound;
    };
    // Refused are a float curve, a negative index, a missing closing bracket and a path without
    // "Array". The last entry does bind: a blank before the index is accepted.
    const Case refusals[] = {
        { "m_Materials.Array.data[1]", false, false },
        { "m_Materials.Array.data[-1]", true, false },
        { "m_Materials.Array.data[1", true, false },
        { "m_Materials.data[1]", true, false },
        { "m_Materials.Array.data[ 1]", true, true },
    };
    for (const Case& test : refusals)
    {
        BoundValue bound;
        EXPECT_EQ(Bind(kRendererAnimationBindingKind, test.path, test.pptr, bound), test.bound) << test.path;
    }

    BoundValue slot1;
    ASSERT_TRUE(Bind(kRendererAnimationBindingKind, "m_Materials.Array.data[1]", true, slot1));
    EXPECT_EQ(binding.GetPPtrValue(slot1), second->GetInstanceID());
    // The write goes to the renderer's slot 1 by instance id; slot 0 must keep its first material,
    // which is checked at the end.
    binding.SetPPtrValue(slot1, swapped->GetInstanceID());
    EXPECT_EQ(m_Renderer->GetMaterialID(1), swapped->GetInstanceID());

    BoundValue slot2;
    // Index 2 lies just past the two slots. The path still binds, but the write is dropped, the
    // read gives 0 and the list does not grow.
    ASSERT_TRUE(Bind(kRendererAnimationBindingKind, "m_Materials.Array.data[2]", true, slot2));
    binding.SetPPtrValue(slot2, swapped->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(slot2), 0);
    EXPECT_EQ(m_Renderer->GetMaterialCount(), 2);
    EXPECT_EQ(m_Renderer->GetMaterialID(0), first->GetInstanceID());
}

TEST_F(RendererBindingsTest, SortingOrderRoundsHalfUpAndReceiveShadowsNeedsMoreThanATinyValue)
{
    IAnimationBinding& binding = Binding(kRendererBindingKind);
    BoundValue order;
    ASSERT_TRUE(Bind(kRendererBindingKind, "m_SortingOrder", false, order));
    BoundValue shadows;
    ASSERT_TRUE(Bind(kRendererBindingKind, "m_ReceiveShadows", false, shadows));

    // Adding 0.5 and taking the floor gives 3.0 to 3, -2.0 to -2, 2.99 to 2 and -0.1 to -1. The
    // two halves show that ties go up, not away from zero.
    const std::pair<float, int16_t> orders[] = { { 2.5f, 3 }, { -2.5f, -2 }, { 2.49f, 2 }, { -0.6f, -1 } };
    for (const auto& [value, stored] : orders)
    {
        binding.SetFloatValue(order, value);
        EXPECT_EQ(m_Renderer->GetSortingOrder(), stored) << value;
        EXPECT_FLOAT_EQ(binding.GetFloatValue(order), float(stored)) << value;
    }

    // The reading is 1 or 0 whatever was written, so -0.5 reads back as 1 and 0.0005 as 0.
    const std::pair<float, bool> flags[] = { { 0.5f, true }, { 0.0005f, false }, { -0.5f, true }, { 0.0f, false } };
    for (const auto& [value, receives] : flags)
    {
        binding.SetFloatValue(shadows, value);
        EXPECT_EQ(m_Renderer->GetReceiveShadows(), receives) << value;
        EXPECT_FLOAT_EQ(binding.GetFloatValue(shadows), receives ? 1.0f : 0.0f) << value;
    }
}
