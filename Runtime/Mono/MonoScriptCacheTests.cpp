/*
 * Checks how script caches are filled, shared and freed, and how a script asset reaches its cache.
 * Small native structs are registered as managed classes of a test image, each with one property
 * that the cache must accept or refuse. The fixture looks them up by name, holds their caches and
 * releases them at the end, while log captures observe the errors raised during a build. Because
 * errors appear only when a cache is built, a capture has to exist before the class is first held
 * in a test.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace CacheScripts
{
// The declared return type alone makes this a coroutine; the body is not run here, so null will
// do.
struct CoroutineStart : VorelEngine::MonoBehaviour
{
    System::Collections::IEnumerator* Start() { return nullptr; }
};
// Update has no coroutine slot, unlike Start, so the same return type is an error here.
struct CoroutineUpdate : VorelEngine::MonoBehaviour
{
    System::Collections::IEnumerator* Update() { return nullptr; }
};
struct UpdateWithParameter : VorelEngine::MonoBehaviour
{
    void Update(int32_t) {}
};
// Two parameters break the limit of one before any parameter type is looked at.
struct TwoParameterMessage : VorelEngine::MonoBehaviour
{
    void OnParticleCollision(VorelEngine::Object*, int32_t) {}
};
// A single parameter is within the limit, but this message carries no value to pass.
struct ParameterOnBareMessage : VorelEngine::MonoBehaviour
{
    void OnTransformParentChanged(int32_t) {}
};
struct BaseScript : VorelEngine::MonoBehaviour
{
    void Update() {}
    void LateUpdate() {}
};
// Redeclares only Update, so LateUpdate has to come from the base.
struct DerivedScript : BaseScript
{
    void Update() {}
};
// A component but neither a MonoBehaviour nor a ScriptableObject, which makes its type unusable.
struct NotAScript : VorelEngine::Component {};
}

ORVANE_CLASS(CacheScripts::CoroutineStart, "CacheScripts", "CoroutineStart", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    // The lookup goes by this registered name, and the method must be an instance one because the
    // cache ignores static methods.
    ORVANE_METHOD("Start", &CacheScripts::CoroutineStart::Start, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(CacheScripts::CoroutineUpdate, "CacheScripts", "CoroutineUpdate", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Update", &CacheScripts::CoroutineUpdate::Update, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(CacheScripts::UpdateWithParameter, "CacheScripts", "UpdateWithParameter", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Update", &CacheScripts::UpdateWithParameter::Update, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(CacheScripts::TwoParameterMessage, "CacheScripts", "TwoParameterMessage", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnParticleCollision", &CacheScripts::TwoParameterMessage::OnParticleCollision, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(CacheScripts::ParameterOnBareMessage, "CacheScripts", "ParameterOnBareMessage", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnTransformParentChanged", &CacheScripts::ParameterOnBareMessage::OnTransformParentChanged, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(CacheScripts::BaseScript, "CacheScripts", "BaseScript", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Update", &CacheScripts::BaseScript::Update, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LateUpdate", &CacheScripts::BaseScript::LateUpdate, kOrvaneInstance, kOrvaneNotVirtual);
}
// The last argument has to name BaseScript: the method search climbs through registered parents,
// and LateUpdate is registered only there.
ORVANE_CLASS(CacheScripts::DerivedScript, "CacheScripts", "DerivedScript", kTestScriptImage, CacheScripts::BaseScript)
{
    ORVANE_METHOD("Update", &CacheScripts::DerivedScript::Update, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(CacheScripts::NotAScript, "CacheScripts", "NotAScript", kTestScriptImage, VorelEngine::Component) {}

namespace
{
// The mode of every "Script error" entry logged while it lives.
class ScriptErrorModes
{
public:
    // The object registers its own address as user data, so it must stay in place while
    // registered; this is why copying is deleted below.
    ScriptErrorModes() { GetGlobalCallbacks().logHandlers.Register(nullptr, Record, this); }
    // Passes the same function and pointer as the registration, so that no later log entry reaches
    // a destroyed object.
    ~ScriptErrorModes() { GetGlobalCallbacks().logHandlers.Unregister(Record, this); }
    ScriptErrorModes(const ScriptErrorModes&) = delete;
    ScriptErrorModes& operator=(const ScriptErrorModes&) = delete;

    std::vector<std::pair<int32_t, LogType>> entries;

private:
    static void Record(void* userData, const LogEntry& entry, LogType type, bool)
    {
        // 12 is the length of "Script error", which covers both forms in use, "Script error
        // (Class)" and "Script error: Message".
        if (std::strncmp(entry.message, "Script error", 12) == 0)
            static_cast<ScriptErrorModes*>(userData)->entries.push_back({ entry.mode, type });
    }
};

class MonoScriptCacheTest : public ::testing::Test
{
protected:
    static ScriptingClassPtr ScriptClass(const char* name) { return FindScriptingClass(kTestScriptImage, "CacheScripts", name); }

    // A held cache of the class; released with the fixture.
    MonoScriptCache* Hold(const char* name)
    {
        // A new cache comes back with count 1 and the Retain below makes it 2. Holding the same
        // class again returns the same cache with one more count.
        MonoScriptCache* cache = GetScriptCacheForClassID(ScriptClass(name), nullptr, 0);
        cache->Retain();
        m_Held.push_back(cache);
        return cache;
    }

    // Runs before the fixture's members are destroyed, so the caches are released while the test
    // manager still exists. One Release per entry matches the one Retain in Hold.
    void TearDown() override
    {
        for (MonoScriptCache* cache : m_Held)
            cache->Release();
    }

    ScopedFixtureMonoManager m_Manager;
    std::vector<MonoScriptCache*> m_Held;
};

// Start is offered to both slots; the plain one refuses it without a log entry and the coroutine
// one takes it.
TEST_F(MonoScriptCacheTest, CoroutineStartFillsOnlyTheCoroutineSlotSilently)
{
    ConsoleCapture console;
    MonoScriptCache* cache = Hold("CoroutineStart");
    EXPECT_EQ(cache->scriptType, kScriptTypeMonoBehaviour);
    EXPECT_EQ(cache->GetMethod(kStart), nullptr);
    EXPECT_NE(cache->GetMethod(kCoroutineStart), nullptr);
    EXPECT_FALSE(console.Contains("Script error"));
}

TEST_F(MonoScriptCacheTest, InvalidCallbackSignaturesAreDroppedWithTheirError)
{
    const struct
    {
        const char* className;
        // -1 marks an engine message, whose slot depends on the message list; the loop over the
        // slots from kScriptMessageCount on covers it.
        int32_t slot;
        const char* message;
    } cases[] = {
        { "CoroutineUpdate", kUpdate, "Script error (CoroutineUpdate): Update() can not be a coroutine." },
        { "UpdateWithParameter", kUpdate, "Script error (UpdateWithParameter): Update() can not take parameters." },
        { "TwoParameterMessage", -1, "Script error: OnParticleCollision\nThe message must have 0 or 1 parameters.\nThe message will be ignored." },
        { "ParameterOnBareMessage", -1, "Script error: OnTransformParentChanged\nThe message may not have any parameters.\nThe message will be ignored." },
    };
    for (const auto& test : cases)
    {
        // Both captures are made anew for each case and before Hold, so the count of one entry
        // belongs to this class alone.
        ConsoleCapture console;
        ScriptErrorModes modes;
        MonoScriptCache* cache = Hold(test.className);
        EXPECT_TRUE(console.Contains(test.message)) << test.className << ": " << console.Text();
        // Fatal on purpose, since the lines below read entries[0].
        ASSERT_EQ(modes.entries.size(), 1u) << test.className;
        // Two bits are set, 0x800 and 0x004: the plain log mode combined with the script-compile
        // bit. The next check shows that the pair is classified as an error.
        EXPECT_EQ(modes.entries[0].first, 0x804) << test.className;
        EXPECT_EQ(modes.entries[0].second, kLogTypeError) << test.className;
        if (test.slot >= 0)
        {
            EXPECT_EQ(cache->GetMethod(test.slot), nullptr) << test.className;
        }
        // None of these classes has a valid engine message, so all slots after the fixed ones must
        // be empty, whichever index the refused message has.
        for (size_t slot = kScriptMessageCount; slot < cache->methods.size(); ++slot)
            EXPECT_EQ(cache->methods[slot], nullptr) << test.className;
    }
}

// A non-null slot would not tell which Update was stored, so the declaring class is compared.
TEST_F(MonoScriptCacheTest, DerivedOverrideIsCachedAloneAndBaseMethodsAreInherited)
{
    MonoScriptCache* cache = Hold("DerivedScript");
    ASSERT_NE(cache->GetMethod(kUpdate), nullptr);
    EXPECT_EQ(GetScriptingMethodDeclaringClass(cache->GetMethod(kUpdate)), ScriptClass("DerivedScript"));
    ASSERT_NE(cache->GetMethod(kLateUpdate), nullptr);
    EXPECT_EQ(GetScriptingMethodDeclaringClass(cache->GetMethod(kLateUpdate)), ScriptClass("BaseScript"));
}

TEST_F(MonoScriptCacheTest, OneClassGivesOneCacheWhileHeldAndTheLastReleaseFreesIt)
{
    MonoScriptCache* first = GetScriptCacheForClassID(ScriptClass("BaseScript"), nullptr, 0);
    // The count goes from 1 to 2 and the cache enters the table, without which the next lookup
    // would build a second one.
    first->Retain();
    // The non-zero order 7 overwrites the 0 of the first call on the shared cache.
    MonoScriptCache* second = GetScriptCacheForClassID(ScriptClass("BaseScript"), nullptr, 7);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->executionOrder, 7);
    second->Retain();
    // The count falls from 3 to 2, so the cache stays in the table.
    second->Release();
    EXPECT_EQ(FindScriptCache(ScriptClass("BaseScript")), first);
    // The count falls to 1, the table gives up its entry and its reference, and the cache is
    // freed. The pointer is dangling from here on, so the last check asks by class.
    first->Release();
    EXPECT_EQ(FindScriptCache(ScriptClass("BaseScript")), nullptr);
}

// A cache without a class stays out of the table, so nothing but its holders keeps it.
TEST_F(MonoScriptCacheTest, CacheWithoutAClassIsFreedByItsLastHolder)
{
    // Compared as a difference, because other caches may be alive when the test starts.
    const int32_t before = GetLiveScriptCacheCount();
    for (int round = 0; round < 3; ++round)
    {
        MonoScriptCache* cache = GetScriptCacheForClassID(nullptr, nullptr, 0);
        cache->Retain();
        cache->Retain();
        EXPECT_EQ(FindScriptCache(nullptr), nullptr);
        // With two holders the count was 3 and is now 2; the next Release brings it to 1 and, with
        // nobody owning that last reference, on to 0.
        cache->Release();
        EXPECT_EQ(GetLiveScriptCacheCount(), before + 1);
        cache->Release();
        EXPECT_EQ(GetLiveScriptCacheCount(), before);
    }
}

TEST_F(MonoScriptCacheTest, ScriptTypeOfClassesThatCannotBeScripts)
{
    MonoScriptCache* missing = MonoScriptCache::Build(nullptr, nullptr, 0);
    EXPECT_EQ(missing->scriptType, kScriptTypeNoClass);
    EXPECT_TRUE(missing->methods.empty());
    // Never retained, so this takes the count from 1 straight to 0.
    missing->Release();
    EXPECT_EQ(Hold("NotAScript")->scriptType, kScriptTypeClassNotDerived);
    EXPECT_TRUE(m_Held.back()->methods.empty());
}

TEST_F(MonoScriptCacheTest, UsabilityMessagesByScriptType)
{
    const struct
    {
        int32_t type;
        const char* text;
    } cases[] = {
        { kScriptTypeMonoBehaviour, "" },
        { kScriptTypeNotInitialized, "The class named 'Foo' is not yet initialized!" },
        { kScriptTypeClassNotDerived, "The class named 'Foo' is not derived from MonoBehaviour or ScriptableObject!" },
        { kScriptTypeClassIsAbstract, "The class named 'Foo' is abstract. The script class can't be abstract!" },
        { kScriptTypeClassIsGeneric, "The class named 'Foo' is generic. Generic MonoBehaviours are not supported!" },
        { kScriptTypeNoClass, "The referenced script (Foo) on this Behaviour is missing!" },
        { 42, "" },
    };
    for (const auto& test : cases)
        EXPECT_EQ(CheckScriptClassUsable(test.type, "Foo"), test.text) << test.type;
    // An empty name is replaced by "Unknown" before the text is formatted.
    EXPECT_EQ(CheckScriptClassUsable(kScriptTypeClassDoesNotExist, ""), "The class named 'Unknown' does not exist!");
}

TEST_F(MonoScriptCacheTest, ScriptWritesNoAssemblyNameButReadsIt)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(&MonoScript::s_TypeRecord, &MonoScript::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // Non-zero, so it must arrive in the cache unchanged and not be replaced by the class's
    // default order.
    script->m_ExecutionOrder = -3;
    script->m_ClassName = "BaseScript";
    script->m_Namespace = "CacheScripts";
    script->m_AssemblyName = kTestScriptImage;
    EXPECT_EQ(script->GetScriptFullClassName(), "CacheScripts.BaseScript");

    const dynamic_array<uint8_t> written = WriteBinaryBytes(*script);
    // Name, order, hash, class name, namespace: nothing after.
    EXPECT_EQ(written.size(), 4u + 4u + 16u + (4u + 12u) + (4u + 12u));
    script->m_AssemblyName = "";
    dynamic_array<uint8_t> withAssembly = written;
    const char assembly[] = "Assembly-CSharp.dll";
    const uint32_t length = sizeof(assembly) - 1;
    for (size_t index = 0; index < 4; ++index)
        withAssembly.push_back(reinterpret_cast<const uint8_t*>(&length)[index]);
    for (uint32_t index = 0; index < length; ++index)
        withAssembly.push_back(static_cast<uint8_t>(assembly[index]));
    while (withAssembly.size() % 4 != 0)
        withAssembly.push_back(0);
    ASSERT_TRUE(ReadBinaryBytes(*script, withAssembly));
    EXPECT_EQ(script->m_AssemblyName, kTestScriptImage);
    EXPECT_EQ(script->m_ExecutionOrder, -3);

    script->AwakeFromLoad(0);
    EXPECT_EQ(script->GetScriptClass(), ScriptClass("BaseScript"));
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviour);
    EXPECT_EQ(script->GetScriptCache()->executionOrder, -3);

    Object::DestroySingleObject(script);
}
}
