/*
 * Checks the tween driver and both tween records without a running engine. Engine calls are
 * replaced by fakes that read and write the file's static variables: a test sets frame times and
 * host activity, plays a tween, then steps the recorded routine by hand. Listeners append every
 * value they receive to a list, which the test compares with the expected sequence. The fixture
 * resets all this shared state before each test, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/events/TweenDriver.h"
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/ui-package/rendering/tweens/ColorTween.h"
#include "managed/ui-package/rendering/tweens/FloatTween.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::Events::EventListener;
using VorelEngine::Events::TweenDriver;
using VorelEngine::Events::VorelEvent;
using namespace VorelEngine::UI;

// The engine side as the driver sees it: frame times, the host's activity and its coroutines.
float s_DeltaTime = 0.2f;
float s_UnscaledDeltaTime = 0.2f;
bool s_HostActive = true;
// Routines in the order the driver asked to start or stop them. They are only recorded, so no
// tween advances until a test calls MoveNext.
std::vector<System::Collections::IEnumerator*> s_Started;
std::vector<System::Collections::IEnumerator*> s_Stopped;
std::vector<float> s_Sent;
std::vector<Color> s_SentColors;

float FakeDeltaTime() { return s_DeltaTime; }
float FakeUnscaledDeltaTime() { return s_UnscaledDeltaTime; }
bool FakeActiveInHierarchy(VorelEngine::GameObject*) { return s_HostActive; }
VorelEngine::GameObject* FakeGameObject(VorelEngine::Component*)
{
    auto* gameObject = OrvaneNew<VorelEngine::GameObject>();
    // An arbitrary non-null value standing for the native object. The fakes ignore their object
    // arguments, so it is not dereferenced by them.
    gameObject->m_CachedPtr = reinterpret_cast<void*>(0x2000);
    return gameObject;
}
bool FakeIsScript(VorelEngine::Object*) { return true; }
VorelEngine::Coroutine* FakeStart(VorelEngine::MonoBehaviour*, System::Collections::IEnumerator* routine)
{
    s_Started.push_back(routine);
    // No coroutine object is needed here: the tests work with the enumerator itself, taken from
    // s_Started.
    return nullptr;
}
void FakeStop(VorelEngine::MonoBehaviour*, System::Collections::IEnumerator* routine) { s_Stopped.push_back(routine); }

using DeltaTimeCall = InternalCallFake<"VorelEngine.Time::get_deltaTime()", float (*)()>;
using UnscaledDeltaTimeCall = InternalCallFake<"VorelEngine.Time::get_unscaledDeltaTime()", float (*)()>;
using ActiveInHierarchyCall = InternalCallFake<"VorelEngine.GameObject::get_activeInHierarchy()", bool (*)(VorelEngine::GameObject*)>;
using GameObjectCall = InternalCallFake<"VorelEngine.Component::get_gameObject()", VorelEngine::GameObject* (*)(VorelEngine::Component*)>;
using IsScriptCall = InternalCallFake<"VorelEngine.MonoBehaviour::IsObjectMonoBehaviour(VorelEngine.Object)", bool (*)(VorelEngine::Object*)>;
using StartCall = InternalCallFake<"VorelEngine.MonoBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)",
    VorelEngine::Coroutine* (*)(VorelEngine::MonoBehaviour*, System::Collections::IEnumerator*)>;
using StopCall = InternalCallFake<"VorelEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)",
    void (*)(VorelEngine::MonoBehaviour*, System::Collections::IEnumerator*)>;
const DeltaTimeCall kDeltaTimeCall;
const UnscaledDeltaTimeCall kUnscaledDeltaTimeCall;
const ActiveInHierarchyCall kActiveInHierarchyCall;
const GameObjectCall kGameObjectCall;
const IsScriptCall kIsScriptCall;
const StartCall kStartCall;
const StopCall kStopCall;

void RecordFloat(float value) { s_Sent.push_back(value); }
void RecordColor(Color value) { s_SentColors.push_back(value); }

struct TweenDriverTest : ::testing::Test
{
    void SetUp() override
    {
        // The managed runtime has to be up before any OrvaneNew call, including the one for the
        // host below.
        StartManagedTestRuntime();
        RegisterDebugBindings();
        // The statics outlive a single test, so values changed by one, such as a zero frame time
        // or an inactive host, are put back here.
        s_DeltaTime = s_UnscaledDeltaTime = 0.2f;
        s_HostActive = true;
        s_Started.clear();
        s_Stopped.clear();
        s_Sent.clear();
        s_SentColors.clear();
        host = OrvaneNew<ScriptingTests::Camera>();
        host->m_CachedPtr = reinterpret_cast<void*>(0x1000);
    }

    // Builds a driver for either record type. Passing false leaves out SetHost, which gives the
    // missing-host case.
    template<class T>
    TweenDriver<T>* Driver(bool withHost = true)
    {
        auto* driver = OrvaneNew<TweenDriver<T>>();
        driver->ctor();
        if (withHost)
            driver->SetHost(host);
        return driver;
    }

    // A tween from 0 to 10 whose event already has the recording listener, so each value in s_Sent
    // is ten times the clamped progress.
    FloatTween Tween(float duration, bool unscaled = false)
    {
        auto* target = OrvaneNew<VorelEvent<float>>();
        target->ctor();
        target->AddListener(OrvaneNewDelegate<EventListener<float>>(nullptr, &RecordFloat));
        return FloatTween { target, 0.0f, 10.0f, duration, unscaled };
    }

    // Steps the routine as the coroutine scheduler does, once per frame, until it ends.
    static int RunToEnd(System::Collections::IEnumerator* routine)
    {
        // Counts only the MoveNext calls that returned true, that is, the frames waited; the final
        // call that ends the routine is not counted. The limit of 100 keeps a routine that never
        // finishes from hanging the test.
        int steps = 0;
        while (routine->MoveNext() && steps < 100)
            ++steps;
        return steps;
    }

    VorelEngine::MonoBehaviour* host = nullptr;
    // The scopes are fixture members, so the fakes are in place before SetUp runs and last until
    // the fixture is destroyed.
    DeltaTimeCall::Scope m_DeltaTime { &FakeDeltaTime };
    UnscaledDeltaTimeCall::Scope m_UnscaledDeltaTime { &FakeUnscaledDeltaTime };
    ActiveInHierarchyCall::Scope m_ActiveInHierarchy { &FakeActiveInHierarchy };
    GameObjectCall::Scope m_GameObject { &FakeGameObject };
    IsScriptCall::Scope m_IsScript { &FakeIsScript };
    StartCall::Scope m_Start { &FakeStart };
    StopCall::Scope m_Stop { &FakeStop };
};

// With frames of 0.2 s over 0.5 s the progress is 0.4, 0.8 and then 1.2 clamped to 1, giving 4, 8
// and 10 in three waited frames. The closing call sends 10 again, hence four values for three
// steps.
TEST_F(TweenDriverTest, ProgressIsSentEachFrameClampedThenTheEndValueOnceMore)
{
    auto* driver = Driver<FloatTween>();
    driver->PlayTween(Tween(0.5f));
    ASSERT_EQ(s_Started.size(), 1u);
    EXPECT_EQ(RunToEnd(s_Started[0]), 3);
    ASSERT_EQ(s_Sent.size(), 4u);
    EXPECT_FLOAT_EQ(s_Sent[0], 4.0f);
    EXPECT_FLOAT_EQ(s_Sent[1], 8.0f);
    EXPECT_FLOAT_EQ(s_Sent[2], 10.0f);
    EXPECT_FLOAT_EQ(s_Sent[3], 10.0f);
}

// The second tween has zero duration, so its routine ends on the first MoveNext after sending only
// the end value. The first routine is never stepped; what shows that it was cancelled is its
// presence in s_Stopped.
TEST_F(TweenDriverTest, ANewTweenStopsTheRunningOneAndOnlyItSends)
{
    auto* driver = Driver<FloatTween>();
    driver->PlayTween(Tween(0.5f));
    driver->PlayTween(Tween(0.0f));
    ASSERT_EQ(s_Started.size(), 2u);
    EXPECT_EQ(s_Stopped, (std::vector<System::Collections::IEnumerator*> { s_Started[0] }));
    EXPECT_EQ(RunToEnd(s_Started[1]), 0);
    EXPECT_EQ(s_Sent, (std::vector<float> { 10.0f }));
}

// Scaled time stands still while unscaled frames last 0.2 s, so a 0.4 s tween takes two steps and
// first sends the halfway value 5. Reading the scaled time instead would leave the progress at 0.
TEST_F(TweenDriverTest, UnscaledTimeAdvancesWhenTheTimeScaleIsZero)
{
    s_DeltaTime = 0.0f;
    auto* driver = Driver<FloatTween>();
    driver->PlayTween(Tween(0.4f, true));
    EXPECT_EQ(RunToEnd(s_Started[0]), 2);
    EXPECT_FLOAT_EQ(s_Sent.front(), 5.0f);
}

// The end value must arrive during PlayTween itself, because no routine exists that could deliver
// it later.
TEST_F(TweenDriverTest, AnInactiveHostGetsTheEndValueAndNoRoutine)
{
    s_HostActive = false;
    auto* driver = Driver<FloatTween>();
    driver->PlayTween(Tween(0.5f));
    EXPECT_TRUE(s_Started.empty());
    EXPECT_EQ(driver->m_Routine, nullptr);
    EXPECT_EQ(s_Sent, (std::vector<float> { 10.0f }));
}

// The recorder is created just before PlayTween, so the one warning counted comes from that call
// and not from the setup.
TEST_F(TweenDriverTest, WithoutAHostOneWarningAndNothingSent)
{
    auto* driver = Driver<FloatTween>(false);
    LogRecorder recorder;
    driver->PlayTween(Tween(0.5f));
    EXPECT_EQ(recorder.OfType(kLogTypeWarning).size(), 1u);
    EXPECT_TRUE(s_Started.empty());
    EXPECT_TRUE(s_Sent.empty());
}

// The routine is made directly, without a driver or host. The record has no event, so the first
// MoveNext returns false despite the duration of 1 s. Searching with rfind from position 0 checks
// that the raised text begins with the exception name.
TEST_F(TweenDriverTest, ARecordWithoutTargetFinishesAtItsFirstStepAndResetIsRefused)
{
    System::Collections::IEnumerator* routine = TweenDriver<FloatTween>::TweenRoutine(FloatTween { nullptr, 0.0f, 1.0f, 1.0f, false });
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(DescribeRaised([&] { routine->Reset(); }).rfind("System.NotSupportedException", 0), 0u);
}

// Red fades to blue while alpha goes from 1 to 0, so each channel group shows whether it moved. At
// progress 0.5, alpha-only keeps red and sends alpha 0.5, while RGB-only sends half red, half blue
// at alpha 1. The progress values 2 and -1 must give exactly the target and the start.
TEST_F(TweenDriverTest, ColourChannelsKeepTheStartAlphaOrTheStartColourAndProgressIsClamped)
{
    ColorTween tween {};
    tween.AddTargetListener(OrvaneNewDelegate<EventListener<Color>>(nullptr, &RecordColor));
    tween.m_StartColor = { 1.0f, 0.0f, 0.0f, 1.0f };
    tween.m_TargetColor = { 0.0f, 0.0f, 1.0f, 0.0f };
    const struct
    {
        UiColorTweenChannels channels;
        float progress;
        Color expected;
    } cases[] = {
        { TweenAlphaOnly, 0.5f, { 1.0f, 0.0f, 0.0f, 0.5f } },
        { TweenRgbOnly, 0.5f, { 0.5f, 0.0f, 0.5f, 1.0f } },
        { TweenRgbOnly, 1.0f, { 0.0f, 0.0f, 1.0f, 1.0f } },
        { TweenAllChannels, 0.25f, { 0.75f, 0.0f, 0.25f, 0.75f } },
        { TweenAllChannels, 2.0f, { 0.0f, 0.0f, 1.0f, 0.0f } },
        { TweenAllChannels, -1.0f, { 1.0f, 0.0f, 0.0f, 1.0f } },
    };
    for (const auto& test : cases)
    {
        tween.m_TweenMode = test.channels;
        tween.Apply(test.progress);
        ASSERT_FALSE(s_SentColors.empty());
        // Colours pile up across the cases, so only the latest one belongs to the current case.
        const Color sent = s_SentColors.back();
        EXPECT_FLOAT_EQ(sent.r, test.expected.r) << test.channels << " " << test.progress;
        EXPECT_FLOAT_EQ(sent.g, test.expected.g);
        EXPECT_FLOAT_EQ(sent.b, test.expected.b);
        EXPECT_FLOAT_EQ(sent.a, test.expected.a) << test.channels << " " << test.progress;
    }
}

// Apply before any listener is a silent no-op. The second AddTargetListener must keep the event
// made by the first; were it replaced, the final Apply would record one value instead of two.
TEST_F(TweenDriverTest, ARecordWithoutEventSendsNothingAndTheFirstListenerMakesOne)
{
    FloatTween tween { nullptr, 0.0f, 4.0f, 1.0f, false };
    EXPECT_FALSE(tween.HasTargetEvent());
    tween.Apply(1.0f);
    EXPECT_TRUE(s_Sent.empty());
    tween.AddTargetListener(OrvaneNewDelegate<EventListener<float>>(nullptr, &RecordFloat));
    FloatTween::TargetEvent* made = tween.m_Target;
    ASSERT_NE(made, nullptr);
    tween.AddTargetListener(OrvaneNewDelegate<EventListener<float>>(nullptr, &RecordFloat));
    EXPECT_EQ(tween.m_Target, made);
    tween.Apply(2.0f);
    EXPECT_EQ(s_Sent, (std::vector<float> { 4.0f, 4.0f })) << "both listeners, the target value";
}
}
