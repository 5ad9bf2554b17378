#include <gtest/gtest.h>

#include "Runtime/Director/Core/DirectorTestPlayables.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/ManagedTestClasses.h"

namespace DirectorScripts
{
struct OnlyPrepareFrame : OrvaneObject
{
    void PrepareFrame() {}
};
struct StopsToo : OnlyPrepareFrame
{
    void OnGraphStop() {}
};
struct NoCallbacks : OrvaneObject
{
    void Update() {}
};
}

ORVANE_CLASS(DirectorScripts::OnlyPrepareFrame, "DirectorScripts", "OnlyPrepareFrame", kTestScriptImage, System::Object)
{
    ORVANE_METHOD("PrepareFrame", &DirectorScripts::OnlyPrepareFrame::PrepareFrame, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(DirectorScripts::StopsToo, "DirectorScripts", "StopsToo", kTestScriptImage, DirectorScripts::OnlyPrepareFrame)
{
    ORVANE_METHOD("OnGraphStop", &DirectorScripts::StopsToo::OnGraphStop, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(DirectorScripts::NoCallbacks, "DirectorScripts", "NoCallbacks", kTestScriptImage, System::Object)
{
    ORVANE_METHOD("Update", &DirectorScripts::NoCallbacks::Update, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
ScriptingClassPtr ScriptClass(const char* name)
{
    return FindScriptingClass(kTestScriptImage, "DirectorScripts", name);
}

int32_t PresentMethods(const PlayableMethodTable& table)
{
    int32_t mask = 0;
    for (int32_t method = 0; method < kPlayableMethodCount; ++method)
        if (table.methods[method] != nullptr)
            mask |= 1 << method;
    return mask;
}

TEST(ScriptedPlayableTest, MethodTablesHoldTheCallbacksTheClassAndItsParentsDeclare)
{
    ScopedFixtureMonoManager scripting;
    DirectorManager& director = GetDirectorManager();
    ScriptingClassPtr onlyPrepareFrame = ScriptClass("OnlyPrepareFrame");
    ScriptingClassPtr stopsToo = ScriptClass("StopsToo");
    ASSERT_NE(onlyPrepareFrame, nullptr);
    ASSERT_NE(stopsToo, nullptr);

    const int16_t prepareOnly = director.LookupMethodTable(onlyPrepareFrame);
    ASSERT_GT(prepareOnly, 0);
    EXPECT_EQ(PresentMethods(director.ResolveMethodTable(prepareOnly)), 1 << kPlayableMethodPrepareFrame);
    EXPECT_EQ(director.LookupMethodTable(onlyPrepareFrame), prepareOnly) << "cached";

    const int16_t both = director.LookupMethodTable(stopsToo);
    EXPECT_EQ(PresentMethods(director.ResolveMethodTable(both)), (1 << kPlayableMethodPrepareFrame) | (1 << kPlayableMethodOnGraphStop));

    EXPECT_EQ(director.LookupMethodTable(ScriptClass("NoCallbacks")), -1);
}

TEST(ScriptedPlayableTest, ClearingTheCacheLeavesExistingIndicesWithNoCalls)
{
    ScopedFixtureMonoManager scripting;
    DirectorManager& director = GetDirectorManager();
    ScriptingClassPtr klass = ScriptClass("OnlyPrepareFrame");
    const int16_t before = director.LookupMethodTable(klass);
    ASSERT_GT(before, 0);
    director.ClearMethodCache();
    EXPECT_EQ(PresentMethods(director.ResolveMethodTable(before)), 0) << "a stale index names the empty table";
    const int16_t after = director.LookupMethodTable(klass);
    ASSERT_GT(after, 0);
    EXPECT_NE(after, before) << "the generation moved on";
    EXPECT_EQ(PresentMethods(director.ResolveMethodTable(after)), 1 << kPlayableMethodPrepareFrame);
}

TEST(ScriptedPlayableTest, BehaviourKeepsItsGraphOnTheMainThread)
{
    ScopedFixtureMonoManager scripting;
    DirectorManager& director = GetDirectorManager();
    PlayableGraph* graph = PlayableGraph::Create("scripted");
    RecordingOutput* output = graph->CreateOutput<RecordingOutput>();
    Playable* scripted = graph->CreatePlayable<Playable>(kPlayableOutputKindAny, ScriptClass("NoCallbacks"));
    output->SetSourcePlayable(scripted);
    EXPECT_NE(scripted->GetBehaviourObject(), nullptr);
    EXPECT_FALSE(scripted->CanRunInJob());
    EXPECT_EQ(scripted->GetManagedClass(), ScriptClass("NoCallbacks"));
    graph->Play();
    director.ProcessChanges();
    ASSERT_EQ(director.GetMainList(kDirectorUpdate).size(), 1u);
    EXPECT_EQ(director.GetMainList(kDirectorUpdate)[0].graph, graph);
    graph->Destroy();
    director.ProcessChanges();
    EXPECT_TRUE(director.GetMainList(kDirectorUpdate).empty());
}
}
