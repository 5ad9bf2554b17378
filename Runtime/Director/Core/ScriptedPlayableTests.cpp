/*
 * Tests how playables backed by managed classes find and receive their behaviour callbacks. The
 * DirectorScripts classes play the part of user scripts: the ORVANE_CLASS blocks register them in
 * the test image and ScriptClass finds them by name. Recording classes append to one shared
 * journal, from which the tests read what ran, in what order and with what delta. Graph state
 * changes take effect through ProcessChanges, while frames are driven directly by the fixture's
 * Update.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Director/Core/DirectorTestPlayables.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace DirectorScripts
{
// The body is empty because the table tests look only at which methods are found, not at what they
// do.
struct OnlyPrepareFrame : OrvaneObject
{
    void PrepareFrame() {}
};
// Its table has to combine an inherited PrepareFrame with its own OnGraphStop.
struct StopsToo : OnlyPrepareFrame
{
    void OnGraphStop() {}
};
// Update is not among the PlayableMethod entries, so a lookup of this class yields no table.
struct NoCallbacks : OrvaneObject
{
    void Update() {}
};

// The managed playable handle and frame record, as the behaviour methods receive them.
struct Handle
{
    // Same layout as HPlayable: an 8-byte pointer and a 4-byte version, with the padding spelled
    // out to reach 16 bytes.
    void* node;
    int32_t version;
    int32_t padding;
};
// Matches ScriptFrameData field for field, because the record arrives by value: a different order
// or size would shift what PrepareFrame reads. The sizes add up to 8 + 8 + 4 + 4 + 8 + 4 + 4 + 4 +
// 4 = 48 bytes.
struct Frame
{
    uint64_t frameId;
    double deltaTime;
    float inputWeight;
    float weight;
    double effectiveParentDelay;
    float parentSpeed;
    float effectiveSpeed;
    int32_t flags;
    int32_t padding;
};

// One journal entry. The delta is the frame's deltaTime for PrepareFrame and 0 for the other
// callbacks.
struct Call
{
    std::string method;
    double delta;
};

// The static vector outlives each test, so entries would carry over if NewScriptedRoot did not
// clear it.
std::vector<Call>& Journal()
{
    static std::vector<Call> calls;
    return calls;
}

// Journals life-cycle callbacks as well as frames, so their relative order can be compared.
struct Recorder : OrvaneObject
{
    void PrepareFrame(Handle, Frame frame) { Journal().push_back({ "PrepareFrame", frame.deltaTime }); }
    void OnGraphStart(Handle) { Journal().push_back({ "OnGraphStart", 0.0 }); }
    void OnGraphStop(Handle) { Journal().push_back({ "OnGraphStop", 0.0 }); }
    void OnBehaviourPlay(Handle, Frame) { Journal().push_back({ "OnBehaviourPlay", 0.0 }); }
    void OnBehaviourPause(Handle, Frame) { Journal().push_back({ "OnBehaviourPause", 0.0 }); }
    void OnPlayableDestroy(Handle) { Journal().push_back({ "OnPlayableDestroy", 0.0 }); }
};
// With PrepareFrame as its one callback, starting and stopping leave no entries and the journal
// holds frames alone.
struct PrepareFrameRecorder : OrvaneObject
{
    void PrepareFrame(Handle, Frame frame) { Journal().push_back({ "PrepareFrame", frame.deltaTime }); }
};
}

ORVANE_CLASS(DirectorScripts::Handle, "DirectorScripts", "Handle", kTestScriptImage, System::ValueType)
{
    ORVANE_FIELD(version, kOrvaneFieldPublic);
    ORVANE_FIELD(padding, kOrvaneFieldPublic);
}
ORVANE_CLASS(DirectorScripts::Frame, "DirectorScripts", "Frame", kTestScriptImage, System::ValueType)
{
    ORVANE_FIELD(frameId, kOrvaneFieldPublic);
    ORVANE_FIELD(deltaTime, kOrvaneFieldPublic);
    ORVANE_FIELD(inputWeight, kOrvaneFieldPublic);
    ORVANE_FIELD(weight, kOrvaneFieldPublic);
    ORVANE_FIELD(effectiveParentDelay, kOrvaneFieldPublic);
    ORVANE_FIELD(parentSpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(effectiveSpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(flags, kOrvaneFieldPublic);
    ORVANE_FIELD(padding, kOrvaneFieldPublic);
}
ORVANE_CLASS(DirectorScripts::Recorder, "DirectorScripts", "Recorder", kTestScriptImage, System::Object)
{
    ORVANE_METHOD("PrepareFrame", &DirectorScripts::Recorder::PrepareFrame, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnGraphStart", &DirectorScripts::Recorder::OnGraphStart, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnGraphStop", &DirectorScripts::Recorder::OnGraphStop, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnBehaviourPlay", &DirectorScripts::Recorder::OnBehaviourPlay, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnBehaviourPause", &DirectorScripts::Recorder::OnBehaviourPause, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnPlayableDestroy", &DirectorScripts::Recorder::OnPlayableDestroy, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(DirectorScripts::PrepareFrameRecorder, "DirectorScripts", "PrepareFrameRecorder", kTestScriptImage, System::Object)
{
    ORVANE_METHOD("PrepareFrame", &DirectorScripts::PrepareFrameRecorder::PrepareFrame, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(DirectorScripts::OnlyPrepareFrame, "DirectorScripts", "OnlyPrepareFrame", kTestScriptImage, System::Object)
{
    ORVANE_METHOD("PrepareFrame", &DirectorScripts::OnlyPrepareFrame::PrepareFrame, kOrvaneInstance, kOrvaneNotVirtual);
}
// PrepareFrame is not registered again here; the lookup must go up to the parent class named in
// this block to find it.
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

// Packs a table into one bit per method, so a single comparison also catches methods that should
// be absent. PrepareFrame is entry 1 and OnGraphStop entry 9, so the table of StopsToo gives 2 +
// 512 = 514.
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
    // A class with callbacks gets an index above 0, while one without them answers -1.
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
    // The old index still resolves after the clear, but to a table without methods, so whoever
    // holds it ends up making no calls.
    EXPECT_EQ(PresentMethods(director.ResolveMethodTable(before)), 0) << "a stale index names the empty table";
    const int16_t after = director.LookupMethodTable(klass);
    ASSERT_GT(after, 0);
    EXPECT_NE(after, before) << "the generation moved on";
    EXPECT_EQ(PresentMethods(director.ResolveMethodTable(after)), 1 << kPlayableMethodPrepareFrame);
}

// Uses a class without callbacks on purpose: having a managed behaviour object is enough to keep
// the playable, and so its graph, out of jobs.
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
    // Play and Destroy show up in the update list once ProcessChanges has run, so each is followed
    // by a call before the list is read.
    director.ProcessChanges();
    ASSERT_EQ(director.GetMainList(kDirectorUpdate).size(), 1u);
    EXPECT_EQ(director.GetMainList(kDirectorUpdate)[0].graph, graph);
    graph->Destroy();
    director.ProcessChanges();
    EXPECT_TRUE(director.GetMainList(kDirectorUpdate).empty());
}

std::vector<std::string> JournalMethods()
{
    std::vector<std::string> methods;
    for (const DirectorScripts::Call& call : DirectorScripts::Journal())
        methods.push_back(call.method);
    return methods;
}

// A playing graph whose output's source is a scripted playable of the named class.
class ScriptedGraphTest : public testing::Test
{
protected:
    // The journal is cleared last, so a test sees only the calls made after setup.
    Playable* NewScriptedRoot(const char* className)
    {
        graph = PlayableGraph::Create("scripted");
        output = graph->CreateOutput<RecordingOutput>();
        Playable* root = graph->CreatePlayable<Playable>(kPlayableOutputKindAny, ScriptClass(className));
        output->SetSourcePlayable(root);
        DirectorScripts::Journal().clear();
        return root;
    }
    void TearDown() override
    {
        // A test that destroys the graph itself sets this pointer to null, which keeps the graph
        // from being destroyed twice.
        if (graph != nullptr)
            graph->Destroy();
        // Runs while the scripting member is still alive, since TearDown comes before the
        // fixture's members are destroyed.
        GetDirectorManager().ProcessChanges();
    }
    void Update(double delta)
    {
        // PrepareFrame is called directly, so the frame id is advanced by hand to make each update
        // a new frame.
        ++graph->m_FrameId;
        graph->PrepareFrame(kFrameUpdate, 0, 0, false, delta);
    }

    ScopedFixtureMonoManager scripting;
    PlayableGraph* graph = nullptr;
    RecordingOutput* output = nullptr;
};

TEST_F(ScriptedGraphTest, ClassWithOnlyPrepareFrameGetsOnlyThat)
{
    NewScriptedRoot("PrepareFrameRecorder");
    graph->Play();
    GetDirectorManager().ProcessChanges();
    Update(0.25);
    graph->Stop();
    GetDirectorManager().ProcessChanges();
    // Play and Stop both went through ProcessChanges, yet the single frame is the one entry, as
    // the class declares nothing else.
    ASSERT_EQ(JournalMethods(), std::vector<std::string>{ "PrepareFrame" });
    EXPECT_DOUBLE_EQ(DirectorScripts::Journal()[0].delta, 0.25);
}

// Stopping mirrors starting: the graph callback comes first on start and last on stop. The journal
// is cleared between stages so that each comparison covers one stage alone.
TEST_F(ScriptedGraphTest, StartingAndStoppingDeliverTheLifeCycleInOrder)
{
    NewScriptedRoot("Recorder");
    graph->Play();
    GetDirectorManager().ProcessChanges();
    EXPECT_EQ(JournalMethods(), (std::vector<std::string>{ "OnGraphStart", "OnBehaviourPlay" }));
    DirectorScripts::Journal().clear();
    graph->Stop();
    GetDirectorManager().ProcessChanges();
    EXPECT_EQ(JournalMethods(), (std::vector<std::string>{ "OnBehaviourPause", "OnGraphStop" }));
    DirectorScripts::Journal().clear();
    graph->Destroy();
    // Keeps TearDown from destroying the graph again.
    graph = nullptr;
    GetDirectorManager().ProcessChanges();
    EXPECT_EQ(JournalMethods(), std::vector<std::string>{ "OnPlayableDestroy" }) << "stop is not delivered twice";
}

// The root runs at speed 2, so a frame of 0.4 advances the child by 0.8. The delay takes 0.5 of
// that and leaves 0.3, which is 0.15 once divided by the speed again. The root has no delay and
// receives the full 0.4.
TEST_F(ScriptedGraphTest, FrameWhereTheDelayEndsPassesOnlyTheRemainingDelta)
{
    Playable* root = NewScriptedRoot("PrepareFrameRecorder");
    root->SetSpeed(2.0);
    Playable* child = graph->CreatePlayable<Playable>(kPlayableOutputKindAny, ScriptClass("PrepareFrameRecorder"));
    child->SetDelay(0.5);
    ASSERT_TRUE(PlayableGraph::Connect(child, 0, root, -1));
    Update(0.4);
    // Asserted rather than expected, because the next lines index both entries. The root comes
    // first, as it is prepared before its input.
    ASSERT_EQ(DirectorScripts::Journal().size(), 2u);
    EXPECT_DOUBLE_EQ(DirectorScripts::Journal()[0].delta, 0.4);
    EXPECT_NEAR(DirectorScripts::Journal()[1].delta, 0.15, 1e-9);
}

TEST_F(ScriptedGraphTest, ExistingPlayableGetsNothingAfterTheMethodCacheIsCleared)
{
    NewScriptedRoot("PrepareFrameRecorder");
    // The root was created before this call, so the method table it refers to is now the empty
    // one.
    GetDirectorManager().ClearMethodCache();
    Update(0.1);
    EXPECT_TRUE(DirectorScripts::Journal().empty());
    Playable* fresh = graph->CreatePlayable<Playable>(kPlayableOutputKindAny, ScriptClass("PrepareFrameRecorder"));
    // The second update starts from the fresh playable, whose lookup came after the clear and
    // finds PrepareFrame again.
    output->SetSourcePlayable(fresh);
    Update(0.1);
    EXPECT_EQ(JournalMethods(), std::vector<std::string>{ "PrepareFrame" }) << "a playable made afterwards looks its class up again";
}
}
