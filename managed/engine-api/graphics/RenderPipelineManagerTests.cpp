/*
 * Tests the managed entry points the engine calls for rendering: the pipeline manager, the
 * supported-features questions and the stream helpers, and then that the hooks can be found by
 * name. Two counting classes stand in for a script's pipeline and asset; they are registered as
 * managed classes implementing the interfaces, so the manager reaches them by interface dispatch.
 * The fixture supplies the managed runtime and resets the manager's static state after each test.
 */
#include "managed/engine-api/graphics/RenderPipelineManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/ManagedStreamHelpers.h"
#include "managed/engine-api/graphics/SupportedRenderingFeatures.h"

namespace RenderPipelineTests
{
using namespace VorelEngine::Experimental::Rendering;

// Counts what the manager asks of it.
struct CountingPipeline : OrvaneObject
{
    bool disposed;
    int32_t renders;
    intptr_t lastLoop;

    bool get_disposed() { return disposed; }
    void Render(ScriptableRenderContext context, OrvaneArrayOf<VorelEngine::Camera*>*)
    {
        ++renders;
        lastLoop = context.m_Ptr;
    }
};

struct CountingAsset : OrvaneObject
{
    int32_t created;
    int32_t destroyed;
    // The newest pipeline only; an earlier one is no longer reachable from here once
    // CreatePipeline runs again.
    CountingPipeline* last;

    // Only counts: the pipeline in last is neither disposed nor cleared.
    void DestroyCreatedInstances() { ++destroyed; }
    IRenderPipeline* CreatePipeline()
    {
        ++created;
        last = OrvaneNew<CountingPipeline>();
        // The C++ types are unrelated, so a static_cast would not compile. The cast works because
        // the wrapper's calls look up the slot through the object's managed class, which declares
        // the interface below.
        return reinterpret_cast<IRenderPipeline*>(last);
    }
};
}

