#include "Runtime/Animation/Bindings/BlendshapePropertyBinding.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"
#include "Runtime/Animation/Bindings/RendererAnimationBinding.h"
#include "Runtime/Animation/Bindings/RendererMaterialAnimationBinding.h"
#include "Runtime/Animation/Bindings/RendererPropertyBindings.h"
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
    // The kind is used directly as the index, so it must stay below the 40 elements of both
    // arrays.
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
        SetIAnimation(&m_Animation);
        ReRegister();
        m_Object = MakeGameObject("Animated");
        m_Renderer = static_cast<MeshRenderer*>(AddComponentByType(*m_Object, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The game object goes first because its components may still refer to the meshes in
        // m_Owned, which are destroyed after it.
        DestroyObjectImmediate(m_Object);
        for (Object* object : m_Owned)
            Object::DestroySingleObject(object);
        // The old interface must be back in place before ReRegister, which registers with whatever
        // GetIAnimation returns at that moment.
        SetIAnimation(m_Previous);
        ReRegister();
    }

    static void ReRegister()
    {
        // Cleanup has to come before registration: RegisterBlendshapePropertyBinding returns early
        // while its static binding still exists, and the newly set interface would then never
        // receive it.
        CleanupRendererAnimationBindings();
        UnregisterBlendshapePropertyBinding();
        if (IAnimation* animation = GetIAnimation())
            RegisterRendererAnimationBindings(*animation);
        RegisterBlendshapePropertyBinding();
    }

    IAnimationBinding& Binding(int32_t kind)
    {
        return *m_Animation.bindings[kind];
    }

    // Generates and binds on the renderer; false when either step refuses.
    bool Bind(IAnimationBinding& binding, Object& target, const char* path, bool isPPtr, BoundValue& bound, GenericBinding* generated = nullptr)
    {
        // Callers who want to inspect the generated binding pass their own; otherwise a local one
        // is filled and dropped.
        GenericBinding local;
        GenericBinding& out = generated != nullptr ? *generated : local;
        out.isPPtrCurve = isPPtr ? 1 : 0;
        if (!binding.GenerateBinding(path, isPPtr, out))
            return false;
        bound.targetObject = &target;
        return binding.BindValue(target, out, bound) != nullptr;
    }

    BindingRecordingAnimation m_Animation;
    IAnimation* m_Previous = nullptr;
    GameObject* m_Object = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    std::vector<Object*> m_Owned;
};

TEST_F(RendererBindingTest, RendererRegistersItsThreeBindingsAndTheSkinnedRendererItsBlendShapes)
{
    EXPECT_EQ(m_Animation.types[kRendererAnimationBindingKind], &Renderer::s_TypeRecord);
    EXPECT_EQ(m_Animation.types[kRendererMaterialAnimationBindingKind], &Renderer::s_TypeRecord);
    EXPECT_EQ(m_Animation.types[kRendererBindingKind], &Renderer::s_TypeRecord);
    EXPECT_EQ(m_Animation.types[kBlendShapeBindingKind], &SkinnedMeshRenderer::s_TypeRecord);
}

// Blend-shape weights

class BlendshapeBindingTest : public RendererBindingTest
{
protected:
    void SetUp() override
    {
        RendererBindingTest::SetUp();
        SkinnedTestMeshSpec spec;
        spec.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        m_Mesh = CreateSkinnedTestMesh(spec);
        m_Owned.push_back(m_Mesh);
        // Channels get indices 0, 1 and 2 in this order. The empty name in the middle gives the
        // bare prefix something to bind to.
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
    // The last three attempts fail at different points. "frown" has the right prefix and is
    // refused only in BindValue, since no channel has its hash. The object-reference flag and the
    // lower-case "blendshape." are both refused earlier, in GenerateBinding, whose prefix
    // comparison is case-sensitive.
    BoundValue blink, empty, none;
    ASSERT_TRUE(Bind(binding, *m_Skinned, "blendShape.blink", false, blink));
    ASSERT_TRUE(Bind(binding, *m_Skinned, "blendShape.", false, empty));
    EXPECT_FALSE(Bind(binding, *m_Skinned, "blendShape.frown", false, none));
    EXPECT_FALSE(Bind(binding, *m_Skinned, "blendShape.blink", true, none));
    EXPECT_FALSE(Bind(binding, *m_Skinned, "blendshape.blink", false, none));

    binding.SetFloatValue(blink, 60.0f);
    EXPECT_EQ(m_Skinned->GetBlendShapeWeight(2), 60.0f);
    EXPECT_EQ(binding.GetFloatValue(blink), 60.0f);
    // The bare prefix hashes a zero-length name, which matches the unnamed channel at index 1.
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
    // The mesh has three channels, so index 3 is the first one out of range. The materials path
    // fails on its prefix before any index is read.
    const Case cases[] = {
        {"m_BlendShapeWeights.Array.data[2]", "blendShape.blink"},
        {"m_BlendShapeWeights.Array.data[0]", "blendShape.smile"},
        {"m_BlendShapeWeights.Array.data[3]", ""},
        {"m_BlendShapeWeights.Array.data[-1]", ""},
        {"m_Materials.Array.data[0]", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(BlendshapePropertyBinding::SerializedPathToAttribute(*m_Skinned, c.path).c_str(), c.attribute) << c.path;
    // A plain mesh renderer fails the type check, so even a well-formed path with a low index
    // gives the empty string.
    EXPECT_STREQ(BlendshapePropertyBinding::SerializedPathToAttribute(*m_Renderer, "m_BlendShapeWeights.Array.data[0]").c_str(), "");
    EXPECT_STREQ(BlendshapePropertyBinding::AttributeToSerializedPath(2).c_str(), "m_BlendShapeWeights.Array.data[2]");
}
}
