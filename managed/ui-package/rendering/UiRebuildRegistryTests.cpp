#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/game/testing/GameSceneTest.h"
#include "managed/ui-package/rendering/masking/IUiClipper.h"
#include "managed/ui-package/rendering/masking/UiClipperRegistry.h"
#include "managed/ui-package/rendering/UiRebuildRegistry.h"

namespace UiRebuildTests
{
using VorelEngine::UI::IUiRebuildTarget;
using VorelEngine::UI::UiRebuildStage;

// What the targets and the clipper heard, one line each: "<name> <stage>", "<name> layout done",
// "<name> graphic done", "clip".
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}
// Runs inside every stage call, after the journal line; may queue, cancel or throw.
std::function<void(struct Target*, UiRebuildStage)>& OnStage()
{
    static std::function<void(Target*, UiRebuildStage)> onStage;
    return onStage;
}

// A rebuild target that is an engine object without a native one behind it: alive while its
// cached pointer is set, gone once it is cleared.
struct Target : VorelEngine::Object
{
    OrvaneString* m_Name;
    VorelEngine::Transform* m_Transform;
    bool m_ThrowOnCompletion;

    std::string Text() { return OrvaneStringToUTF8(m_Name); }

    void RunStage(UiRebuildStage stage)
    {
        Journal().push_back(Text() + " " + std::to_string(stage));
        if (OnStage())
            OnStage()(this, stage);
    }
    VorelEngine::Transform* get_RebuildTransform() { return m_Transform; }
    void OnLayoutRebuilt() { Complete(" layout done"); }
    void OnGraphicRebuilt() { Complete(" graphic done"); }
    bool IsGone() { return m_CachedPtr == nullptr; }
    OrvaneString* ToString() { return m_Name; }

    void Complete(const char* what)
    {
        Journal().push_back(Text() + what);
        if (m_ThrowOnCompletion)
            System::RaiseNew<System::InvalidOperationException>("completion failed");
    }
};

struct Clipper : OrvaneObject
{
    void ApplyClipping() { Journal().push_back("clip"); }
};
}

using namespace UiRebuildTests;

ORVANE_CLASS(Target, "UiRebuildTests", "Target", kTestScriptImage, VorelEngine::Object)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiRebuildTarget);
    ORVANE_FIELD(m_Name, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Transform, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ThrowOnCompletion, kOrvaneFieldPrivate);
    ORVANE_METHOD("RunStage", &Target::RunStage, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_RebuildTransform", &Target::get_RebuildTransform, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnLayoutRebuilt", &Target::OnLayoutRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnGraphicRebuilt", &Target::OnGraphicRebuilt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsGone", &Target::IsGone, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &Target::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
}

ORVANE_CLASS(Clipper, "UiRebuildTests", "Clipper", kTestScriptImage, System::Object)
{
    ORVANE_INTERFACE(VorelEngine::UI::IUiClipper);
    ORVANE_METHOD("ApplyClipping", &Clipper::ApplyClipping, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using VorelEngine::UI::IUiClipper;
using VorelEngine::UI::UiClipperRegistry;
using VorelEngine::UI::UiRebuildRegistry;
using Lines = std::vector<std::string>;

// A distinct non-null address per target; nothing reads through it.
char s_NativeStandIns[16];
int s_Made = 0;

class UiRebuildRegistryTest : public GameTesting::GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        Journal().clear();
        OnStage() = nullptr;
    }
    void TearDown() override
    {
        OnStage() = nullptr;
        Pass();
        GameSceneTest::TearDown();
    }

    Target* Make(const char* name, VorelEngine::Transform* transform = nullptr)
    {
        auto* target = OrvaneNew<Target>();
        target->m_CachedPtr = &s_NativeStandIns[s_Made++ % 16];
        target->m_Name = OrvaneNewString(name);
        target->m_Transform = transform;
        return target;
    }
    static IUiRebuildTarget* As(Target* target) { return reinterpret_cast<IUiRebuildTarget*>(target); }
    static void Pass() { VorelEngine::Canvas::SendWillRenderCanvases(); }
    static Lines Take()
    {
        Lines lines = Journal();
        Journal().clear();
        return lines;
    }
};

