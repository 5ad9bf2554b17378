/*
 * Checks the pairing of native objects with managed wrappers against a running managed test
 * runtime. The fixture starts the runtime and swaps in a query table that knows a managed class
 * for one native type, which makes the walk to the base class predictable; TearDown puts the
 * earlier table back. Its tests cover handle bookkeeping, wrapper reuse, two threads binding at
 * once and the collection of released objects. The type-mapping test stands outside the fixture
 * and sets up its own manager.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Objects/ScriptingComponentQueries.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
ScriptingClassPtr CoreClass(const char* name)
{
    return GetScriptingClassFromImage(reinterpret_cast<ScriptingImagePtr>(GetManagedTestImage(kTestCoreModuleImage)), "VorelEngine", name);
}

// Only the named-object base has a managed class.
ScriptingClassPtr ClassForNamedObject(const TypeRecord* type)
{
    return type == &NamedObject::s_TypeRecord ? CoreClass("Object") : nullptr;
}

class ScriptingObjectWrapperTests : public testing::Test
{
protected:
    void SetUp() override
    {
        StartManagedTestRuntime();
        m_Previous = &GetScriptingComponentQueries();
        // Starting from a copy keeps the other entries of the current table working. The copy is a
        // member because its address stays registered until TearDown.
        m_Queries = *m_Previous;
        m_Queries.getClassForNativeType = &ClassForNamedObject;
        SetScriptingComponentQueries(&m_Queries);
    }
    void TearDown() override { SetScriptingComponentQueries(m_Previous); }

    // A text asset is not a MonoBehaviour, so GetOrCreateScriptingWrapper does make a wrapper for
    // it. The test that asks for an asset also destroys it.
    static Object* MakeTextAsset()
    {
        return Object::Produce(&TextAsset::s_TypeRecord, &TextAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    }

    ScriptingComponentQueries m_Queries {};
    const ScriptingComponentQueries* m_Previous = nullptr;
};

TEST_F(ScriptingObjectWrapperTests, Handles_AcquireAndReleaseByWeakness)
{
    ScriptingGCHandle record;
    // Acquiring null makes no handle but still records the weakness, which Release then resets.
    GCHandle::Acquire(record, nullptr, kGCHandleStrong);
    EXPECT_EQ(record.handle, -1);
    EXPECT_EQ(record.weakness, kGCHandleStrong);
    GCHandle::Release(record);
    EXPECT_EQ(record.weakness, kGCHandleNone);

    ScriptingObjectPtr object = CreateScriptingObject(CoreClass("Object"));
    GCHandle::AcquireStrong(record, object);
    EXPECT_NE(record.handle, -1);
    EXPECT_EQ(record.cachedTarget, object);
    EXPECT_EQ(GetScriptingGCHandleTarget(record), object);
    GCHandle::Release(record);
    EXPECT_EQ(record.handle, -1);
    EXPECT_EQ(record.cachedTarget, nullptr);

    GCHandle::AcquireWeak(record, object);
    // A weak record caches no target, since a plain pointer would go stale once the object is
    // collected; the look-up goes through the handle instead.
    EXPECT_EQ(record.cachedTarget, nullptr);
    EXPECT_EQ(GetScriptingGCHandleTarget(record), object);
    GCHandle::Release(record);
}

TEST_F(ScriptingObjectWrapperTests, GetOrCreate_UsesTheBaseClassAndAnswersTheSameWrapper)
{
    Object* asset = MakeTextAsset();
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(asset);
    ASSERT_NE(wrapper, nullptr);
    // The swapped table has no class for TextAsset itself, so the walk goes up to NamedObject and
    // takes the class found there.
    EXPECT_EQ(GetScriptingObjectClass(wrapper), CoreClass("Object"));
    EXPECT_EQ(GetOrCreateScriptingWrapper(asset), wrapper);
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(wrapper), asset);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), asset->GetInstanceID());
    EXPECT_EQ(GetScriptingWrapperForInstanceID(asset->GetInstanceID()), wrapper);

    Object::DestroySingleObject(asset);
    // Destroying the object clears the wrapper's cached pointer, so a wrapper that is still
    // referenced reads as instance ID 0.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), 0);
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(nullptr), nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(nullptr), nullptr);
}

TEST_F(ScriptingObjectWrapperTests, Connect_FirstWrapperWinsAcrossThreads)
{
    Object* asset = MakeTextAsset();
    ScriptingObjectPtr answers[2] = {};
    ScriptingObjectPtr candidates[2] = { CreateScriptingObject(CoreClass("Object")), CreateScriptingObject(CoreClass("Object")) };
    std::thread first([&] { answers[0] = ConnectScriptingWrapperToObject(candidates[0], asset); });
    std::thread second([&] { answers[1] = ConnectScriptingWrapperToObject(candidates[1], asset); });
    first.join();
    second.join();
    // Either thread may win; what must hold is that both get the same wrapper and that the object
    // keeps that one.
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(GetLiveScriptingWrapper(*asset), answers[0]);
    Object::DestroySingleObject(asset);
}

TEST_F(ScriptingObjectWrapperTests, Handles_KeepNothingTheyNoLongerHold)
{
    ScriptingClassPtr objectClass = CoreClass("Object");

    ScriptingGCHandle weak;
    // The object is made on a thread that ends before the collection, so no reference left on this
    // thread's stack can keep it alive.
    OnFinishedScriptingThread([&] { GCHandle::AcquireWeak(weak, CreateScriptingObject(objectClass)); });
    ForceGarbageCollection();
    // The death of the target does not free the handle itself, so a Release is still due.
    EXPECT_NE(weak.handle, -1);
    EXPECT_EQ(GetScriptingGCHandleTarget(weak), nullptr);
    GCHandle::Release(weak);

    // Acquiring into a record that holds a strong handle frees that handle, so its object can go.
    ScriptingGCHandle strong;
    uint32_t watch = 0;
    OnFinishedScriptingThread([&] {
        ScriptingObjectPtr first = CreateScriptingObject(objectClass);
        GCHandle::AcquireStrong(strong, first);
        // A separate weak handle watches the first object without keeping it alive. It lives
        // outside the record, so the second acquire leaves it alone.
        watch = orvane_gchandle_new_weakref(reinterpret_cast<OrvaneObject*>(first), false);
    });
    GCHandle::AcquireStrong(strong, CreateScriptingObject(objectClass));
    ForceGarbageCollection();
    EXPECT_EQ(orvane_gchandle_get_target(watch), nullptr);
    EXPECT_NE(GetScriptingGCHandleTarget(strong), nullptr);
    orvane_gchandle_free(watch);
    GCHandle::Release(strong);
}

TEST(ScriptingObjectWrapper, FindNativeTypeForScriptingClass_MapsScriptsToMonoBehaviour)
{
    ScopedFixtureMonoManager manager;
    auto scriptClass = [](const char* name) {
        return GetScriptingClassFromImage(reinterpret_cast<ScriptingImagePtr>(GetManagedTestImage(kTestScriptImage)), "ScriptingTests", name);
    };
    struct Case
    {
        const char* label;
        ScriptingClassPtr klass;
        const TypeRecord* expected;
    };
    const Case cases[] = {
        { "ScriptableObject", CoreClass("ScriptableObject"), &MonoBehaviour::s_TypeRecord },
        { "script named Camera", scriptClass("Camera"), &MonoBehaviour::s_TypeRecord },
        { "engine Transform", CoreClass("Transform"), FindTypeByName("Transform", 0) },
        { "outside VorelEngine.Object", scriptClass("Plain"), nullptr },
        { "null", nullptr, nullptr },
    };
    // Without a native Camera type the script case would have no name clash to resolve, and
    // without Transform its expected value would be null.
    ASSERT_NE(FindTypeByName("Camera", 0), nullptr);
    ASSERT_NE(FindTypeByName("Transform", 0), nullptr);
    for (const Case& test : cases)
        EXPECT_EQ(FindNativeTypeForScriptingClass(test.klass), test.expected) << test.label;
}
}
