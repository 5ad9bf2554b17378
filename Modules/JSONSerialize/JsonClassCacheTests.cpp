/*
 * Follows one class through the JSON cache table: the first write adds its cache, later writes and
 * reads find the same one, and the callback after assembly loading empties the table. The text is
 * compared at each stage, so a reused or rebuilt command list must give the same result as the
 * first.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JsonClassCache.h"
#include "Modules/JSONSerialize/JsonSerializationTestClasses.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

using namespace JsonTests;
using namespace SerializationTests;

namespace
{
std::string ToJson(ScriptingObjectPtr object)
{
    return JsonUtility::ToJsonInternal(object, false).c_str();
}

TEST(JsonClassCache, OneCachePerClassServesEveryCallUntilTheClassesMayHaveChanged)
{
    ScopedFixtureMonoManager manager;
    // The table is global to the process, so entries left by earlier code would upset the counts
    // below.
    ClearJsonClassCaches();
    EXPECT_EQ(GetJsonClassCache(nullptr), nullptr);

    NumbersAndStrings* object = OrvaneNew<NumbersAndStrings>();
    object->count = 3;
    const std::string expected = "{\"count\":3,\"speed\":0.0,\"name\":\"\",\"position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0}}";
    EXPECT_EQ(ToJson(AsScriptingObject(object)), expected);
    // The null lookup above added nothing; the single entry comes from ToJson.
    ASSERT_EQ(GetJsonClassCacheCount(), 1u);
    MonoScriptCache* cache = GetJsonClassCache(SerializationTestClass<NumbersAndStrings>());
    ASSERT_NE(cache, nullptr);
    uint8_t depthWarning = 0;
    EXPECT_NE(GetSerializationCommandList(cache, kTransferKindJsonTransferWrite, depthWarning), nullptr);
    EXPECT_NE(GetSerializationCommandList(cache, kTransferKindJsonTransferRead, depthWarning), nullptr);
    // A script class gets a cache of its own, outside the table of live script caches.
    EXPECT_EQ(FindScriptCache(SerializationTestClass<NumbersAndStrings>()), nullptr);

    // Reading and writing again take the same cache and give the same text.
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(JsonUtility::FromJsonInternal(core::string("{\"count\":4}"), AsScriptingObject(object), nullptr, &exception), AsScriptingObject(object));
    EXPECT_EQ(object->count, 4);
    // Back to 3, so that the text can be compared with the first one again.
    object->count = 3;
    EXPECT_EQ(ToJson(AsScriptingObject(object)), expected);
    EXPECT_EQ(GetJsonClassCache(SerializationTestClass<NumbersAndStrings>()), cache);
    EXPECT_EQ(GetJsonClassCacheCount(), 1u);

    GetGlobalCallbacks().afterAssembliesLoaded.Invoke();
    EXPECT_EQ(GetJsonClassCacheCount(), 0u);
    // The write after the callback has to build the cache afresh, which brings the count from 0
    // back to 1.
    EXPECT_EQ(ToJson(AsScriptingObject(object)), expected);
    EXPECT_EQ(GetJsonClassCacheCount(), 1u);
    ClearJsonClassCaches();
}
}
