/*
 * Tests the renderer and blend-shape bindings through the interface the animation module uses. The
 * fixture installs a recording module, registers the bindings again so that they land in it, and
 * looks them up by kind. Each test then generates and binds a path on a real renderer, writes or
 * reads through the binding and compares the renderer's own state. Tear-down puts the previous
 * module back and registers once more. The blend-shape fixture builds on this one and adds a
 * skinned renderer with named channels.
 */
#include "Runtime/Animation/Bindings/RendererAnimationBinding.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Bindings/BlendshapePropertyBinding.h"
#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"
#include "Runtime/Animation/Bindings/RendererMaterialAnimationBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Objects/NullAnimation.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/SkinnedMeshFixtures.h"

namespace
{
// Keeps the bindings registered with it by kind.
class BindingRecordingAnimation : public NullAnimation
{
public:
    // The kind is used directly as an index, so it must lie between 0 and 39. A second
    // registration of a kind replaces the first.
    void RegisterBindingInterface(const TypeRecord* type, int32_t kind, IAnimationBinding* binding) override
    {
        types[kind] = type;
        bindings[kind] = binding;
    }
    const TypeRecord* types[40] = {};
    IAnimationBinding* bindings[40] = {};
};

class RendererBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered again with this module; put back for the running one afterwards.
        m_Previous = GetIAnimation();
        // Must come before ReRegister, because registration asks GetIAnimation where to put the
        // bindings.
        SetIAnimation(&m_Animation);
        ReRegister();
        m_Object = MakeGameObject("Animated");
        m_Renderer = static_cast<MeshRenderer*>(AddComponentByType(*m_Object, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The renderer goes first, then the materials and meshes it may still refer to.
        DestroyObjectImmediate(m_Object);
        for (Object* object : m_Owned)
            Object::DestroySingleObject(object);
        // m_Animation is a member of the fixture and dies with it, so the previous module has to
        // be back in place before the bindings are registered again.
        SetIAnimation(m_Previous);
        ReRegister();
    }

    static void ReRegister()
    {
        // Unregistering comes first because registration returns early while its bindings exist,
        // and the newly installed module would then receive none.
        UnregisterRendererAnimationBindings();
        UnregisterBlendshapePropertyBinding();
        RegisterRendererAnimationBindings();
        RegisterBlendshapePropertyBinding();
    }

    // The kind must have been registered in SetUp; an unregistered one would dereference null.
    IAnimationBinding& Binding(int32_t kind)
    {
        return *m_Animation.bindings[kind];
    }

    // Generates and binds on the renderer; false when either step refuses.
    bool Bind(IAnimationBinding& binding, Object& target, const char* path, bool isPPtr, BoundValue& bound, GenericBinding* generated = nullptr)
    {
        GenericBinding local;
        GenericBinding& out = generated != nullptr ? *generated : local;
        // The renderer bindings' GenerateBinding fills in only the attribute, yet their BindValue
        // tests this field, so it is set here by hand.
        out.isPPtrCurve = isPPtr ? 1 : 0;
        if (!binding.GenerateBinding(path, isPPtr, out))
            return false;
        // Stored up front so that accessors find their object whether or not the binding's
        // BindValue sets it as well.
        bound.targetObject = &target;
        return binding.BindValue(target, out, bound) != nullptr;
    }

    // The fixture takes ownership through m_Owned and destroys the material in TearDown, so tests
    // must not delete it.
    Material* MakeMaterial()
    {
        Material* material = static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Owned.push_back(material);
        return material;
    }

    // Gives the index that GenerateBinding packs into an attribute, since both obtain it from
    // FastPropertyName.
    static int32_t Id(const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    }

    BindingRecordingAnimation m_Animation;
    IAnimation* m_Previous = nullptr;
    GameObject* m_Object = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    std::vector<Object*> m_Owned;
};

// Checks the type recorded under each kind. Blend shapes belong to the skinned renderer alone,
// while the other kinds apply to any renderer.
TEST_F(RendererBindingTest, RendererRegistersItsThreeBindingsAndTheSkinnedRendererItsBlendShapes)
{
    EXPECT_EQ(m_Animation.types[kRendererAnimationBindingKind], &Renderer::s_TypeRecord);
    EXPECT_EQ(m_Animation.types[kRendererMaterialAnimationBindingKind], &Renderer::s_TypeRecord);
    EXPECT_EQ(m_Animation.types[kRendererBindingKind], &Renderer::s_TypeRecord);
    EXPECT_EQ(m_Animation.types[kBlendShapeBindingKind], &SkinnedMeshRenderer::s_TypeRecord);
}

TEST_F(RendererBindingTest, MaterialPropertyPathsGiveKindAndComponent)
{
    using Property = RendererMaterialAnimationBinding;
    struct Case
    {
        const char* path;
        bool isPPtr;
        bool accepted;
        uint32_t attribute;
    };
    // "a" and "w" both mean component 3 but differ in kind, and a path without a suffix is a plain
    // float. The refused rows cover two letters after the dot, an unknown letter, nothing after
    // the dot, an object-reference curve, and a prefix that differs at its ninth character.
    const Case cases[] = {
        {"material._Color.a", false, true, Property::MakeAttribute(Id("_Color"), 3, Property::kColorComponent)},
        {"material._Color.g", false, true, Property::MakeAttribute(Id("_Color"), 1, Property::kColorComponent)},
        {"material._Offset.w", false, true, Property::MakeAttribute(Id("_Offset"), 3, Property::kVectorComponent)},
        {"material._Glossiness", false, true, Property::MakeAttribute(Id("_Glossiness"), 0, Property::kFloatValue)},
        {"material._Color.rg", false, false, 0},
        {"material._Color.q", false, false, 0},
        {"material._Color.", false, false, 0},
        {"material._Color", true, false, 0},
        {"materials._Color", false, false, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        EXPECT_EQ(Binding(kRendererMaterialAnimationBindingKind).GenerateBinding(c.path, c.isPPtr, binding), c.accepted) << c.path;
        // A refused path leaves the attribute without a meaningful value, so it is compared only
        // for accepted ones.
        if (c.accepted)
        {
            EXPECT_EQ(binding.attribute, c.attribute) << c.path;
        }
    }
}

TEST_F(RendererBindingTest, MaterialPropertyWritesGoToTheRenderersOwnSheetAndReadBack)
{
    IAnimationBinding& binding = Binding(kRendererMaterialAnimationBindingKind);
    BoundValue offsetY, glossiness;
    ASSERT_TRUE(Bind(binding, *m_Renderer, "material._Offset.y", false, offsetY));
    ASSERT_TRUE(Bind(binding, *m_Renderer, "material._Glossiness", false, glossiness));
    binding.SetFloatValue(offsetY, 0.75f);
    binding.SetFloatValue(glossiness, 0.5f);
    EXPECT_EQ(binding.GetFloatValue(offsetY), 0.75f);
    EXPECT_EQ(binding.GetFloatValue(glossiness), 0.5f);
    // The sheet exists only because the writes above created it.
    ASSERT_NE(m_Renderer->m_CustomProperties, nullptr);
    float value[4];
    // Vector properties are looked up by name and type. The index must be checked before use, as a
    // missing property gives a negative one.
    const int32_t index = m_Renderer->m_CustomProperties->FindPropertyIndex(Id("_Offset"), kShaderPropertyVector);
    ASSERT_GE(index, 0);
    m_Renderer->m_CustomProperties->GetVectorAt(index, value);
    EXPECT_EQ(value[0], 0.0f);   // a new vector starts from zero
    EXPECT_EQ(value[1], 0.75f);
    // The setter recomputes the hash after each write, so a filled sheet must not report zero.
    EXPECT_NE(m_Renderer->m_CustomProperties->GetFullHash(), 0u);
}

TEST_F(RendererBindingTest, WithoutAnOwnSheetTheFirstMaterialHavingThePropertyAnswers)
{
    Material* plain = MakeMaterial();
    Material* tinted = MakeMaterial();
    tinted->SetColor(Id("_Tint"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // Confirms the setup: if the first material also had the property, the read would stop there
    // and the test would prove nothing about skipping it.
    ASSERT_FALSE(plain->HasProperty(Id("_Tint")));
    ASSERT_TRUE(tinted->HasProperty(Id("_Tint")));
    m_Renderer->SetMaterialCount(2);
    m_Renderer->SetMaterialIDRaw(plain->GetInstanceID(), 0);
    m_Renderer->SetMaterialIDRaw(tinted->GetInstanceID(), 1);
    BoundValue red;
    ASSERT_TRUE(Bind(Binding(kRendererMaterialAnimationBindingKind), *m_Renderer, "material._Tint.r", false, red));
    // Slot 0 lacks the property, so the search moves on to slot 1 and returns its red component,
    // 0.25.
    EXPECT_NEAR(Binding(kRendererMaterialAnimationBindingKind).GetFloatValue(red), 0.25f, 1e-5f);
    // Reading must not create a sheet for the renderer; only writing does.
    EXPECT_EQ(m_Renderer->m_CustomProperties, nullptr);
}

TEST_F(RendererBindingTest, MaterialSlotsBindForObjectCurvesWithinTheList)
{
    IAnimationBinding& binding = Binding(kRendererAnimationBindingKind);
    BoundValue slot;
    // The first path is well formed but comes from a float curve, the second has a negative slot
    // and the third has no digits.
    EXPECT_FALSE(Bind(binding, *m_Renderer, "m_Materials.Array.data[2]", false, slot));
    EXPECT_FALSE(Bind(binding, *m_Renderer, "m_Materials.Array.data[-1]", true, slot));
    EXPECT_FALSE(Bind(binding, *m_Renderer, "m_Materials.Array.data[x]", true, slot));

    Material* first = MakeMaterial();
    Material* swapped = MakeMaterial();
    m_Renderer->SetMaterialCount(2);
    m_Renderer->SetMaterialIDRaw(first->GetInstanceID(), 0);
    // Both slots start with the same material, so a write to the wrong slot would show up as a
    // change.
    m_Renderer->SetMaterialIDRaw(first->GetInstanceID(), 1);
    GenericBinding generated;
    // With two materials, slot 2 is one past the end. Binding succeeds because the count is not
    // checked until access; the write is then dropped, the read gives 0 and slot 1 keeps its
    // material.
    ASSERT_TRUE(Bind(binding, *m_Renderer, "m_Materials.Array.data[2]", true, slot, &generated));
    EXPECT_EQ(generated.attribute, 2u);
    binding.SetPPtrValue(slot, swapped->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(slot), 0);
    EXPECT_EQ(m_Renderer->GetMaterialID(1), first->GetInstanceID());

    // Slot 1 is the last valid one, so here the same write takes effect and reads back.
    ASSERT_TRUE(Bind(binding, *m_Renderer, "m_Materials.Array.data[1]", true, slot));
    binding.SetPPtrValue(slot, swapped->GetInstanceID());
    EXPECT_EQ(m_Renderer->GetMaterialID(1), swapped->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(slot), swapped->GetInstanceID());
}

TEST_F(RendererBindingTest, SortingOrderRoundsAndReceiveShadowsSwitchesAtTheThreshold)
{
    IAnimationBinding& binding = Binding(kRendererBindingKind);
    BoundValue order, shadows;
    GenericBinding orderBinding;
    ASSERT_TRUE(Bind(binding, *m_Renderer, "m_SortingOrder", false, order, &orderBinding));
    // The sorting order is registered with flag 1, which must arrive in customType.
    EXPECT_EQ(orderBinding.customType, 1);
    ASSERT_TRUE(Bind(binding, *m_Renderer, "m_ReceiveShadows", false, shadows));

    struct OrderCase
    {
        float written;
        int16_t stored;
    };
    // Adding 0.5 and taking the floor gives 3.0 to 3, -2.0 to -2 and 7.9 to 7, so halves round
    // upwards for negative numbers too.
    for (const OrderCase& c : {OrderCase{2.5f, 3}, OrderCase{-2.5f, -2}, OrderCase{7.4f, 7}})
    {
        binding.SetFloatValue(order, c.written);
        EXPECT_EQ(m_Renderer->GetSortingOrder(), c.stored) << c.written;
        EXPECT_EQ(binding.GetFloatValue(order), float(c.stored));
    }
    // The same value again leaves the sorting key alone.
    m_Renderer->m_SortingKey = 0x12345678u;
    // The loop left the order at 7, so this write finds nothing to change. The marker placed in
    // the key would be overwritten if the setter ran.
    binding.SetFloatValue(order, 7.0f);
    EXPECT_EQ(m_Renderer->m_SortingKey, 0x12345678u);

    struct ShadowCase
    {
        float written;
        float read;
    };
    // 0.0005 is inside the 0.001 band around zero and reads as off. The sign does not matter, so
    // -0.5 reads as on.
    for (const ShadowCase& c : {ShadowCase{0.5f, 1.0f}, ShadowCase{0.0005f, 0.0f}, ShadowCase{-0.5f, 1.0f}})
    {
        binding.SetFloatValue(shadows, c.written);
        EXPECT_EQ(binding.GetFloatValue(shadows), c.read) << c.written;
    }
}

// Blend-shape weights

class BlendshapeBindingTest : public RendererBindingTest
{
protected:
    void SetUp() override
    {
        // The base fixture runs first, because the registered bindings and m_Object are needed
        // below.
        RendererBindingTest::SetUp();
        SkinnedTestMeshSpec spec;
        spec.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        m_Mesh = CreateSkinnedTestMesh(spec);
        // Handing the mesh to m_Owned means it is destroyed after the objects that use it.
        m_Owned.push_back(m_Mesh);
        // The order fixes the channel numbers the tests rely on: "smile" is 0 and "blink" is 2,
        // with the channel reached by the bare prefix at 1 between them.
        for (const char* name : {"smile", "", "blink"})
            AddTestBlendShape(*m_Mesh, name, {0}, Vector3f(0, 1, 0));
        m_Skinned = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*MakeGameObject("Face", m_Object), &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
        m_Skinned->SetMesh(m_Mesh);
    }

    Mesh* m_Mesh = nullptr;
    SkinnedMeshRenderer* m_Skinned = nullptr;
};

TEST_F(BlendshapeBindingTest, ChannelNamesBindTheirChannelAndTheBarePrefixTheEmptyName)
{
    IAnimationBinding& binding = Binding(kBlendShapeBindingKind);
    BoundValue blink, empty, none;
    ASSERT_TRUE(Bind(binding, *m_Skinned, "blendShape.blink", false, blink));
    ASSERT_TRUE(Bind(binding, *m_Skinned, "blendShape.", false, empty));
    // The refused paths are an unknown channel, an object-reference curve, and a prefix whose
    // letter case differs.
    EXPECT_FALSE(Bind(binding, *m_Skinned, "blendShape.frown", false, none));
    EXPECT_FALSE(Bind(binding, *m_Skinned, "blendShape.blink", true, none));
    EXPECT_FALSE(Bind(binding, *m_Skinned, "blendshape.blink", false, none));

    binding.SetFloatValue(blink, 60.0f);
    // "blink" was added third, so its weight must appear in channel 2.
    EXPECT_EQ(m_Skinned->GetBlendShapeWeight(2), 60.0f);
    EXPECT_EQ(binding.GetFloatValue(blink), 60.0f);
    binding.SetFloatValue(empty, 20.0f);
    EXPECT_EQ(m_Skinned->GetBlendShapeWeight(1), 20.0f);
}

TEST_F(BlendshapeBindingTest, SerializedWeightPathsConvertToChannelAttributes)
{
    struct Case
    {
        const char* path;
        const char* attribute;
    };
    // The first two rows turn a weight index into its channel's name. The others name no channel:
    // 3 is one past the last, -1 is negative, and the final path belongs to another property.
    const Case cases[] = {
        {"m_BlendShapeWeights.Array.data[2]", "blendShape.blink"},
        {"m_BlendShapeWeights.Array.data[0]", "blendShape.smile"},
        {"m_BlendShapeWeights.Array.data[3]", ""},
        {"m_BlendShapeWeights.Array.data[-1]", ""},
        {"m_Materials.Array.data[0]", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(BlendshapePropertyBinding::SerializedPathToAttribute(*m_Skinned, c.path).c_str(), c.attribute) << c.path;
    // The path is valid, but the object is a plain mesh renderer and has no blend-shape channels
    // to look up.
    EXPECT_STREQ(BlendshapePropertyBinding::SerializedPathToAttribute(*m_Renderer, "m_BlendShapeWeights.Array.data[0]").c_str(), "");
    EXPECT_STREQ(BlendshapePropertyBinding::AttributeToSerializedPath(2).c_str(), "m_BlendShapeWeights.Array.data[2]");
}
}
