/*
 * Checks GetBuiltinDefaultMaterial against a managed pipeline asset whose methods succeed, raise,
 * return the wrong type, return null or are absent. The fixture creates a native material and a
 * MonoBehaviour that runs the PipelineAsset script, and hands the material's wrapper to the script
 * as its answer. The tests then put the behaviour's id into the graphics settings and compare the
 * returned material, the number of managed calls and the logged exceptions.
 */
#include "Runtime/Graphics/DefaultMaterials.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

namespace DefaultMaterialScripts
{
// A pipeline asset answering every default but the line material, which it lacks; the terrain
// material raises, the UI material is not a material and the 2D one is null.
struct PipelineAsset : VorelEngine::MonoBehaviour
{
    OrvaneObject* answer;
    int32_t calls;

    // Counting calls lets a test tell a method that ran and gave nothing usable from one that was
    // not called.
    OrvaneObject* Answer() { ++calls; return answer; }
    OrvaneObject* GetDefaultMaterial() { return Answer(); }
    OrvaneObject* GetDefaultParticleMaterial() { return Answer(); }
    OrvaneObject* GetDefaultTerrainMaterial()
    {
        // Counted before raising, so the terrain case still shows one call.
        ++calls;
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "no terrain"));
    }
    // The script's own native object is a MonoBehaviour, so this answer is a live engine object
    // that fails only because it is not a Material.
    OrvaneObject* GetDefaultUIMaterial() { ++calls; return this; }
    OrvaneObject* GetDefaultUIOverdrawMaterial() { return Answer(); }
    OrvaneObject* GetDefaultUIETC1SupportedMaterial() { return Answer(); }
    OrvaneObject* GetDefault2DMaterial() { ++calls; return nullptr; }
};
}

ORVANE_CLASS(DefaultMaterialScripts::PipelineAsset, "DefaultMaterialScripts", "PipelineAsset", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    using DefaultMaterialScripts::PipelineAsset;
    ORVANE_FIELD(answer, kOrvaneFieldPublic);
    ORVANE_FIELD(calls, kOrvaneFieldPublic);
    // Lookup goes by these registered names. GetDefaultLineMaterial is left out on purpose, which
    // makes that kind take the missing-method path.
    ORVANE_METHOD("GetDefaultMaterial", &PipelineAsset::GetDefaultMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDefaultParticleMaterial", &PipelineAsset::GetDefaultParticleMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDefaultTerrainMaterial", &PipelineAsset::GetDefaultTerrainMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDefaultUIMaterial", &PipelineAsset::GetDefaultUIMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDefaultUIOverdrawMaterial", &PipelineAsset::GetDefaultUIOverdrawMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDefaultUIETC1SupportedMaterial", &PipelineAsset::GetDefaultUIETC1SupportedMaterial, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetDefault2DMaterial", &PipelineAsset::GetDefault2DMaterial, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using DefaultMaterialScripts::PipelineAsset;

class DefaultMaterialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Material = Material::CreateMaterial(nullptr, 0);
        m_Behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // Has to come before GetInstance, which returns the object of the script class set here.
        m_Behaviour->SetScriptFromClass(FindScriptingClass(kTestScriptImage, "DefaultMaterialScripts", "PipelineAsset"), nullptr);
        m_Asset = reinterpret_cast<PipelineAsset*>(m_Behaviour->GetInstance());
        // A fatal assertion, because the next line writes through the pointer.
        ASSERT_NE(m_Asset, nullptr);
        m_Asset->answer = reinterpret_cast<OrvaneObject*>(GetOrCreateScriptingWrapper(m_Material));
    }
    void TearDown() override
    {
        Object::DestroySingleObject(m_Behaviour);
        Object::DestroySingleObject(m_Material);
    }

    // Members are built in this order before SetUp and destroyed in reverse after TearDown, so
    // both managers outlive the objects that the fixture creates and destroys.
    ScopedFixtureMonoManager m_Manager;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> m_Settings;
    Material* m_Material = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    PipelineAsset* m_Asset = nullptr;
};

TEST_F(DefaultMaterialsTest, WithoutAPipelineAssetEveryKindIsNullAndNothingIsAsked)
{
    // Runs from -1 to 8, so one invalid kind on each side is covered along with the eight valid
    // ones.
    for (int32_t kind = -1; kind <= kBuiltinDefaultMaterialKindCount; ++kind)
        EXPECT_EQ(GetBuiltinDefaultMaterial(kind), nullptr) << kind;
    m_Settings.Get().SetCustomRenderPipeline(m_Behaviour->GetInstanceID());
    Object::DestroySingleObject(m_Behaviour);
    // Cleared so that TearDown does not destroy the same object a second time.
    m_Behaviour = nullptr;
    // The settings still hold the old non-zero id, so this reaches the step where the id no longer
    // leads to an object.
    EXPECT_EQ(GetBuiltinDefaultMaterial(kDefaultMaterial), nullptr) << "a destroyed asset";
}

TEST_F(DefaultMaterialsTest, EachKindAsksItsMethodAndTakesTheNativeMaterial)
{
    m_Settings.Get().SetCustomRenderPipeline(m_Behaviour->GetInstanceID());
    struct Case
    {
        int32_t kind;
        bool material;
        int32_t calls;  // managed calls made by the query
    };
    const Case cases[] = {
        { kDefaultMaterial, true, 1 },
        { kDefaultParticleMaterial, true, 1 },
        { kDefaultLineMaterial, false, 0 },         // the asset lacks the method
        { kDefaultTerrainMaterial, false, 1 },      // raises
        { kDefaultUIMaterial, false, 1 },           // answers a script object, not a material
        { kDefaultUIOverdrawMaterial, true, 1 },
        { kDefaultUIETC1SupportedMaterial, true, 1 },
        { kDefault2DMaterial, false, 1 },           // answers null
        { kBuiltinDefaultMaterialKindCount, false, 0 },
        { -1, false, 0 },
    };
    for (const Case& test : cases)
    {
        // Created anew for each case, so the exception count below belongs to one query; the call
        // counter is reset for the same reason.
        LogRecorder log;
        m_Asset->calls = 0;
        EXPECT_EQ(GetBuiltinDefaultMaterial(test.kind), test.material ? m_Material : nullptr) << test.kind;
        EXPECT_EQ(m_Asset->calls, test.calls) << test.kind;
        // Only the raising terrain method may log an exception. The other failures must return
        // null without one.
        EXPECT_EQ(log.OfType(kLogTypeException).size(), test.kind == kDefaultTerrainMaterial ? 1u : 0u) << test.kind;
    }
}
}
