#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Rect.h"

class LowerResBlitTexture;

// One display mode.
struct ScreenResolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};

// Bits of ScreenManager::SetCursorLockBlocked.
enum CursorLockBlocker : int32_t
{
    kCursorLockBlockedByQuit = 1,
    kCursorLockBlockedByFocusLoss = 4,
};

// The engine's view of the screen: size, requested and current resolution, orientation and the
// orientations allowed for auto-rotation, safe area, dots per inch, cursor visibility and lock,
// and whether the mouse is inside the window. The platform supplies the one concrete subclass;
// one instance lives from engine initialisation to shutdown. Main thread only.
class ScreenManager
{
public:
    ScreenManager() = default;
    virtual ~ScreenManager();

    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores the request; -1 keeps the current value. Applied once per frame.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    // Applies a pending request; false when there was none.
    virtual bool ApplyPendingResolution();
    virtual void WillApplyResolution() {}
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    // Called twice by the frame's present step.
    virtual void PresentHook() {}
    virtual void GetAvailableResolutions(dynamic_array<ScreenResolution>& resolutions) const;
    virtual int32_t GetCurrentRefreshRate() const { return GetCurrentResolution().refreshRate; }
    virtual ScreenResolution GetCurrentResolution() const;
    virtual bool CanShowCursor() const { return true; }
    virtual void SetCursorVisible(bool visible) { (void)visible; }
    // While true, lock changes are not handed to the platform.
    virtual bool IsCursorLockOverridden() const { return false; }
    // -1 when the platform has no idle timer.
    virtual int32_t GetIdleTimerSetting() const { return -1; }
    virtual void SetIdleTimerSetting(int32_t setting) { (void)setting; }
    virtual bool GetMouseInWindow() const { return m_MouseInWindow; }
    // Stores the flag and shows or hides the cursor for it, keeping the user's visibility setting.
    virtual void SetMouseInWindow(bool inside);
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual Rectf GetSafeArea() const;
    // Requests again each requested value, or the current one where none is requested.
    virtual void ReRequestResolution();
    virtual float GetDPI() const { return 0.0f; }
    virtual int32_t GetFullscreenMode() const { return m_FullscreenMode; }
    // 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 auto-rotation.
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    // mask: 1 portrait, 2 portrait upside down, 4 landscape left, 8 landscape right.
    virtual void SetAllowedAutorotation(int32_t mask, bool enabled);
    virtual void ApplyCursorLock(int32_t state) { (void)state; }

    // What scripts ask for; 1 means locked. Re-applies the lock.
    void SetCursorLockState(int32_t state);
    int32_t GetCursorLockState() const { return m_CursorLockState; }
    int32_t GetAppliedCursorLockState() const { return m_AppliedCursorLockState; }
    // unblock true clears the bits, false sets them; then re-applies the lock. While any bit is
    // set the applied state is 0.
    void SetCursorLockBlocked(bool unblock, int32_t bits);
    bool GetCursorVisible() const { return m_CursorVisible; }

    // Once per frame: inside when the input manager's mouse position has 0 <= x < width and
    // 0 <= y < height. Nothing happens without an input manager.
    void UpdateMouseInWindow();
    // The main display (index 0) is (0, 0, width, height); other displays are not tracked.
    Rectf GetDisplayRect(int32_t displayIndex) const;
    // The player setting defaultScreenOrientation: 0 portrait, 1 portrait upside down,
    // 2 landscape right, 3 landscape left; any other value requests nothing.
    void RequestDefaultOrientation(int32_t setting);
    // Allows or forbids each orientation under auto-rotation as the player settings say;
    // nothing changes without player settings.
    void ApplyAutorotationSettings();
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    int32_t GetAllowedAutorotation() const { return m_AllowedAutorotation; }

    // Created on first call and kept while the screen manager lives.
    LowerResBlitTexture* GetLowerResBlitTexture();

protected:
    int32_t m_RequestedWidth = -1;  // pending request; -1 keeps the current value
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullscreenMode = -1;
    int32_t m_RequestedRefreshRate = -1;
    bool m_CursorVisible = true;  // the user's setting; SetCursorVisible implementations keep it

private:
    void ApplyCursorLockState();

    int32_t m_CursorLockState = 0;
    int32_t m_AppliedCursorLockState = 0;  // last state handed to the platform
    int32_t m_CursorLockBlockers = 0;      // CursorLockBlocker bits
    bool m_MouseInWindow = false;
    int32_t m_FullscreenMode = -1;
    int32_t m_AllowedAutorotation = 0;
    int32_t m_ScreenOrientation = 1;
    int32_t m_RequestedOrientation = 0;
    int32_t m_LowerResBlitTextureID = 0;  // 0 until first asked for
};

// Creates the platform's screen manager; engine initialisation calls it.
void InitializeScreenManager();
// Deletes it; engine shutdown calls it.
void ReleaseScreenManager();
// Null before initialisation and after shutdown.
ScreenManager* GetScreenManager();
