/*
 * Drives the splash sequence with a fake clock and checks its phases and, in one test, its clear
 * colours. The fixture puts its own player settings into the manager context and installs a clock
 * that reads s_Now, so time passes only when a test sets it. Tests change the settings through
 * Splash(), call Start and mostly read the phases with PhasesAt. The timing tests skip themselves
 * when the engine logo sprite cannot be registered, because Start picks no logo without it.
 */
#include "Runtime/Misc/Splash.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"

namespace
{
const char* const kEngineLogo = "VorelSplash-cube.png";
double s_Now = 0.0;
double FakeClock() { return s_Now; }

class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousSettings = GetManagerFromContext(kPlayerSettingsSlot);
        m_Settings = static_cast<PlayerSettings*>(Object::Produce(&PlayerSettings::s_TypeRecord, &PlayerSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kPlayerSettingsSlot, m_Settings);
        // A produced PlayerSettings has not been Reset, so both flags are still off here and the
        // logo list is empty.
        Splash().m_ShowVorelSplashScreen = true;
        Splash().m_ShowVorelSplashLogo = true;
        s_Now = 100.0;
        Splash::SetClock(FakeClock);
        Splash::ResetState();
    }

    void TearDown() override
    {
        Splash::ResetState();
        Splash::SetClock(nullptr);
        // The old settings go back before the fixture's object is destroyed, so the context never
        // refers to a dead one.
        SetManagerInContext(kPlayerSettingsSlot, m_PreviousSettings);
        Object::DestroySingleObject(m_Settings);
        GetBuiltinResourceManager().UnloadResource(&Sprite::s_TypeRecord, kEngineLogo);
        if (m_OwnsBuiltinResources)
            GetBuiltinResourceManager().DestroyAllResources();
    }

    // Lookup before :: finds only namespaces, types and templates, so Splash:: in the tests still
    // means the namespace despite this method.
    SplashScreenSettings& Splash() { return m_Settings->GetSplashScreenSettings(); }

    // Makes the engine logo sprite of the built-in resources live, as loading the default
    // resources would.
    bool RegisterEngineSprite()
    {
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        InstanceID id = resources.GetResourceInstanceID(&Sprite::s_TypeRecord, kEngineLogo);
        if (id == 0)
        {
            // Resources registered elsewhere are left alone: if they lack this logo the helper
            // gives up, and TearDown destroys the list only when it was filled here.
            if (!resources.GetResources().empty())
                return false;
            m_OwnsBuiltinResources = true;
            resources.RegisterResource(9001, kEngineLogo, &Sprite::s_TypeRecord);
            id = resources.GetResourceInstanceID(&Sprite::s_TypeRecord, kEngineLogo);
        }
        Object* sprite = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
        if (sprite == nullptr)
            sprite = Object::Produce(&Sprite::s_TypeRecord, &Sprite::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault);
        if (sprite == nullptr)
            return false;
        static_cast<Sprite*>(sprite)->m_Rect = Rectf(0, 0, 200, 100);
        return true;
    }

    // The phase after each of the given times.
    std::vector<int32_t> PhasesAt(std::initializer_list<double> times)
    {
        // Update takes at most one step per call, so the times must ascend and include each
        // change. Asking for 2.5 alone after a start at 0 would answer 2 and not 3.
        std::vector<int32_t> phases;
        for (double time : times)
        {
            s_Now = 100.0 + time;
            Splash::IsSplashFinished();
            phases.push_back(Splash::GetPhase());
        }
        return phases;
    }

    PlayerSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
    bool m_OwnsBuiltinResources = false;
};
}

TEST_F(SplashTest, SplashOffIsFinishedWithoutStarting)
{
    Splash().m_ShowVorelSplashScreen = false;
    EXPECT_TRUE(Splash::IsSplashFinished());
    EXPECT_EQ(Splash::GetPhase(), Splash::kPhaseNotStarted);
}

TEST_F(SplashTest, EngineLogoAloneShowsTwoSecondsThenFadesHalfASecond)
{
    if (!RegisterEngineSprite())
        GTEST_SKIP() << "the built-in resources are already registered";
    // Static because the callback is a plain function pointer, and a lambda with captures could
    // not become one.
    static std::vector<int32_t> s_Notified;
    s_Notified.clear();
    auto notify = +[](int32_t phase) { s_Notified.push_back(phase); };
    GetGlobalCallbacks().splashStateChanged.Register(notify);

    Splash::Start();
    // The logo ends at 2.0, where the fade-out starts, and 2.0 + 0.5 = 2.5 finishes it; 1.99 and
    // 2.49 lie just inside their slots.
    EXPECT_EQ(PhasesAt({ 0.0, 1.99, 2.0, 2.49, 2.5 }), (std::vector<int32_t> { 1, 1, 2, 2, 3 }));
    EXPECT_TRUE(Splash::IsSplashFinished());
    EXPECT_TRUE(Splash::IsFadingOrFinished());
    GetGlobalCallbacks().splashStateChanged.Unregister(notify);
    EXPECT_EQ(s_Notified, (std::vector<int32_t> { 1, 2, 3 }));
}