TEST_F(UiRebuildRegistryTest, ATargetIsHeldOnceAndItsStagesRunInOrder)
{
    Target* target = Make("a");
    EXPECT_TRUE(UiRebuildRegistry::TryQueueLayoutRebuild(As(target)));
    EXPECT_FALSE(UiRebuildRegistry::TryQueueLayoutRebuild(As(target)));
    EXPECT_TRUE(UiRebuildRegistry::TryQueueGraphicRebuild(As(target)));
    EXPECT_FALSE(UiRebuildRegistry::TryQueueGraphicRebuild(As(target)));
    Pass();
    EXPECT_EQ(Take(), (Lines { "a 0", "a 1", "a 2", "a layout done", "a 3", "a 4", "a graphic done" }));
    Pass();
    EXPECT_TRUE(Take().empty());
}

TEST_F(UiRebuildRegistryTest, ParentsRunFirstInEveryLayoutStageWhateverTheQueueOrder)
{
    VorelEngine::GameObject* root = MakeObject("Root");
    VorelEngine::GameObject* middle = MakeObject("Middle", root);
    VorelEngine::GameObject* leaf = MakeObject("Leaf", middle);
    Target* parent = Make("parent", root->get_transform());
    Target* child = Make("child", leaf->get_transform());
    for (bool childFirst : { true, false })
    {
        UiRebuildRegistry::QueueLayoutRebuild(As(childFirst ? child : parent));
        UiRebuildRegistry::QueueLayoutRebuild(As(childFirst ? parent : child));
        Pass();
        const Lines lines = Take();
        ASSERT_EQ(lines.size(), 8u);
        for (size_t stage = 0; stage < 3; ++stage)
        {
            EXPECT_EQ(lines[stage * 2], "parent " + std::to_string(stage)) << childFirst;
            EXPECT_EQ(lines[stage * 2 + 1], "child " + std::to_string(stage)) << childFirst;
        }
    }
}

TEST_F(UiRebuildRegistryTest, QueueingInsideThePassJoinsTheSameFrame)
{
    Target* first = Make("first");
    Target* late = Make("late");
    Target* drawn = Make("drawn");
    bool refused = false;
    OnStage() = [&](Target* target, UiRebuildStage stage) {
        if (target == first && stage == VorelEngine::UI::DuringLayout)
        {
            UiRebuildRegistry::QueueLayoutRebuild(As(late));
            EXPECT_TRUE(UiRebuildRegistry::TryQueueGraphicRebuild(As(drawn)));
        }
        if (target == drawn && stage == VorelEngine::UI::BeforeRender)
            refused = !UiRebuildRegistry::TryQueueGraphicRebuild(As(late));
    };
    UiRebuildRegistry::QueueLayoutRebuild(As(first));
    LogRecorder log;
    Pass();
    EXPECT_EQ(Take(), (Lines { "first 0", "first 1", "late 1", "first 2", "late 2", "first layout done", "late layout done", "drawn 3",
                          "drawn 4", "drawn graphic done" }));
    EXPECT_TRUE(refused);
    ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u);
    EXPECT_NE(log.OfType(kLogTypeError)[0].message.find("late"), std::string::npos);
}

TEST_F(UiRebuildRegistryTest, CancellingCallsBothCompletionsAndIsRefusedInsideItsOwnPass)
{
    Target* never = Make("never");
    UiRebuildRegistry::CancelRebuild(As(never));
    EXPECT_EQ(Take(), (Lines { "never layout done", "never graphic done" }));

    Target* queued = Make("queued");
    UiRebuildRegistry::QueueGraphicRebuild(As(queued));
    UiRebuildRegistry::CancelRebuild(As(queued));
    Take();
    Pass();
    EXPECT_TRUE(Take().empty()) << "a cancelled target is no longer queued";

    OnStage() = [&](Target* target, UiRebuildStage) { UiRebuildRegistry::CancelRebuild(As(target)); };
    UiRebuildRegistry::QueueLayoutRebuild(As(queued));
    LogRecorder log;
    Pass();
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 3u) << "one layout refusal per layout stage";
    const Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "queued layout done"), 1) << "the pass's own completion only";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "queued graphic done"), 3) << "the graphic side is not running";
}

