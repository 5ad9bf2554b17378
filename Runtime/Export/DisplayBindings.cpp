/*
 * Connects the managed Display, Screen and Cursor classes to native code. Display calls go
 * straight to the platform layer's display functions, while Screen and Cursor calls go to the
 * screen manager. The manager is looked up anew on each call and may be absent: getters then
 * return zero and setters do nothing. RegisterDisplayBindings publishes the functions under their
 * managed names.
 */
#include "Runtime/Export/DisplayBindings.h"

#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace
{
// Both sizes come back through the pointers; what an unknown display yields is decided by the
// platform function.
void Display_GetSystemExtImpl(void* display, int32_t* width, int32_t* height)
{
    VorelDisplayManager_DisplaySystemResolution(display, width, height);
}

void Display_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height)
{
    VorelDisplayManager_DisplayRenderingResolution(display, width, height);
}

int32_t Display_RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    return VorelDisplayManager_RelativeMouseAt(x, y, relativeX, relativeY);
}

// Before the screen manager exists there is no screen to measure.
int32_t Screen_get_width()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t Screen_get_height()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_get_dpi()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

// Without a screen manager the request is dropped, not kept for later, so it has to be repeated
// once the manager exists.
void Cursor_set_visible(bool visible)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetCursorVisible(visible);
}

// Zero is also the answer without a manager, so callers cannot tell that case from a real mode 0.
int32_t Cursor_get_lockState()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetCursorLockState() : 0;
}

void Cursor_set_lockState(int32_t mode)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetCursorLockState(mode);
}
}

void RegisterDisplayBindings()
{
    // The cast to const void* drops the signature, so the compiler cannot check it against the
    // managed declaration. Parameter types, their order and the name string must be changed on
    // both sides together.
    RegisterInternalCall("VorelEngine.Display::GetSystemExtImpl", reinterpret_cast<const void*>(&Display_GetSystemExtImpl));
    RegisterInternalCall("VorelEngine.Display::RelativeMouseAtImpl", reinterpret_cast<const void*>(&Display_RelativeMouseAtImpl));
    RegisterInternalCall("VorelEngine.Screen::get_width", reinterpret_cast<const void*>(&Screen_get_width));
    RegisterInternalCall("VorelEngine.Screen::get_height", reinterpret_cast<const void*>(&Screen_get_height));
    RegisterInternalCall("VorelEngine.Screen::get_dpi", reinterpret_cast<const void*>(&Screen_get_dpi));
    RegisterInternalCall("VorelEngine.Display::GetRenderingExtImpl", reinterpret_cast<const void*>(&Display_GetRenderingExtImpl));
    RegisterInternalCall("VorelEngine.Cursor::set_visible", reinterpret_cast<const void*>(&Cursor_set_visible));
    RegisterInternalCall("VorelEngine.Cursor::get_lockState", reinterpret_cast<const void*>(&Cursor_get_lockState));
    RegisterInternalCall("VorelEngine.Cursor::set_lockState", reinterpret_cast<const void*>(&Cursor_set_lockState));
}