ORVANE_CLASS(RenderPipelineTests::CountingPipeline, "RenderPipelineTests", "CountingPipeline", "Assembly-CSharp.dll", System::Object)
{
    // This entry ties the class to the interface; the methods registered below under the
    // interface's names, get_disposed and Render, fill its slots.
    ORVANE_INTERFACE(VorelEngine::Experimental::Rendering::IRenderPipeline);
    ORVANE_FIELD(disposed, kOrvaneFieldPublic);
    ORVANE_FIELD(renders, kOrvaneFieldPublic);
    ORVANE_FIELD(lastLoop, kOrvaneFieldPublic);
    ORVANE_METHOD("get_disposed", &RenderPipelineTests::CountingPipeline::get_disposed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Render", &RenderPipelineTests::CountingPipeline::Render, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(RenderPipelineTests::CountingAsset, "RenderPipelineTests", "CountingAsset", "Assembly-CSharp.dll", System::Object)
{
    ORVANE_INTERFACE(VorelEngine::Experimental::Rendering::IRenderPipelineAsset);
    ORVANE_FIELD(created, kOrvaneFieldPublic);
    ORVANE_FIELD(destroyed, kOrvaneFieldPublic);
    ORVANE_FIELD(last, kOrvaneFieldPublic);
    ORVANE_METHOD("DestroyCreatedInstances", &RenderPipelineTests::CountingAsset::DestroyCreatedInstances, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CreatePipeline", &RenderPipelineTests::CountingAsset::CreatePipeline, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace RenderPipelineTests
{
namespace
{
using VorelEngine::ManagedStreamHelpers;

class EngineHooksTest : public ::testing::Test
{
protected:
    // The manager's pointers are static and would otherwise carry one test's objects into the
    // next. The destructor body runs before m_Manager is destroyed, so the managed runtime is
    // still up for the cleanup.
    ~EngineHooksTest() override { RenderPipelineManager::CleanupRenderPipeline(); }

    ScopedFixtureMonoManager m_Manager;
};

TEST_F(EngineHooksTest, OneAssetMakesOnePipelineUntilItIsDisposed)
{
    CountingAsset* asset = OrvaneNew<CountingAsset>();
    // The first call makes the pipeline and the second finds it undisposed, giving one creation,
    // two renders and 0x5678 as the last loop pointer.
    RenderPipelineManager::DoRenderLoop_Internal(asset, nullptr, 0x1234);
    RenderPipelineManager::DoRenderLoop_Internal(asset, nullptr, 0x5678);
    EXPECT_EQ(asset->created, 1);
    EXPECT_EQ(asset->last->renders, 2);
    EXPECT_EQ(asset->last->lastLoop, 0x5678);

    // The asset stays the same, so only the pipeline is replaced: created goes to 2 while
    // destroyed remains 0.
    asset->last->disposed = true;
    RenderPipelineManager::PrepareRenderPipeline(reinterpret_cast<IRenderPipelineAsset*>(asset));
    EXPECT_EQ(asset->created, 2);

    CountingAsset* other = OrvaneNew<CountingAsset>();
    RenderPipelineManager::PrepareRenderPipeline(reinterpret_cast<IRenderPipelineAsset*>(other));
    EXPECT_EQ(asset->destroyed, 1) << "a new asset cleans up the old one";
    EXPECT_EQ(other->created, 1);
    // A pipeline is not an asset, so the cast raises before PrepareRenderPipeline can touch the
    // current state.
    EXPECT_NE(DescribeRaised([] { RenderPipelineManager::DoRenderLoop_Internal(OrvaneNew<CountingPipeline>(), nullptr, 0); }).find("InvalidCastException"),
        std::string::npos);
}

TEST_F(EngineHooksTest, LightingQuestionsFollowTheActiveFeatures)
{
    // Starts from default features. With no default mode set, the fallback takes the highest
    // supported mode, 2.
    RenderPipelineManager::CleanupRenderPipeline();
    int32_t mode = -1;
    SupportedRenderingFeatures::FallbackMixedLightingModeByRef(reinterpret_cast<intptr_t>(&mode));
    EXPECT_EQ(mode, 2);
    // 6 is bits 2 and 4, both inside the default mask 7.
    EXPECT_TRUE(SupportedRenderingFeatures::IsLightmapBakeTypeSupported(6));
    EXPECT_TRUE(SupportedRenderingFeatures::IsMixedLightingModeSupported(1));

    SupportedRenderingFeatures* features = SupportedRenderingFeatures::NewDefault();
    features->lightmapBakeTypes = 2;
    SupportedRenderingFeatures::set_active(features);
    // With only bit 2 allowed, 6 & ~2 leaves 4, and one leftover bit is enough for a no.
    EXPECT_FALSE(SupportedRenderingFeatures::IsLightmapBakeTypeSupported(6));
    features->lightmapBakeTypes = 7;
    features->mixedLightingModes = 0;
    // Bit 1 is in the mask 7, yet the answer is no: type 1 also needs at least one mixed lighting
    // mode, and there are none now. The object is changed after set_active, so the checks rely on
    // the active features being this same object.
    EXPECT_FALSE(SupportedRenderingFeatures::IsLightmapBakeTypeSupported(1));
    for (int32_t mixed : {0, 1, 2})
        EXPECT_FALSE(SupportedRenderingFeatures::IsMixedLightingModeSupported(mixed)) << mixed;
    SupportedRenderingFeatures::FallbackMixedLightingModeByRef(reinterpret_cast<intptr_t>(&mode));
    EXPECT_EQ(mode, 0);

    // The engine's own invocation reaches the same answer.
    bool supported = true;
    // The flag starts out true, so false can only come from the call writing its answer.
    InvokeIsLightmapBakeTypeSupportedByRef(1, &supported);
    EXPECT_FALSE(supported);
}

TEST_F(EngineHooksTest, StreamHooksCheckTheAddressFirstThenTheStream)
{
    OrvaneArrayOf<uint8_t>* bytes = OrvaneNewArrayOf<uint8_t>(10);
    for (int32_t i = 0; i < 10; ++i)
        bytes->Elements()[i] = uint8_t(i);
    System::IO::MemoryStream* stream = OrvaneNew<System::IO::MemoryStream>();
    stream->ctorBuffer(bytes);
    OrvaneArrayOf<uint8_t>* buffer = OrvaneNewArrayOf<uint8_t>(4);

    // A result address of 0 is refused before any byte is read, which the unmoved position
    // confirms. Searching with rfind from 0 matches only at the start of the text, so
    // ArgumentException here can't be mistaken for ArgumentNullException.
    EXPECT_EQ(DescribeRaised([&] { ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 4, stream, 0); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_EQ(stream->get_Position(), 0) << "untouched";
    // Both arguments are bad here; the exception type shows that the address is checked before the
    // stream.
    EXPECT_EQ(DescribeRaised([&] { ManagedStreamHelpers::ManagedStreamLength(nullptr, 0); }).rfind("System.ArgumentException", 0), 0u);
    int64_t wide = 0;
    EXPECT_EQ(DescribeRaised([&] { ManagedStreamHelpers::ManagedStreamLength(nullptr, reinterpret_cast<intptr_t>(&wide)); })
                  .rfind("System.ArgumentNullException", 0),
        0u);

    int32_t read = 0;
    // Origin 0 counts from the beginning, so the position becomes 6 and the next read takes the
    // bytes 6, 7, 8 and 9; the last of them lands in element 3.
    ManagedStreamHelpers::ManagedStreamSeek(6, 0, stream, reinterpret_cast<intptr_t>(&wide));
    EXPECT_EQ(wide, 6);
    ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 4, stream, reinterpret_cast<intptr_t>(&read));
    EXPECT_EQ(read, 4);
    EXPECT_EQ(buffer->Elements()[3], 9);
    ManagedStreamHelpers::ManagedStreamLength(stream, reinterpret_cast<intptr_t>(&wide));
    EXPECT_EQ(wide, 10);
}

// The engine looks these members up by name once per domain: none may be missing.
TEST_F(EngineHooksTest, EveryRenderingHookIsFoundByName)
{
    const std::set<std::string> classes = {"Camera", "ClassLibraryInitializer", "RenderPipelineManager", "SupportedRenderingFeatures", "ManagedStreamHelpers",
        "LowerResBlitTexture", "MeshFilter", "MeshRenderer"};
    const ScriptingClassTableDesc& desc = GetCoreScriptingClassesDesc();
    const CoreScriptingClasses& table = GetOrBuildCoreScriptingClasses();
    int32_t checked = 0;
    for (uint32_t slot = 0; slot < desc.slotCount; ++slot)
    {
        const ScriptingClassTableSlot& entry = desc.slots[slot];
        // Slots without a method name have no method to look up, and classes outside the set are
        // not this test's concern.
        if (entry.methodName == nullptr || classes.count(entry.className) == 0)
            continue;
        EXPECT_NE(table.Method(slot), nullptr) << entry.className << "." << entry.methodName;
        ++checked;
    }
    // The exact count catches what the loop would skip silently, such as a class in the set whose
    // name no longer matches a slot. It has to change when a hook of these classes is added or
    // removed.
    EXPECT_EQ(checked, 16);
}
}
}
