#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"

#include <functional>
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/HashSet.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Queue.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Stack.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using namespace System::Collections::Generic;
using StringDictionary = Dictionary<OrvaneString*, OrvaneObject*>;

class ManagedCollections : public ::testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }

    static OrvaneString* S(const char* text) { return OrvaneNewString(text); }
};

TEST_F(ManagedCollections, DictionaryFindsStringKeysByTheirCharacters)
{
    StringDictionary* dictionary = StringDictionary::New();
    for (int32_t i = 0; i < 100; ++i)
        dictionary->Add(OrvaneNewString(("key" + std::to_string(i)).c_str()), OrvaneBoxValue(i));
    EXPECT_EQ(dictionary->get_Count(), 100);
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(dictionary->get_Item(S("key42"))), 42);
    OrvaneObject* found = nullptr;
    EXPECT_TRUE(dictionary->TryGetValue(S("key7"), &found));
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(found), 7);
    EXPECT_FALSE(dictionary->TryGetValue(S("absent"), &found));
    EXPECT_EQ(found, nullptr);

    for (int32_t i = 0; i < 100; i += 2)
        EXPECT_TRUE(dictionary->Remove(OrvaneNewString(("key" + std::to_string(i)).c_str())));
    EXPECT_FALSE(dictionary->Remove(S("key0")));
    EXPECT_EQ(dictionary->get_Count(), 50);
    EXPECT_FALSE(dictionary->ContainsKey(S("key42")));
    EXPECT_TRUE(dictionary->ContainsKey(S("key43")));
    // Freed entries are reused and the survivors stay reachable.
    dictionary->set_Item(S("key42"), OrvaneBoxValue(int32_t(-42)));
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(dictionary->get_Item(S("key42"))), -42);
    int32_t enumerated = 0;
    for (KeyValuePair<OrvaneString*, OrvaneObject*> pair : *dictionary)
        enumerated += pair.get_Key() != nullptr ? 1 : 0;
    EXPECT_EQ(enumerated, 51);
}

TEST_F(ManagedCollections, DictionaryRaisesForMissingDuplicateAndNullKeys)
{
    StringDictionary* dictionary = StringDictionary::New();
    dictionary->Add(S("a"), nullptr);
    EXPECT_EQ(RaisedExceptionClass([&] { dictionary->Add(S("a"), nullptr); }), "System.ArgumentException");
    EXPECT_EQ(RaisedExceptionClass([&] { dictionary->get_Item(S("b")); }), "System.Collections.Generic.KeyNotFoundException");
    EXPECT_EQ(RaisedExceptionClass([&] { dictionary->ContainsKey(nullptr); }), "System.ArgumentNullException");
    dictionary->Clear();
    EXPECT_EQ(dictionary->get_Count(), 0);
    EXPECT_FALSE(dictionary->ContainsKey(S("a")));
}

TEST_F(ManagedCollections, EnumeratorsFailAfterTheCollectionChanges)
{
    auto* list = System::Collections::Generic::List<OrvaneObject*>::New();
    auto* dictionary = StringDictionary::New();
    auto* set = HashSet<OrvaneObject*>::New();
    auto* queue = Queue<OrvaneObject*>::New();
    auto* stack = Stack<OrvaneObject*>::New();
    OrvaneObject* item = S("item");
    list->Add(item);
    dictionary->Add(S("k"), item);
    set->Add(item);
    queue->Enqueue(item);
    stack->Push(item);

    const struct
    {
        const char* name;
        std::function<void()> walkWhileChanging;
    } cases[] = {
        { "List", [&] { for (OrvaneObject* value : *list) list->Add(value); } },
        { "Dictionary", [&] { for (auto pair : *dictionary) dictionary->set_Item(S("other"), pair.get_Value()); } },
        { "HashSet", [&] { for (OrvaneObject* value : *set) set->Remove(value); } },
        { "Queue", [&] { for (OrvaneObject* value : *queue) queue->Enqueue(value); } },
        { "Stack", [&] { for (OrvaneObject* value : *stack) stack->Push(value); } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaisedExceptionClass(c.walkWhileChanging), "System.InvalidOperationException") << c.name;
}

TEST_F(ManagedCollections, QueueAndStackKeepTheirOrderAcrossGrowth)
{
    auto* queue = Queue<OrvaneObject*>::New(2);
    auto* stack = Stack<OrvaneObject*>::New();
    for (int32_t i = 0; i < 10; ++i)
    {
        queue->Enqueue(OrvaneBoxValue(i));
        if (i % 3 == 0)
            queue->Enqueue(queue->Dequeue());
        stack->Push(OrvaneBoxValue(i));
    }
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(stack->Pop()), 9);
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(stack->Peek()), 8);
    // Every third item went from the head to the tail once: 3 0 4 5 6 1 7 8 9 2.
    EXPECT_EQ(queue->get_Count(), 10);
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(queue->Dequeue()), 3);
    EXPECT_EQ(OrvaneUnboxValue<int32_t>(queue->Dequeue()), 0);
    queue->Clear();
    EXPECT_EQ(RaisedExceptionClass([&] { queue->Dequeue(); }), "System.InvalidOperationException");
}

TEST_F(ManagedCollections, HashSetHoldsDistinctItemsIncludingNull)
{
    auto* set = HashSet<OrvaneObject*>::New();
    EXPECT_TRUE(set->Add(S("a")));
    EXPECT_FALSE(set->Add(S("a")));
    EXPECT_TRUE(set->Add(nullptr));
    EXPECT_FALSE(set->Add(nullptr));
    EXPECT_EQ(set->get_Count(), 2);
    EXPECT_TRUE(set->Remove(nullptr));
    EXPECT_TRUE(set->Contains(S("a")));
}

TEST_F(ManagedCollections, CollectorKeepsCollectionContentsAlive)
{
    uint32_t dictionaryHandle = 0;
    uint32_t weakValue = 0;
    uint32_t weakKey = 0;
    // Fill in a frame of its own so no stack slot of the test keeps the contents.
    [&]() __attribute__((noinline)) {
        auto* dictionary = StringDictionary::New();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        for (int32_t i = 0; i < 64; ++i)
            dictionary->Add(OrvaneNewString(("k" + std::to_string(i)).c_str()), Game::Tracked::New(81000 + i));
#pragma GCC diagnostic pop
        OrvaneObject* value = dictionary->get_Item(S("k63"));
        weakValue = orvane_gchandle_new_weakref(value, false);
        weakKey = orvane_gchandle_new_weakref(dictionary->_index._keys->Elements()[0], false);
        dictionaryHandle = orvane_gchandle_new(dictionary, false);
    }();
    for (int32_t i = 0; i < 3; ++i)
        orvane_gc_collect();
    EXPECT_NE(orvane_gchandle_get_target(weakValue), nullptr);
    EXPECT_NE(orvane_gchandle_get_target(weakKey), nullptr);
    auto* dictionary = static_cast<StringDictionary*>(orvane_gchandle_get_target(dictionaryHandle));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(static_cast<Game::Tracked*>(dictionary->get_Item(S("k5")))->id, 81005);
    EXPECT_FALSE(Game::Tracked::WasFinalized(81010));
    orvane_gchandle_free(dictionaryHandle);
    orvane_gchandle_free(weakValue);
    orvane_gchandle_free(weakKey);
}
}
