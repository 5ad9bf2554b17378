#include "Platform/iOS/Host/WindowedHost.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Host/HostArguments.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/UIKit/UITextInput.h"

namespace
{
struct WindowState
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;   // null when SDL has no renderer for the window
    SDL_Texture* frameTexture = nullptr;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    uint64_t refreshes = 0;
    uint64_t shownFrames = 0;
    double windowPixelsPerScreenPixel = 1.0;
    // SDL windows belong to the thread that opened them; frames presented on another thread (a
    // render thread) are handed to it through an event of this type.
    std::thread::id mainThread;
    uint32_t frameEvent = 0;               // 0 when SDL had no event type to spare
    std::atomic<bool> framePending{false}; // a frame waits for the main thread to draw it
    HostFrameImage pendingFrame;           // main thread: the copy it draws
};

WindowState s_Window;

void DestroyFrameTexture()
{
    if (s_Window.frameTexture != nullptr)
        SDL_DestroyTexture(s_Window.frameTexture);
    s_Window.frameTexture = nullptr;
    s_Window.textureWidth = 0;
    s_Window.textureHeight = 0;
}

// Each presented frame fills the window, through a texture of the frame's size. Main thread only.
void DrawFrame(const HostFrameImage& frame)
{
    if (s_Window.renderer == nullptr)
        return;
    if (frame.width != s_Window.textureWidth || frame.height != s_Window.textureHeight)
    {
        DestroyFrameTexture();
        s_Window.frameTexture = SDL_CreateTexture(s_Window.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        if (s_Window.frameTexture == nullptr)
        {
            NSLog("-windowed: no texture of %d x %d for the presented frame (%s)", frame.width, frame.height, SDL_GetError());
            return;
        }
        s_Window.textureWidth = frame.width;
        s_Window.textureHeight = frame.height;
    }
    SDL_UpdateTexture(s_Window.frameTexture, nullptr, frame.rgba.data(), frame.width * 4);
    SDL_RenderClear(s_Window.renderer);
    SDL_RenderCopy(s_Window.renderer, s_Window.frameTexture, nullptr, nullptr);
    SDL_RenderPresent(s_Window.renderer);
    ++s_Window.shownFrames;
}

// The presented-frame listener, on the presenting thread: the main thread draws the frame at
// once; any other thread wakes the main thread, which then draws the newest frame.
void ShowPresentedFrame(const HostFrameImage& frame)
{
    if (std::this_thread::get_id() == s_Window.mainThread)
        return DrawFrame(frame);
    if (s_Window.frameEvent == 0 || s_Window.framePending.exchange(true))
        return;
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = s_Window.frameEvent;
    if (SDL_PushEvent(&event) != 1)
        s_Window.framePending = false;
}

// Main thread: the frame another thread presented last. Cleared first, so that a frame presented
// meanwhile sends another event rather than being missed.
void DrawPendingFrame()
{
    if (!s_Window.framePending.exchange(false))
        return;
    CopyPresentedHostFrame(s_Window.pendingFrame);
    DrawFrame(s_Window.pendingFrame);
}

// The window that shows screen pixels at windowPixelsPerScreenPixel, in whole pixels.
HostScreenSize ScaleToWindow(HostScreenSize pixels, double windowPixelsPerScreenPixel)
{
    const int width = static_cast<int>(std::lround(pixels.pixelWidth * windowPixelsPerScreenPixel));
    const int height = static_cast<int>(std::lround(pixels.pixelHeight * windowPixelsPerScreenPixel));
    return HostScreenSize { std::max(width, 1), std::max(height, 1) };
}

double PixelsPerPoint()
{
    const double scale = GetHostConfiguration().screenScale;
    return scale > 0.0 ? scale : 1.0;
}

int DisplayRefreshRate(SDL_Window* window)
{
    SDL_DisplayMode mode = {};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 60;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 60;
}

// The next event, waited for until deadline; once it has passed, only one already queued, so that
// ticks that run late still have the events between them handled (a frame to draw, a close).
bool NextEventUntil(SDL_Event& event, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return SDL_PollEvent(&event) == 1;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())) == 1)
            return true;
    }
}

