/*
 * Runs the script-side material and renderer wrappers against live engine objects and checks the
 * result on the engine side. The fixture registers the bindings, makes engine objects and wraps
 * them. The tests then call through a wrapper and compare what the native object reports, or what
 * a second wrapper call reads back. Objects made on the way go into a shared list that the fixture
 * destroys at the end, so a test that destroys one itself has to take it off that list.
 */
#include "managed/engine-api/graphics/Material.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/RendererBindings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialScripting.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderScripting.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/graphics/Renderer.h"

namespace
{
using ManagedMaterial = VorelEngine::Material;

class ManagedMaterialTest : public ::testing::Test
{
protected:
    ManagedMaterialTest()
    {
        // Registration sits in the constructor so that the bindings are in place before a test
        // body makes its first call through a wrapper.
        RegisterShaderScriptingBindings();
        RegisterMaterialScriptingBindings();
        RegisterRendererBindings();
    }

    ~ManagedMaterialTest() override
    {
        // A destructor body runs before the members are torn down, so the scripting manager is
        // still alive while these objects are destroyed.
        for (::Object* made : m_Made)
            DestroyObjectImmediate(made);
    }

    // The cast is unchecked: T has to be the managed class that belongs to the native object's
    // type.
    template<class T>
    static T* Wrap(::Object* native) { return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(native)); }

    ManagedMaterial* MakeMaterial()
    {
        Material* native = Material::CreateMaterial(nullptr, 0);
        m_Made.push_back(native);
        return Wrap<ManagedMaterial>(native);
    }

    // Declared ahead of the list so that it is built first and torn down last.
    ScopedFixtureMonoManager m_Manager;
    std::vector<::Object*> m_Made;
};

TEST_F(ManagedMaterialTest, ByNameMembersStoreWhatTheyAreGiven)
{
    ManagedMaterial* material = MakeMaterial();
    OrvaneString* name = OrvaneNewString("_Amount");
    // Small integers have exact float forms, so 7 and -1 can be compared for equality; -1 also
    // shows that the sign survives.
    for (int32_t value : {7, -1})
    {
        material->SetInt(name, value);
        EXPECT_EQ(material->GetFloat(name), float(value));
    }
    // Shows that the name and id overloads agree, whichever answer they give.
    EXPECT_EQ(material->HasProperty(name), material->HasProperty(VorelEngine::Shader::PropertyToID(name)));
    // The second name comes from a separate string call, so the id has to depend on the text.
    EXPECT_EQ(VorelEngine::Shader::PropertyToID(name), VorelEngine::Shader::PropertyToID(OrvaneNewString("_Amount")));

    // A vector goes through the colour slot: the same 16 bytes as the matching colour.
    OrvaneString* tint = OrvaneNewString("_Tint");
    material->SetVector(tint, VorelEngine::Vector4 {0.25f, -2.0f, 3.5f, 1e-3f});
    const VorelEngine::Color fromVector = material->GetColor(tint);
    material->SetColor(tint, VorelEngine::Color {0.25f, -2.0f, 3.5f, 1e-3f});
    const VorelEngine::Color fromColor = material->GetColor(tint);
    // Compares bits, not values, and compares the two reads with each other: it proves that both
    // setters store alike, not that the input comes back unchanged.
    EXPECT_EQ(std::memcmp(&fromVector, &fromColor, sizeof(fromColor)), 0);

    material->set_color(VorelEngine::Color {1.0f, 0.5f, 0.25f, 1.0f});
    EXPECT_EQ(material->get_color().g, 0.5f);
    EXPECT_EQ(material->get_mainTexture(), nullptr);
}

