/*
 * Holds the platform-independent state of the screen and hands changes on through virtual calls. A
 * resolution request waits in four fields until ApplyPendingResolution fills its gaps with current
 * values, passes it to SetResolutionImmediate and clears it. Cursor lock state and blockers meet
 * in ApplyCursorLockState, which calls the platform only when the effective state changes.
 * Orientation settings are translated through small tables, and the blit texture is made on demand
 * and remembered by instance ID. GetScreenManager returns the instance between
 * InitializeScreenManager and ReleaseScreenManager.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "PlatformDependent/iPhonePlayer/Display/ScreenManagerIPhone.h"
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"

namespace
{
ScreenManager* g_ScreenManager = nullptr;

// Hidden, never saved and never unloaded.
const uint32_t kLowerResBlitTextureHideFlags = 61;
const int32_t kAwakeFromLoadDefault = 4;

// Only -1 means "not requested", so 0 is taken as a real value: (1280, 640) gives 1280 and (-1,
// 480) gives 480.
int32_t RequestedOr(int32_t requested, int32_t current)
{
    return requested != -1 ? requested : current;
}
}

ScreenManager::~ScreenManager()
{
    if (m_LowerResBlitTextureID == 0)
        return;
    Object* texture = Object::IDToPointerThreadSafe(m_LowerResBlitTextureID, kIDToPointerNoLoad);
    Object::DestroySingleObject(texture);
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    // All four fields are overwritten, so a -1 here also drops a value that an earlier, still
    // pending request had set.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreenMode = fullscreenMode;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    // Runs on every call, even with nothing pending. A request made inside the hook is still
    // picked up below, because the fields are read afterwards.
    WillApplyResolution();
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreenMode == -1 && m_RequestedRefreshRate == -1)
        return false;
    // Gaps are filled when the request is applied, not when it is made, so they follow the screen
    // as it is now.
    SetResolutionImmediate(RequestedOr(m_RequestedWidth, GetWidth()), RequestedOr(m_RequestedHeight, GetHeight()),
        RequestedOr(m_RequestedFullscreenMode, GetFullscreenMode()), RequestedOr(m_RequestedRefreshRate, GetCurrentResolution().refreshRate));
    // Without this reset the same request would be applied again on the next call.
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;
    m_RequestedFullscreenMode = -1;
    m_RequestedRefreshRate = -1;
    // Means that a request was handed on; the result of SetResolutionImmediate is not reported.
    return true;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

void ScreenManager::GetAvailableResolutions(dynamic_array<ScreenResolution>& resolutions) const
{
    resolutions.clear();
}

ScreenResolution ScreenManager::GetCurrentResolution() const
{
    // The base class reports 0 as the refresh rate, and so does GetCurrentRefreshRate unless one
    // of the two is overridden.
    return ScreenResolution { GetWidth(), GetHeight(), 0 };
}

void ScreenManager::SetMouseInWindow(bool inside)
{
    m_MouseInWindow = inside;
    // An override of SetCursorVisible may write m_CursorVisible, so the user's setting is saved
    // first and put back after the call.
    const bool userVisible = m_CursorVisible;
    SetCursorVisible(CanShowCursor() && m_CursorLockState != 1);
    m_CursorVisible = userVisible;
}

Rectf ScreenManager::GetSafeArea() const
{
    return Rectf(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

void ScreenManager::ReRequestResolution()
{
    RequestResolution(RequestedOr(m_RequestedWidth, GetWidth()), RequestedOr(m_RequestedHeight, GetHeight()),
        RequestedOr(m_RequestedFullscreenMode, GetFullscreenMode()), RequestedOr(m_RequestedRefreshRate, GetCurrentResolution().refreshRate));
}

void ScreenManager::SetAllowedAutorotation(int32_t mask, bool enabled)
{
    if (enabled)
        m_AllowedAutorotation |= mask;
    else
        m_AllowedAutorotation &= ~mask;
}

void ScreenManager::SetCursorLockState(int32_t state)
{
    m_CursorLockState = state;
    ApplyCursorLockState();
}

void ScreenManager::SetCursorLockBlocked(bool unblock, int32_t bits)
{
    if (unblock)
        m_CursorLockBlockers &= ~bits;
    else
        m_CursorLockBlockers |= bits;
    ApplyCursorLockState();
}

void ScreenManager::ApplyCursorLockState()
{
    // Returns before m_AppliedCursorLockState changes, so the field still tells what the platform
    // last received and a later call, once the override has ended, sees the difference.
    if (IsCursorLockOverridden())
        return;
    // Any blocker bit forces 0: state 1 with blockers 4 gives 0, and with blockers 0 gives 1.
    const int32_t effective = m_CursorLockBlockers != 0 ? 0 : m_CursorLockState;
    if (effective == m_AppliedCursorLockState)
        return;
    m_AppliedCursorLockState = effective;
    ApplyCursorLock(effective);
}

void ScreenManager::UpdateMouseInWindow()
{
    const InputManager* input = GetInputManager();
    if (input == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    const bool inside = mouse.x >= 0.0f && mouse.y >= 0.0f && mouse.x < static_cast<float>(GetWidth()) && mouse.y < static_cast<float>(GetHeight());
    SetMouseInWindow(inside);
}

Rectf ScreenManager::GetDisplayRect(int32_t displayIndex) const
{
    if (displayIndex != 0)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    return Rectf(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
}

void ScreenManager::RequestDefaultOrientation(int32_t setting)
{
    static const int32_t kOrientationOfSetting[] = { 1, 2, 4, 3 };
    if (setting < 0 || setting > 3)
        return;
    // Setting 2 requests orientation 4 and setting 3 requests 3, as the two numberings order the
    // landscapes differently. The range check above must match the table's length.
    RequestOrientation(kOrientationOfSetting[setting]);
}

void ScreenManager::ApplyAutorotationSettings()
{
    // By the player settings' orientation index: portrait, portrait upside down, landscape right,
    // landscape left.
    static const int32_t kMaskOfOrientation[] = { 1, 2, 8, 4 };
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return;
    // Each of the four bits is set or cleared, so no earlier choice survives: flags true, false,
    // true, false give 1 | 8 = 9.
    for (int32_t orientation = 0; orientation < 4; ++orientation)
        SetAllowedAutorotation(kMaskOfOrientation[orientation], settings->GetAllowedAutorotateTo(orientation));
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTextureID != 0)
    {
        // The object may have been destroyed since; its ID then resolves to null and a new texture
        // is made below.
        Object* existing = Object::IDToPointerThreadSafe(m_LowerResBlitTextureID, kIDToPointerNoLoad);
        if (existing != nullptr)
            return static_cast<LowerResBlitTexture*>(existing);
    }
    Object* object = Object::Produce(&LowerResBlitTexture::s_TypeRecord, &LowerResBlitTexture::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->AwakeFromLoad(kAwakeFromLoadDefault);
    object->SetHideFlags(kLowerResBlitTextureHideFlags);
    // Stored only after creation succeeded, so a failed Produce is tried again on the next call.
    m_LowerResBlitTextureID = object->GetInstanceID();
    return static_cast<LowerResBlitTexture*>(object);
}

void InitializeScreenManager()
{
    // A second call keeps the existing instance.
    if (g_ScreenManager == nullptr)
        g_ScreenManager = new ScreenManagerIPhone();
}

void ReleaseScreenManager()
{
    // Deleting null does nothing, so this may be called without an instance. Clearing the pointer
    // lets InitializeScreenManager create a new one.
    delete g_ScreenManager;
    g_ScreenManager = nullptr;
}

ScreenManager* GetScreenManager()
{
    return g_ScreenManager;
}