// SDL falls back to drivers that draw into memory when it reaches no display; a window there
// is seen by nobody and never closed, so the application would play on for ever.
bool ShowsWindowsOnADisplay(const char* videoDriver)
{
    if (videoDriver == nullptr)
        return false;
    for (const char* unseen : { "offscreen", "dummy", "evdev" })
    {
        if (SDL_strcasecmp(videoDriver, unseen) == 0)
            return false;
    }
    return true;
}

// Hands on events until deadline and those queued by then; false when one closes the window.
bool HandleEventsUntil(WindowedHostEvents& events, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        SDL_Event event;
        if (HasApplicationEnded() || !NextEventUntil(event, deadline))
            return true;
        if (s_Window.frameEvent != 0 && event.type == s_Window.frameEvent)
        {
            DrawPendingFrame();
            continue;
        }
        if (!events.Handle(event))
            return false;
    }
}
}

bool WantsWindowedHost(int argc, const char* argv[])
{
    return HasHostFlag(argc, argv, kHostFlagWindowed) && !HasHostFlag(argc, argv, kHostFlagHeadless);
}

double FitHostWindowScale(HostScreenSize screenPixels, double screenScale, int usableWidth, int usableHeight)
{
    const double largest = screenScale > 0.0 ? screenScale : 1.0;
    if (usableWidth <= 0 || usableHeight <= 0 || screenPixels.pixelWidth <= 0 || screenPixels.pixelHeight <= 0)
        return largest;
    const double pointsWide = screenPixels.pixelWidth / largest;
    const double pointsHigh = screenPixels.pixelHeight / largest;
    const double fitsHeight = 0.9 * usableHeight / pointsHigh;
    const double fitsWidth = 0.9 * usableWidth / pointsWide;
    return std::min({ largest, fitsHeight, fitsWidth });
}

double ParseHostWindowScale(int argc, const char* argv[])
{
    const char* text = FindHostFlagValue(argc, argv, kHostFlagWindowScale);
    if (text == nullptr)
        return 0.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(scale > 0.0 && scale <= 16.0))
    {
        NSLog("-window-scale: \"%s\" is not a scale above 0 and up to 16; the window fits the desktop", text);
        return 0.0;
    }
    return scale;
}

bool OpenHostWindow(double windowScale)
{
    if (s_Window.window != nullptr)
        return true;
    // On X11, SDL would otherwise load GLX, and the GL dispatch then refuses to make the engine's
    // EGL contexts current on this thread.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The window's surface is the system's own framebuffer: one kept in a GL texture would draw
    // through a GL context of SDL's, which never shows beside the engine's EGL context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        NSLog("-windowed: no window: %s; playing headless", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!ShowsWindowsOnADisplay(driver))
    {
        NSLog("-windowed: no window: SDL reaches no display (its video driver is \"%s\"); playing headless", driver != nullptr ? driver : "");
        SDL_Quit();
        return false;
    }
    const HostScreenSize screen = GetHostScreenSize();
    if (windowScale <= 0.0)
    {
        SDL_Rect usable = {};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
            usable = {};
        windowScale = FitHostWindowScale(screen, PixelsPerPoint(), usable.w, usable.h);
    }
    s_Window.windowPixelsPerScreenPixel = windowScale / PixelsPerPoint();
    const HostScreenSize window = ScaleToWindow(screen, s_Window.windowPixelsPerScreenPixel);
    s_Window.window = SDL_CreateWindow("Vorel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window.pixelWidth,
        window.pixelHeight, SDL_WINDOW_SHOWN);
    if (s_Window.window == nullptr)
    {
        NSLog("-windowed: no window: %s; playing headless", SDL_GetError());
        SDL_Quit();
        return false;
    }
    s_Window.refreshes = 0;
    s_Window.shownFrames = 0;
    s_Window.mainThread = std::this_thread::get_id();
    const uint32_t frameEvent = SDL_RegisterEvents(1);
    s_Window.frameEvent = frameEvent != static_cast<uint32_t>(-1) ? frameEvent : 0;
    if (s_Window.frameEvent == 0)
        NSLog("-windowed: frames presented off the main thread cannot be shown (no SDL event type left)");
    // The software renderer: a GL-backed one would make a GL context of its own current on this
    // thread whenever it draws, in place of the engine's.
    s_Window.renderer = SDL_CreateRenderer(s_Window.window, -1, SDL_RENDERER_SOFTWARE);
    // Frames larger than the window are scaled down smoothly.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (s_Window.renderer == nullptr)
        NSLog("-windowed: presented frames cannot be shown (%s)", SDL_GetError());
    SetPresentedFrameListener(ShowPresentedFrame);
    return true;
}

