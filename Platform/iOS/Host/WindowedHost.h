#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "Platform/iOS/Host/ApplicationHost.h"

union SDL_Event;
struct SDL_Window;

// The windowed host: the application plays in an SDL2 window that fits the desktop. The engine
// renders at the host screen's full pixel size; each presented frame is scaled to the window and
// window positions are scaled back to screen pixels, so a touch lands where it shows.
// The left mouse button and touch-screen fingers become touches, window focus resigns and
// activates the application, minimising and restoring send it to the background and back,
// closing the window terminates it; the R key rotates the device and P resigns or activates,
// except while a text input has the keyboard: then keys type into it (backspace deletes, return
// presses its return key).
// The display link ticks at the display's refresh rate, or on every n-th refresh for a lower
// preferred rate. Every frame a layer presents is drawn into the window, always on the main
// thread: one presented on a render thread is drawn when the main thread next handles events
// (the newest of those presented meanwhile). Main thread only.

// "-windowed" is on the command line and "-headless" is not.
bool WantsWindowedHost(int argc, const char* argv[]);
// Window pixels per screen point for a screen of the given pixels at screenScale pixels per
// point: the largest scale that keeps the window within 90 % of the display's usable height and
// width, and never above the screen's own scale (the window shows at most the screen's pixels).
// Without usable bounds (0), the screen's scale.
double FitHostWindowScale(HostScreenSize screenPixels, double screenScale, int usableWidth, int usableHeight);
// "-window-scale S", window pixels per screen point; 0 when absent. A value that is not a number
// above 0 and up to 16 is logged and gives 0.
double ParseHostWindowScale(int argc, const char* argv[]);
// Opens the window at windowScale window pixels per screen point, or fitted to the desktop's
// usable bounds when 0; false, logged as "-windowed: no window: ...", when SDL cannot open one
// or reaches no display (it would draw a window into memory that nobody sees or closes).
bool OpenHostWindow(double windowScale = 0.0);
// Plays refreshes until the window is closed or the application ends.
void PlayHostWindow();
void CloseHostWindow();
// The open window, or null.
SDL_Window* GetHostWindow();
// The refreshes played since the window opened.
uint64_t HostWindowRefreshCount();
// The frames the window has drawn since it opened; each fills the window.
uint64_t HostWindowShownFrameCount();

// Turns the window's SDL events into the host's events.
class WindowedHostEvents
{
public:
    // window may be null (tests); rotating then only reports the orientation. The window shows
    // the screen at windowPixelsPerScreenPixel.
    WindowedHostEvents(SDL_Window* window, HostScreenSize screen, double windowPixelsPerScreenPixel = 1.0)
        : m_Window(window), m_Screen(screen), m_WindowPixelsPerScreenPixel(windowPixelsPerScreenPixel)
    {
    }

    // False when the event closes the window.
    bool Handle(const SDL_Event& event);

    int Orientation() const { return m_Orientation; }

private:
    struct HeldTouch
    {
        uint64_t identity;  // 0 while nothing is held
        int32_t tapCount;
        float x;            // where it was last reported
        float y;
        uint32_t milliseconds;
    };

    void HandleWindowEvent(uint8_t windowEvent);
    void HandleKey(int32_t key);
    void HandleTypingKey(int32_t key);
    void Activate();
    void Resign();
    void Rotate();
    void BeginTouch(HeldTouch& held, float x, float y, int32_t tapCount, uint32_t milliseconds);
    void SendTouch(HeldTouch& held, float x, float y, UITouchPhase phase, uint32_t milliseconds);
    void CancelTouches();
    // The screen's current size in pixels, turned with the orientation.
    HostScreenSize TurnedScreenSize() const;
    // The window's size in its own pixels.
    HostScreenSize WindowSize() const;
    // A window position in screen pixels.
    float ScreenX(int32_t windowX) const;
    float ScreenY(int32_t windowY) const;

    SDL_Window* m_Window;
    HostScreenSize m_Screen;
    double m_WindowPixelsPerScreenPixel;
    bool m_Active = true;
    bool m_Background = false;
    int m_Orientation = 1;
    uint64_t m_LastTouchIdentity = 0;
    HeldTouch m_Mouse = {};  // the left button's touch
    std::map<std::pair<int64_t, int64_t>, HeldTouch> m_Fingers;  // by touch device and finger
};