TEST_F(UiRebuildRegistryTest, ADestroyedTargetGetsOneCompletionPerQueueAndNoStage)
{
    Target* gone = Make("gone");
    UiRebuildRegistry::QueueLayoutRebuild(As(gone));
    UiRebuildRegistry::QueueGraphicRebuild(As(gone));
    gone->m_CachedPtr = nullptr;
    Pass();
    EXPECT_EQ(Take(), (Lines { "gone layout done", "gone graphic done" }));
}

TEST_F(UiRebuildRegistryTest, FailuresAreLoggedAgainstTheTransformAndNeverFreezeThePasses)
{
    VorelEngine::GameObject* holder = MakeObject("Holder");
    Target* failing = Make("failing", holder->get_transform());
    failing->m_ThrowOnCompletion = true;
    Target* other = Make("other");
    OnStage() = [&](Target* target, UiRebuildStage stage) {
        if (target == failing && stage == VorelEngine::UI::DuringLayout)
            System::RaiseNew<System::InvalidOperationException>("stage failed");
    };
    UiRebuildRegistry::QueueLayoutRebuild(As(failing));
    UiRebuildRegistry::QueueLayoutRebuild(As(other));
    UiRebuildRegistry::QueueGraphicRebuild(As(failing));
    LogRecorder log;
    Pass();
    const Lines lines = Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "other 2"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "failing 4"), lines.end());
    const auto exceptions = log.OfType(kLogTypeException);
    ASSERT_EQ(exceptions.size(), 3u) << "the stage and both completions";
    EXPECT_EQ(exceptions[0].instanceID, static_cast<::Object*>(holder->get_transform()->m_CachedPtr)->GetInstanceID());
    EXPECT_FALSE(UiRebuildRegistry::IsLayoutPassRunning());
    EXPECT_FALSE(UiRebuildRegistry::IsGraphicPassRunning());
    failing->m_ThrowOnCompletion = false;
    EXPECT_TRUE(UiRebuildRegistry::TryQueueGraphicRebuild(As(other)));
}

TEST_F(UiRebuildRegistryTest, ANullTargetIsRefusedWithArgumentNullException)
{
    const std::function<void()> calls[] = {
        [] { UiRebuildRegistry::TryQueueLayoutRebuild(nullptr); },
        [] { UiRebuildRegistry::TryQueueGraphicRebuild(nullptr); },
        [] { UiRebuildRegistry::CancelRebuild(nullptr); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(DescribeRaised(call).rfind("System.ArgumentNullException", 0), 0u);
}

TEST_F(UiRebuildRegistryTest, TheClipperPassRunsOncePerFrameBetweenLayoutAndGraphics)
{
    auto* clipper = reinterpret_cast<IUiClipper*>(OrvaneNew<Clipper>());
    UiClipperRegistry::AddClipper(clipper);
    UiClipperRegistry::AddClipper(clipper);
    UiClipperRegistry::AddClipper(nullptr);
    Pass();
    EXPECT_EQ(Take(), (Lines { "clip" })) << "empty queues";
    Target* target = Make("t");
    UiRebuildRegistry::QueueLayoutRebuild(As(target));
    UiRebuildRegistry::QueueGraphicRebuild(As(target));
    Pass();
    EXPECT_EQ(Take(), (Lines { "t 0", "t 1", "t 2", "t layout done", "clip", "t 3", "t 4", "t graphic done" }));
    UiClipperRegistry::RemoveClipper(clipper);
    Pass();
    EXPECT_TRUE(Take().empty());
}

// The engine's canvas update, run by the player loop before the canvases are updated, is what
// starts the pass.
TEST_F(UiRebuildRegistryTest, TheEnginesCanvasUpdateRunsThePass)
{
    const bool made = UI::GetCanvasManagerPtr() == nullptr;
    if (made)
        UI::CreateCanvasManager();
    const uint32_t kUpdateCanvasesHook = 226;
    PlayerLoopFrameHook updateCanvases = GetPlayerLoopStepTable().frameHooks[kUpdateCanvasesHook - kFrameHookFirstSlot];
    ASSERT_NE(updateCanvases, nullptr);
    Target* target = Make("framed");
    UiRebuildRegistry::QueueGraphicRebuild(As(target));
    updateCanvases();
    EXPECT_EQ(Take(), (Lines { "framed 3", "framed 4", "framed graphic done" }));
    if (made)
        UI::DestroyCanvasManager();
}
}
