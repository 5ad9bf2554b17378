/*
 * Runs liveness calculations over small object graphs and compares the reported objects with the
 * expected set. Collect gathers the reports into the Reached passed as user data, while
 * WorldChanged takes no argument and counts through s_Reached, which must be set before a
 * calculation that uses it begins.
 */
#include <gtest/gtest.h>

#include <set>

#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
struct Reached
{
    std::set<OrvaneObject*> objects;
    int batches = 0;
    int worldChanges = 0;
};

Reached* s_Reached = nullptr;

void Collect(OrvaneObject** objects, int32_t count, void* userData)
{
    Reached& reached = *static_cast<Reached*>(userData);
    ++reached.batches;
    reached.objects.insert(objects, objects + count);
}

void WorldChanged() { ++s_Reached->worldChanges; }

class OrvaneLivenessTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
};

TEST_F(OrvaneLivenessTests, FromRoot_ReportsTheFilterClassObjectsItReaches)
{
    Game::Foo* foo = OrvaneNew<Game::Foo>();
    foo->secret = orvane_string_new_wrapper("secret");
    foo->settings.label = orvane_string_new_wrapper("label");
    foo->scores = System::Collections::Generic::List<int32_t>::New(4);
    Reached reached;
    s_Reached = &reached;
    // The limit of 1 makes each of the two strings its own batch. The second walk from foo adds
    // none, because foo has been visited. WorldChanged runs once in begin and once in end.
    void* state = orvane_liveness_calculation_begin(OrvaneClassOf<OrvaneString>(), 1, &Collect, &reached, &WorldChanged, &WorldChanged);
    orvane_liveness_calculation_from_root(foo, state);
    orvane_liveness_calculation_from_root(foo, state);
    orvane_liveness_calculation_end(state);
    EXPECT_EQ(reached.objects, (std::set<OrvaneObject*> { foo->secret, foo->settings.label }));
    EXPECT_EQ(reached.batches, 2);
    EXPECT_EQ(reached.worldChanges, 2);
}

TEST_F(OrvaneLivenessTests, FromStatics_FollowsArraysHeldByStaticFields)
{
    auto* array = OrvaneNewArrayOf<Game::Tracked*>(3);
    array->Elements()[1] = Game::Tracked::New(-5);
    Game::Tracked::s_Held = array;
    Reached reached;
    s_Reached = &reached;
    void* state = orvane_liveness_calculation_begin(OrvaneClassOf<Game::Tracked>(), 100, &Collect, &reached, nullptr, nullptr);
    orvane_liveness_calculation_from_statics(state);
    orvane_liveness_calculation_end(state);
    // The static field outlives the test; clearing it keeps the array out of later walks.
    Game::Tracked::s_Held = nullptr;
    EXPECT_EQ(reached.objects, (std::set<OrvaneObject*> { array->Elements()[1] }));
    orvane_liveness_calculation_from_statics(nullptr);
    orvane_liveness_calculation_end(nullptr);
}
}