TEST_F(ManagedMaterialTest, ConstructorsMakeTheEngineMaterialOrRaise)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    m_Made.push_back(shader);
    ManagedMaterial* fromShader = OrvaneNew<ManagedMaterial>();
    fromShader->ctor(Wrap<VorelEngine::Shader>(shader));
    ASSERT_NE(fromShader->m_CachedPtr, nullptr);
    // Materials made by a constructor bypass MakeMaterial, so they are recorded by hand, after the
    // assertion has ruled out null.
    m_Made.push_back(static_cast<::Object*>(fromShader->m_CachedPtr));
    EXPECT_EQ(static_cast<Material*>(fromShader->m_CachedPtr)->GetShader(), shader);

    ManagedMaterial* copy = OrvaneNew<ManagedMaterial>();
    copy->ctor(fromShader);
    ASSERT_NE(copy->m_CachedPtr, nullptr);
    m_Made.push_back(static_cast<::Object*>(copy->m_CachedPtr));

    ManagedMaterial* orphan = OrvaneNew<ManagedMaterial>();
    // A result of 0 from rfind with position 0 means the text starts with the exception name. The
    // casts on nullptr choose the constructor, which a bare nullptr would leave ambiguous.
    EXPECT_EQ(DescribeRaised([&] { orphan->ctor(static_cast<VorelEngine::Shader*>(nullptr)); }).rfind("System.ArgumentNullException", 0), 0u);
    EXPECT_NE(DescribeRaised([&] { orphan->ctor(static_cast<VorelEngine::Shader*>(nullptr)); }).find("shader"), std::string::npos);
    EXPECT_NE(DescribeRaised([&] { orphan->ctor(static_cast<ManagedMaterial*>(nullptr)); }).find("source"), std::string::npos);
    // The failed constructors attached no engine object, so there is nothing to add to the list.
    EXPECT_EQ(orphan->m_CachedPtr, nullptr);

    LogRecorder log;
    ManagedMaterial* fromText = OrvaneNew<ManagedMaterial>();
    fromText->ctor(OrvaneNewString("Shader \"x\" {}"));
    ASSERT_NE(fromText->m_CachedPtr, nullptr);
    m_Made.push_back(static_cast<::Object*>(fromText->m_CachedPtr));
    EXPECT_EQ(log.WithPrefix("Trying to create a material from string - this is no longer supported.").size(), 1u);
    EXPECT_EQ(static_cast<Material*>(fromText->m_CachedPtr)->GetShader(), GetErrorShader());
}

TEST_F(ManagedMaterialTest, RendererMembersReachTheRenderer)
{
    ::GameObject* holder = CreateGameObject("Drawn", "Transform", "MeshRenderer", nullptr);
    // The holder must stay the first entry, because the erase at the end of this test removes the
    // front of the list.
    m_Made.push_back(holder);
    auto* native = static_cast<::Renderer*>(holder->QueryComponentByType(&::Renderer::s_TypeRecord));
    auto* renderer = Wrap<VorelEngine::Renderer>(native);
    ManagedMaterial* shared = MakeMaterial();

    renderer->set_sharedMaterial(shared);
    EXPECT_EQ(native->GetMaterialCount(), 1);
    EXPECT_EQ(native->GetMaterialID(0), static_cast<::Object*>(shared->m_CachedPtr)->GetInstanceID());
    ManagedMaterial* own = renderer->get_material();
    EXPECT_NE(own, shared) << "the renderer gets its own copy";
    EXPECT_EQ(renderer->get_material(), own) << "made once";
    // Reading the material made a new engine object that the test has to destroy as well.
    m_Made.push_back(static_cast<::Object*>(own->m_CachedPtr));
    EXPECT_EQ(renderer->get_materials()->Elements()[0], own);
    renderer->set_material(nullptr);
    // A null material is stored as instance id 0.
    EXPECT_EQ(native->GetMaterialID(0), 0);

    native->SetSortingOrder(-1);
    EXPECT_EQ(renderer->get_sortingOrder(), -1);
    renderer->set_receiveShadows(false);
    EXPECT_FALSE(native->GetReceiveShadows());
    renderer->set_shadowCastingMode(VorelEngine::Rendering::ShadowCastingMode_TwoSided);
    EXPECT_EQ(native->GetCastShadows(), 2u);
    renderer->set_enabled(false);
    EXPECT_FALSE(native->GetEnabled());
    EXPECT_EQ(renderer->get_bounds().m_Extents.x, 0.0f);

    DestroyObjectImmediate(holder);
    // Takes out the holder, which is already destroyed; left in, the fixture would destroy it a
    // second time.
    m_Made.erase(m_Made.begin());
    // The wrapper outlives its engine object, and a call through it raises instead of reaching
    // freed memory.
    EXPECT_EQ(DescribeRaised([&] { renderer->get_sortingOrder(); }), "System.NullReferenceException: ");
}
}
