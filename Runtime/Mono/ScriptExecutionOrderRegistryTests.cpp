/*
 * Checks the registry's defaults, its per-class entries and the rule that behaviours ignore those
 * entries. The first test reads the shared registry; the second fills a local one, so its settings
 * do not leak into other tests. Each test destroys the objects it made with Make.
 */
#include "Runtime/Mono/ScriptExecutionOrderRegistry.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
// The cast holds because T's own type record is what Produce is given.
template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}
}

TEST(ScriptExecutionOrderRegistry, ClassesNobodyConfiguredHaveQueue18AndOrder0)
{
    PreloadData* preload = Make<PreloadData>();
    MonoBehaviour* behaviour = Make<MonoBehaviour>();
    const ScriptExecutionOrderRegistry& registry = GetScriptExecutionOrderRegistry();

    EXPECT_EQ(registry.GetQueueIndex(&PreloadData::s_TypeRecord), 18);
    EXPECT_EQ(registry.GetExecutionOrder(preload->GetInstanceID()), 0);
    EXPECT_EQ(registry.GetExecutionOrder(behaviour->GetInstanceID()), 0) << "a behaviour without a script cache";
    EXPECT_EQ(registry.GetExecutionOrder(-999998), 0) << "an id of no object";
    // Three ties, one of them an object against itself: a strict ordering must answer false for
    // each, whichever side comes first.
    EXPECT_FALSE(CompareScriptExecutionOrder(preload->GetInstanceID(), preload->GetInstanceID()));
    EXPECT_FALSE(CompareScriptExecutionOrder(preload->GetInstanceID(), behaviour->GetInstanceID()));
    EXPECT_FALSE(CompareScriptExecutionOrder(behaviour->GetInstanceID(), preload->GetInstanceID()));

    Object::DestroySingleObject(preload);
    Object::DestroySingleObject(behaviour);
}

TEST(ScriptExecutionOrderRegistry, OrdersComeFromTheObjectsClassOrTheGivenTypeButNeverForBehaviours)
{
    // Made empty, so every entry is one set after the registry was made.
    ScriptExecutionOrderRegistry registry(0);
    registry.SetQueueIndexAndOrder(&PreloadData::s_TypeRecord, 17, -100);
    // The 40 is a decoy: the behaviour below must still report 0, which shows that its class entry
    // is not consulted.
    registry.SetQueueIndexAndOrder(&MonoBehaviour::s_TypeRecord, 5, 40);
    PreloadData* preload = Make<PreloadData>();
    TextAsset* text = Make<TextAsset>();
    MonoBehaviour* behaviour = Make<MonoBehaviour>();

    EXPECT_EQ(registry.GetQueueIndex(&PreloadData::s_TypeRecord), 17);
    // TextAsset was never set. Its index lies either in the range filled with defaults by a resize
    // or past the end, and both answer 18.
    EXPECT_EQ(registry.GetQueueIndex(&TextAsset::s_TypeRecord), 18);
    EXPECT_EQ(registry.GetExecutionOrder(preload->GetInstanceID()), -100);
    EXPECT_EQ(registry.GetExecutionOrder(text->GetInstanceID()), 0);
    // The given type outranks the object's class: text has no entry of its own yet answers -100,
    // and preload, set to -100, answers 0 when asked as a TextAsset.
    EXPECT_EQ(registry.GetExecutionOrder(text->GetInstanceID(), &PreloadData::s_TypeRecord), -100);
    EXPECT_EQ(registry.GetExecutionOrder(preload->GetInstanceID(), &TextAsset::s_TypeRecord), 0);
    EXPECT_EQ(registry.GetExecutionOrder(behaviour->GetInstanceID()), 0);
    EXPECT_EQ(registry.GetExecutionOrder(behaviour->GetInstanceID(), &PreloadData::s_TypeRecord), 0);

    Object::DestroySingleObject(preload);
    Object::DestroySingleObject(text);
    Object::DestroySingleObject(behaviour);
}