void PlayHostWindow()
{
    if (s_Window.window == nullptr)
        return;
    WindowedHostEvents events(s_Window.window, GetHostScreenSize(), s_Window.windowPixelsPerScreenPixel);
    const int refreshRate = DisplayRefreshRate(s_Window.window);
    // The display links pace themselves by the display's rate.
    GetHostConfiguration().refreshRate = refreshRate;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / refreshRate));
    auto due = std::chrono::steady_clock::now() + period;
    while (!HasApplicationEnded())
    {
        if (!HandleEventsUntil(events, due))
            return;
        // Refreshes that passed while a frame still ran are skipped, as a display link skips
        // them: ticks never overlap or queue up.
        const auto now = std::chrono::steady_clock::now();
        const int refreshes = 1 + static_cast<int>((now - due) / period);
        due += refreshes * period;
        s_Window.refreshes += refreshes;
        RefreshMainScreen();
    }
}

void CloseHostWindow()
{
    if (s_Window.window == nullptr)
        return;
    SetPresentedFrameListener(nullptr);
    s_Window.framePending = false;
    s_Window.pendingFrame = HostFrameImage();
    DestroyFrameTexture();
    if (s_Window.renderer != nullptr)
        SDL_DestroyRenderer(s_Window.renderer);
    s_Window.renderer = nullptr;
    SDL_DestroyWindow(s_Window.window);
    s_Window.window = nullptr;
    SDL_Quit();
}

SDL_Window* GetHostWindow()
{
    return s_Window.window;
}

uint64_t HostWindowShownFrameCount()
{
    return s_Window.shownFrames;
}

uint64_t HostWindowRefreshCount()
{
    return s_Window.refreshes;
}

bool WindowedHostEvents::Handle(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            return false;
        HandleWindowEvent(event.window.event);
        return true;
    case SDL_KEYDOWN:
        // While a text input has the keyboard, keys type into it (held keys repeat).
        if (CurrentFirstResponder() != nullptr)
            HandleTypingKey(event.key.keysym.sym);
        else if (event.key.repeat == 0)
            HandleKey(event.key.keysym.sym);
        return true;
    case SDL_TEXTINPUT:
        if (CurrentFirstResponder() != nullptr)
            HostTypeText(event.text.text);
        return true;
    case SDL_MOUSEBUTTONDOWN:
        // Touches come as fingers; the mouse events SDL makes from them are left out.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && m_Active && m_Mouse.identity == 0)
            BeginTouch(m_Mouse, ScreenX(event.button.x), ScreenY(event.button.y), event.button.clicks, event.button.timestamp);
        return true;
    case SDL_MOUSEMOTION:
        if (m_Mouse.identity != 0 && event.motion.which != SDL_TOUCH_MOUSEID)
            SendTouch(m_Mouse, ScreenX(event.motion.x), ScreenY(event.motion.y), UITouchPhaseMoved, event.motion.timestamp);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && m_Mouse.identity != 0)
        {
            SendTouch(m_Mouse, ScreenX(event.button.x), ScreenY(event.button.y), UITouchPhaseEnded, event.button.timestamp);
            m_Mouse = {};
        }
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        // Finger positions come as fractions of the window.
        const HostScreenSize size = TurnedScreenSize();
        const float x = event.tfinger.x * size.pixelWidth;
        const float y = event.tfinger.y * size.pixelHeight;
        const auto key = std::make_pair(static_cast<int64_t>(event.tfinger.touchId), static_cast<int64_t>(event.tfinger.fingerId));
        auto held = m_Fingers.find(key);
        if (event.type == SDL_FINGERDOWN)
        {
            if (m_Active && held == m_Fingers.end())
                BeginTouch(m_Fingers[key], x, y, 1, event.tfinger.timestamp);
        }
        else if (held != m_Fingers.end())
        {
            const bool up = event.type == SDL_FINGERUP;
            SendTouch(held->second, x, y, up ? UITouchPhaseEnded : UITouchPhaseMoved, event.tfinger.timestamp);
            if (up)
                m_Fingers.erase(held);
        }
        return true;
    }
    default:
        return true;
    }
}

