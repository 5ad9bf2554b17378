/*
 * Checks the base class logic through a subclass with a fixed 640 by 480 screen that records what
 * it is handed. The tests drive the public calls on a local instance, then compare the recorded
 * resolutions, lock states and cursor visibility, or the getters. The mouse and autorotation tests
 * place their own object in a global manager slot, where the screen manager finds it, and put the
 * previous one back. The last test covers the global instance and skips itself when one already
 * exists.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"

namespace
{
// A screen of fixed size that records what the base class hands to the platform.
class RecordingScreenManager : public ScreenManager
{
public:
    bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate) override
    {
        // Only records: width and height stay as they are, so after a request for 1280 the screen
        // still reports 640.
        applied.push_back({ width, height, fullscreenMode, refreshRate });
        return true;
    }
    // The rate differs from the base class's 0, so a gap filled with 60 shows that the override
    // was asked.
    ScreenResolution GetCurrentResolution() const override { return { width, height, 60 }; }
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    int32_t GetFullscreenMode() const override { return 1; }
    void SetCursorVisible(bool visible) override
    {
        shownCursor.push_back(visible);
        // Overwrites the user's setting on purpose, which lets a test prove that SetMouseInWindow
        // restores it.
        m_CursorVisible = visible;
    }
    bool IsCursorLockOverridden() const override { return lockOverridden; }
    void ApplyCursorLock(int32_t state) override { appliedLocks.push_back(state); }

    struct Applied
    {
        int32_t width, height, mode, refreshRate;
        // Compares all four members, as EXPECT_EQ on the recorded entries needs.
        bool operator==(const Applied&) const = default;
    };
    int32_t width = 640;
    int32_t height = 480;
    bool lockOverridden = false;
    std::vector<Applied> applied;
    std::vector<int32_t> appliedLocks;
    std::vector<bool> shownCursor;
};
}

TEST(ScreenManager, PendingResolutionIsAppliedOnceWithCurrentValuesForTheUnrequestedOnes)
{
    RecordingScreenManager screen;
    EXPECT_FALSE(screen.ApplyPendingResolution());
    EXPECT_TRUE(screen.applied.empty());

    // Only the width is requested; the height, mode and rate come from the getters as 480, 1 and
    // 60.
    screen.RequestResolution(1280, -1, -1, -1);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    ASSERT_EQ(screen.applied.size(), 1u);
    EXPECT_EQ(screen.applied[0], (RecordingScreenManager::Applied { 1280, 480, 1, 60 }));
    // The first apply set all four fields back to -1, so nothing is pending.
    EXPECT_FALSE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.applied.size(), 1u);

    screen.RequestResolution(-1, -1, -1, 30);
    // Turns the request -1, -1, -1, 30 into 640, 480, 1, 30. The width is 640, not 1280, because
    // the recording screen never resizes.
    screen.ReRequestResolution();
    EXPECT_TRUE(screen.ApplyPendingResolution());
    EXPECT_EQ(screen.applied.back(), (RecordingScreenManager::Applied { 640, 480, 1, 30 }));
}

TEST(ScreenManager, CursorLockIsHeldBackWhileBlockedAndAppliedOncePerChange)
{
    RecordingScreenManager screen;
    // With the wanted state still 0, blocking changes nothing that the platform must hear of.
    screen.SetCursorLockBlocked(false, kCursorLockBlockedByFocusLoss);
    screen.SetCursorLockState(1);
    EXPECT_EQ(screen.GetCursorLockState(), 1);
    EXPECT_EQ(screen.GetAppliedCursorLockState(), 0);
    EXPECT_TRUE(screen.appliedLocks.empty());

    // The last blocker goes, the effective state moves from 0 to 1, and the stored wish is handed
    // over once.
    screen.SetCursorLockBlocked(true, kCursorLockBlockedByFocusLoss);
    EXPECT_EQ(screen.appliedLocks, std::vector<int32_t>({ 1 }));
    // The effective state equals the applied one, so no second entry appears.
    screen.SetCursorLockState(1);
    EXPECT_EQ(screen.appliedLocks, std::vector<int32_t>({ 1 }));

    // Either blocker alone holds the lock back.
    screen.SetCursorLockBlocked(false, kCursorLockBlockedByQuit | kCursorLockBlockedByFocusLoss);
    // Setting both bits gave 1 | 4 = 5 and recorded a 0. Clearing 4 leaves 1, so the effective
    // state stays 0 and nothing is added.
    screen.SetCursorLockBlocked(true, kCursorLockBlockedByFocusLoss);
    EXPECT_EQ(screen.appliedLocks, std::vector<int32_t>({ 1, 0 }));

    screen.lockOverridden = true;
    // No blocker is left, so the effective state would be 1, but the override returns before it is
    // compared or applied.
    screen.SetCursorLockBlocked(true, kCursorLockBlockedByQuit);
    EXPECT_EQ(screen.appliedLocks, std::vector<int32_t>({ 1, 0 }));
}

TEST(ScreenManager, MouseInWindowFollowsThePositionAndKeepsTheUserCursorSetting)
{
    // The cases sit on the edges: 0 is inside, 639.5 is still inside a width of 640, and 640
    // itself is outside.
    const struct
    {
        float x, y;
        bool inside;
    } cases[] = {
        { 0, 0, true }, { 639.5f, 479.5f, true }, { -1, 10, false }, { 640, 10, false }, { 10, 480, false }, { 10, -0.5f, false },
    };
    RecordingScreenManager screen;
    Object* previous = GetManagerFromContext(kInputManagerSlot);
    InputManager* input = static_cast<InputManager*>(Object::Produce(&InputManager::s_TypeRecord, &InputManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(input, nullptr);
    SetManagerInContext(kInputManagerSlot, input);
    for (const auto& c : cases)
    {
        input->SetMousePosition(Vector2f(c.x, c.y));
        screen.UpdateMouseInWindow();
        EXPECT_EQ(screen.GetMouseInWindow(), c.inside) << c.x << "," << c.y;
    }
    Object::DestroySingleObject(input);
    SetManagerInContext(kInputManagerSlot, previous);

    // Without an input manager the flag stays.
    screen.SetMouseInWindow(true);
    screen.UpdateMouseInWindow();
    EXPECT_TRUE(screen.GetMouseInWindow());

    screen.SetCursorLockState(1);
    // Drops the entries left by the earlier SetMouseInWindow calls, so that just the next one is
    // compared.
    screen.shownCursor.clear();
    screen.SetMouseInWindow(true);
    EXPECT_EQ(screen.shownCursor, std::vector<bool>({ false }));
    // The override wrote false into the field a moment ago; true here proves that the saved
    // setting was put back.
    EXPECT_TRUE(screen.GetCursorVisible());
}

TEST(ScreenManager, DefaultOrientationSettingRequestsItsOrientation)
{
    const int32_t expected[] = { 1, 2, 4, 3 };
    for (int32_t setting = 0; setting < 4; ++setting)
    {
        // A new screen for each setting, so that no value from the round before can satisfy the
        // check.
        RecordingScreenManager screen;
        screen.RequestDefaultOrientation(setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), expected[setting]) << setting;
    }
    RecordingScreenManager screen;
    for (int32_t setting : { -1, 4, 5 })
        screen.RequestDefaultOrientation(setting);
    // 0 is the initial value and no entry of the table, so it shows that none of the three
    // settings made a request.
    EXPECT_EQ(screen.GetRequestedOrientation(), 0);
}

TEST(ScreenManager, BaseAnswersAndAutorotationMask)
{
    RecordingScreenManager screen;
    // The mask goes from 9 to 11 with bit 2 added, then to 10 when bit 1 is cleared.
    screen.SetAllowedAutorotation(1 | 8, true);
    screen.SetAllowedAutorotation(2, true);
    screen.SetAllowedAutorotation(1, false);
    EXPECT_EQ(screen.GetAllowedAutorotation(), 2 | 8);

    const Rectf safe = screen.GetSafeArea();
    EXPECT_EQ(safe.width, 640.0f);
    EXPECT_EQ(safe.height, 480.0f);
    EXPECT_EQ(screen.GetDisplayRect(0).width, 640.0f);
    EXPECT_EQ(screen.GetDisplayRect(1).width, 0.0f);
    EXPECT_EQ(screen.GetIdleTimerSetting(), -1);
    EXPECT_EQ(screen.GetCurrentRefreshRate(), 60);
    dynamic_array<ScreenResolution> resolutions;
    // An entry to start with, so that an empty result proves the array was cleared.
    resolutions.push_back({ 1, 2, 3 });
    screen.GetAvailableResolutions(resolutions);
    EXPECT_TRUE(resolutions.empty());
}

TEST(ScreenManager, AutorotationFollowsThePlayerSettingsFlags)
{
    RecordingScreenManager screen;
    Object* previous = GetManagerFromContext(kPlayerSettingsSlot);
    SetManagerInContext(kPlayerSettingsSlot, nullptr);
    // A mask other than 0 shows that missing player settings leave it alone, not reset it.
    screen.SetAllowedAutorotation(2 | 4, true);
    screen.ApplyAutorotationSettings();
    EXPECT_EQ(screen.GetAllowedAutorotation(), 2 | 4);

    PlayerSettings* settings = static_cast<PlayerSettings*>(Object::Produce(&PlayerSettings::s_TypeRecord, &PlayerSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    SetManagerInContext(kPlayerSettingsSlot, settings);
    // The flags follow the settings' order, with landscape right before left, while the mask has 4
    // for left and 8 for right. One screen serves all rows, so the third row also proves that old
    // bits are cleared.
    const struct
    {
        bool portrait, upsideDown, landscapeRight, landscapeLeft;
        int32_t mask;
    } cases[] = {
        { true, false, true, false, 1 | 8 },
        { false, true, false, true, 2 | 4 },
        { false, false, false, false, 0 },
        { true, true, true, true, 15 },
    };
    for (const auto& c : cases)
    {
        settings->allowedAutorotateToPortrait = c.portrait;
        settings->allowedAutorotateToPortraitUpsideDown = c.upsideDown;
        settings->allowedAutorotateToLandscapeRight = c.landscapeRight;
        settings->allowedAutorotateToLandscapeLeft = c.landscapeLeft;
        screen.ApplyAutorotationSettings();
        EXPECT_EQ(screen.GetAllowedAutorotation(), c.mask) << c.mask;
    }
    // The slot is restored first, so it never refers to a destroyed object.
    SetManagerInContext(kPlayerSettingsSlot, previous);
    Object::DestroySingleObject(settings);
}

TEST(ScreenManager, LowerResBlitTextureIsMadeOnceHiddenAndGoesWithTheManager)
{
    // Declared outside the block so that it can be looked up after the screen is gone.
    InstanceID id = 0;
    {
        RecordingScreenManager screen;
        LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(screen.GetLowerResBlitTexture(), texture);
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        EXPECT_TRUE(texture->IsDerivedFrom(&Texture::s_TypeRecord));
        EXPECT_FALSE(texture->IsDerivedFrom(&RenderTexture::s_TypeRecord));
        id = texture->GetInstanceID();
        EXPECT_NE(id, 0);
        EXPECT_EQ(Object::IDToPointer(id), texture);
    }
    // Leaving the block ran the destructor of ScreenManager, which destroyed the texture, so the
    // ID resolves to nothing.
    EXPECT_EQ(Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad), nullptr);
}

TEST(ScreenManager, GlobalInstanceIsThePlatformManager)
{
    // Going on would end with ReleaseScreenManager deleting an instance that this test did not
    // create.
    if (GetScreenManager() != nullptr)
        GTEST_SKIP() << "the engine runtime owns the screen manager";
    InitializeScreenManager();
    ASSERT_NE(GetScreenManager(), nullptr);
    // The base class would answer 0, so 60 must come from the platform's class.
    EXPECT_EQ(GetScreenManager()->GetCurrentResolution().refreshRate, 60);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManager(), nullptr);
}