TEST_F(SplashTest, ShortLogoIsShownForTwoSeconds)
{
    if (!RegisterEngineSprite())
        GTEST_SKIP() << "the built-in resources are already registered";
    Splash().m_ShowVorelSplashLogo = false;
    // Empty references still take up time: 0.5 s is raised to 2 s and 3 s follows, so the fade-out
    // starts at 5.0 and ends at 5.5.
    Splash().m_SplashScreenLogos.push_back(SplashScreenLogo { PPtr<Sprite>(), 0.5f });
    Splash().m_SplashScreenLogos.push_back(SplashScreenLogo { PPtr<Sprite>(), 3.0f });
    Splash::Start();
    EXPECT_EQ(PhasesAt({ 1.9, 2.0, 4.9, 5.0, 5.5 }), (std::vector<int32_t> { 1, 1, 1, 2, 3 }));
}

TEST_F(SplashTest, PauseHoldsTheSlotAndFadeOutCanBeForced)
{
    if (!RegisterEngineSprite())
        GTEST_SKIP() << "the built-in resources are already registered";
    Splash::Start();
    s_Now = 101.0;
    Splash::SetPaused(true);
    s_Now = 110.0;
    EXPECT_FALSE(Splash::IsSplashFinished());
    Splash::SetPaused(false);
    // The pause from 101 to 110 moves the slot start from 100 to 109, so its 2 s end at 111, which
    // is 11.0 here.
    EXPECT_EQ(PhasesAt({ 10.9, 11.0 }), (std::vector<int32_t> { 1, 2 }));

    Splash::ResetState();
    s_Now = 100.0;
    Splash::Start();
    EXPECT_FALSE(Splash::IsFadingOrFinished());
    Splash::BeginFadeOut();
    EXPECT_TRUE(Splash::IsFadingOrFinished());
    EXPECT_EQ(PhasesAt({ 0.4, 0.5 }), (std::vector<int32_t> { 2, 3 }));
}

TEST_F(SplashTest, BackgroundColourMakesRoomForTheLogoStyle)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    const bool ownsScreenManager = GetScreenManager() == nullptr;
    if (ownsScreenManager)
        InitializeScreenManager();
    RegisterEngineSprite();
    GfxDeviceNull* device = NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice);
    InitializeGfxDevice(device);
    struct Case
    {
        int32_t logoStyle;
        ColorRGBAf background;
        float overlay;
        const char* clear;
    };
    // In order: black lifts to 0.5 for black logos; overlay 0 turns that off; white drops to 0.5
    // for white logos and its alpha of 0 becomes 1; a largest channel of exactly 0.5 is not above
    // the limit and stays.
    const Case cases[] = {
        { 0, ColorRGBAf(0, 0, 0, 1), 1.0f, "Clear 7 (0.5, 0.5, 0.5, 1) 1 0" },
        { 0, ColorRGBAf(0, 0, 0, 1), 0.0f, "Clear 7 (0, 0, 0, 1) 1 0" },
        { 1, ColorRGBAf(1, 1, 1, 0), 1.0f, "Clear 7 (0.5, 0.5, 0.5, 1) 1 0" },
        { 1, ColorRGBAf(0.25f, 0.5f, 0.25f, 1), 1.0f, "Clear 7 (0.25, 0.5, 0.25, 1) 1 0" },
    };
    for (const Case& test : cases)
    {
        Splash().m_SplashScreenLogoStyle = test.logoStyle;
        Splash().m_SplashScreenBackgroundColor = test.background;
        Splash().m_SplashScreenOverlayOpacity = test.overlay;
        device->ClearCalls();
        Splash::ResetState();
        s_Now = 100.0;
        Splash::Start();
        // One second in, the logo has finished fading in. Drawn at the very start its alpha would
        // be 0 and DrawLogo would skip the quad, leaving only one of the two counted below.
        s_Now = 101.0;
        Splash::Draw(true);
        // A failed case goes on to the next, so that the device and screen are always let go.
        EXPECT_GE(device->GetCalls().size(), 3u);
        if (device->GetCalls().size() < 3u)
            continue;
        EXPECT_EQ(device->GetCalls()[2], test.clear);
        EXPECT_FALSE(device->IsInsideFrame());
        // The engine logo is drawn as one quad over the background quad.
        EXPECT_EQ(device->CountCalls("ImmediateBegin 2 25"), 2);
    }
    DestroyGfxDevice();
    if (ownsScreenManager)
        ReleaseScreenManager();
}