void WindowedHostEvents::HandleWindowEvent(uint8_t windowEvent)
{
    switch (windowEvent)
    {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Resign();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Activate();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Resign();
        if (!m_Background)
        {
            m_Background = true;
            SendEnterBackground();
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (m_Background)
        {
            m_Background = false;
            SendEnterForeground();
            Activate();
        }
        break;
    default:
        break;
    }
}

void WindowedHostEvents::HandleKey(int32_t key)
{
    if (key == SDLK_r)
        Rotate();
    else if (key == SDLK_p)
        m_Active ? Resign() : Activate();
}

void WindowedHostEvents::HandleTypingKey(int32_t key)
{
    if (key == SDLK_BACKSPACE)
        HostDeleteBackward();
    else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
        HostPressReturnKey();
}

void WindowedHostEvents::Activate()
{
    if (m_Active || m_Background)
        return;
    m_Active = true;
    SendBecomeActive();
}

void WindowedHostEvents::Resign()
{
    if (!m_Active)
        return;
    CancelTouches();
    m_Active = false;
    SendResignActive();
}

// Portrait, landscape left, upside down, landscape right, and round again.
void WindowedHostEvents::Rotate()
{
    static const int kNext[5] = { 1, 3, 4, 2, 1 };
    m_Orientation = kNext[m_Orientation];
    if (m_Window != nullptr)
    {
        const HostScreenSize size = WindowSize();
        SDL_SetWindowSize(m_Window, size.pixelWidth, size.pixelHeight);
    }
    SendDeviceOrientation(m_Orientation);
}

void WindowedHostEvents::BeginTouch(HeldTouch& held, float x, float y, int32_t tapCount, uint32_t milliseconds)
{
    held.identity = ++m_LastTouchIdentity;
    held.tapCount = tapCount > 0 ? tapCount : 1;
    SendTouch(held, x, y, UITouchPhaseBegan, milliseconds);
}

void WindowedHostEvents::SendTouch(HeldTouch& held, float x, float y, UITouchPhase phase, uint32_t milliseconds)
{
    held.x = x;
    held.y = y;
    held.milliseconds = milliseconds;
    const UITouch touch = { held.identity, x, y, phase, held.tapCount, milliseconds / 1000.0 };
    SendTouches(&touch, 1);
}

// Touches held when the application stops receiving them end as cancelled, at their last place.
void WindowedHostEvents::CancelTouches()
{
    if (m_Mouse.identity != 0)
        SendTouch(m_Mouse, m_Mouse.x, m_Mouse.y, UITouchPhaseCancelled, m_Mouse.milliseconds);
    m_Mouse = {};
    for (auto& finger : m_Fingers)
        SendTouch(finger.second, finger.second.x, finger.second.y, UITouchPhaseCancelled, finger.second.milliseconds);
    m_Fingers.clear();
}

HostScreenSize WindowedHostEvents::TurnedScreenSize() const
{
    const bool landscape = m_Orientation == 3 || m_Orientation == 4;
    return landscape ? HostScreenSize { m_Screen.pixelHeight, m_Screen.pixelWidth } : m_Screen;
}

HostScreenSize WindowedHostEvents::WindowSize() const
{
    return ScaleToWindow(TurnedScreenSize(), m_WindowPixelsPerScreenPixel);
}

// Each window edge spans the screen's edge, so a window position maps by the ratio of the two.
float WindowedHostEvents::ScreenX(int32_t windowX) const
{
    return static_cast<float>(static_cast<double>(windowX) * TurnedScreenSize().pixelWidth / WindowSize().pixelWidth);
}

float WindowedHostEvents::ScreenY(int32_t windowY) const
{
    return static_cast<float>(static_cast<double>(windowY) * TurnedScreenSize().pixelHeight / WindowSize().pixelHeight);
}
