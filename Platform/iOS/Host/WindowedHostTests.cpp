#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Graphics/DisplayLink.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/Host/WindowedHost.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Platform/iOS/UIKit/UITextInput.h"

extern char** environ;

namespace
{
std::vector<std::string> s_Journal;

void Record(const std::string& entry)
{
    s_Journal.push_back(entry);
}

void RecordTouches(const UITouch* touches, int count, const UIEvent&)
{
    static const char* const kPhases[] = { "began", "moved", "stationary", "ended", "cancelled" };
    for (int index = 0; index < count; ++index)
    {
        const UITouch& touch = touches[index];
        char entry[128];
        std::snprintf(entry, sizeof(entry), "touch %llu %s %g,%g tap %d", static_cast<unsigned long long>(touch.identity),
            kPhases[touch.phase], touch.locationX, touch.locationY, touch.tapCount);
        Record(entry);
    }
}

const UIApplicationDelegate kRecordingDelegate = {
    nullptr,
    [] { Record("active"); },
    [] { Record("resign"); },
    nullptr,
    [] { Record("terminate"); },
    [] { Record("background"); },
    [] { Record("foreground"); },
    RecordTouches,
    [](int orientation) { Record("orientation " + std::to_string(orientation)); },
    nullptr,
    nullptr,
    nullptr,
};

SDL_Event Blank(uint32_t type)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = type;
    return event;
}

SDL_Event Window(uint8_t what)
{
    SDL_Event event = Blank(SDL_WINDOWEVENT);
    event.window.event = what;
    return event;
}

SDL_Event Button(uint32_t type, int x, int y, uint8_t clicks = 1, uint8_t button = SDL_BUTTON_LEFT, uint32_t mouse = 0)
{
    SDL_Event event = Blank(type);
    event.button.x = x;
    event.button.y = y;
    event.button.clicks = clicks;
    event.button.button = button;
    event.button.which = mouse;
    return event;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event event = Blank(SDL_MOUSEMOTION);
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event Finger(uint32_t type, int64_t finger, float x, float y)
{
    SDL_Event event = Blank(type);
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event Key(SDL_Keycode key, uint8_t repeat = 0)
{
    SDL_Event event = Blank(SDL_KEYDOWN);
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

TEST(WindowedHost, WindowedOnlyWhenAskedAndNotForcedHeadless)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool windowed;
    };
    const Case cases[] = {
        { { "player" }, false },
        { { "player", "-windowed" }, true },
        { { "player", "-frames", "60", "-windowed" }, true },
        { { "player", "-windowed", "-headless" }, false },
        { { "player", "-headless" }, false },
        { { "-windowed" }, false },
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> arguments = c.arguments;
        EXPECT_EQ(WantsWindowedHost(static_cast<int>(arguments.size()), arguments.data()), c.windowed) << arguments.size();
    }
}

TEST(WindowedHost, WindowEventsBecomeTheHostsTouchesAndLifeCycleEvents)
{
    struct Case
    {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        { "a press, a drag and a release are one touch with the click count as tap count",
            { Button(SDL_MOUSEBUTTONDOWN, 10, 20, 2), Motion(15, 25), Button(SDL_MOUSEBUTTONUP, 15, 26, 2) },
            { "touch 1 began 10,20 tap 2", "touch 1 moved 15,25 tap 2", "touch 1 ended 15,26 tap 2" } },
        { "each press is a new touch",
            { Button(SDL_MOUSEBUTTONDOWN, 1, 1), Button(SDL_MOUSEBUTTONUP, 1, 1), Button(SDL_MOUSEBUTTONDOWN, 2, 2), Button(SDL_MOUSEBUTTONUP, 2, 2) },
            { "touch 1 began 1,1 tap 1", "touch 1 ended 1,1 tap 1", "touch 2 began 2,2 tap 1", "touch 2 ended 2,2 tap 1" } },
        { "hovering, other buttons and the mouse events made from fingers are no touches",
            { Motion(5, 5), Button(SDL_MOUSEBUTTONDOWN, 5, 5, 1, SDL_BUTTON_RIGHT), Button(SDL_MOUSEBUTTONDOWN, 5, 5, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                Button(SDL_MOUSEBUTTONUP, 5, 5) },
            {} },
        { "fingers keep their own identities and are placed in screen pixels",
            { Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 9, 0.0f, 0.0f), Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f),
                Finger(SDL_FINGERUP, 9, 0.0f, 0.0f), Finger(SDL_FINGERUP, 7, 1.0f, 1.0f), Finger(SDL_FINGERMOTION, 7, 0.0f, 0.0f) },
            { "touch 1 began 375,333.5 tap 1", "touch 2 began 0,0 tap 1", "touch 1 moved 375,667 tap 1", "touch 2 ended 0,0 tap 1",
                "touch 1 ended 750,1334 tap 1" } },
        { "losing focus cancels held touches and resigns once; regaining it activates once",
            { Button(SDL_MOUSEBUTTONDOWN, 10, 20), Finger(SDL_FINGERDOWN, 3, 0.0f, 0.5f), Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                Button(SDL_MOUSEBUTTONUP, 10, 20), Button(SDL_MOUSEBUTTONDOWN, 1, 1), Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_FOCUS_GAINED) },
            { "touch 1 began 10,20 tap 1", "touch 2 began 0,667 tap 1", "touch 1 cancelled 10,20 tap 1", "touch 2 cancelled 0,667 tap 1", "resign",
                "active" } },
        { "minimising resigns and enters the background; restoring comes back to the foreground and activates",
            { Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_MINIMIZED),
                Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_RESTORED) },
            { "resign", "background", "foreground", "active" } },
        { "R turns the device a quarter at a time, P resigns and activates, held keys do not repeat",
            { Key(SDLK_r), Key(SDLK_r, 1), Finger(SDL_FINGERDOWN, 1, 1.0f, 1.0f), Key(SDLK_r), Key(SDLK_r), Key(SDLK_r), Key(SDLK_p), Key(SDLK_p),
                Key(SDLK_q) },
            { "orientation 3", "touch 1 began 1334,750 tap 1", "orientation 2", "orientation 4", "orientation 1", "touch 1 cancelled 1334,750 tap 1",
                "resign", "active" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SendLaunch(kRecordingDelegate);
        s_Journal.clear();
        WindowedHostEvents events(nullptr, HostScreenSize { 750, 1334 });
        for (const SDL_Event& event : c.events)
            EXPECT_TRUE(events.Handle(event));
        EXPECT_EQ(s_Journal, c.journal);
    }
}

SDL_Event Text(const char* utf8)
{
    SDL_Event event = Blank(SDL_TEXTINPUT);
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

TEST(WindowedHost, KeysTypeIntoTheTextInputThatHasTheKeyboard)
{
    SendLaunch(kRecordingDelegate);
    s_Journal.clear();
    WindowedHostEvents events(nullptr, HostScreenSize { 750, 1334 });
    UITextField field(CGRectMake(0, 0, 100, 30));
    bool returned = false;
    field.shouldReturn = [&returned] { return returned = true; };
    field.BecomeFirstResponder();
    for (const SDL_Event& event : { Text("r\xc3\xa9"), Key(SDLK_r), Key(SDLK_p), Text("ps"), Key(SDLK_BACKSPACE), Key(SDLK_BACKSPACE, 1), Key(SDLK_RETURN) })
        EXPECT_TRUE(events.Handle(event));
    EXPECT_EQ(field.Text(), u"r\u00e9");
    EXPECT_TRUE(returned);
    // Typing neither turned the device nor resigned.
    EXPECT_TRUE(s_Journal.empty());
    field.ResignFirstResponder();
    EXPECT_TRUE(events.Handle(Text("x")));
    EXPECT_EQ(field.Text(), u"r\u00e9");
    ResetHostKeyboard();
}

TEST(WindowedHost, WindowFitsNineTenthsOfTheUsableDesktopUpToTheScreensPixels)
{
    struct Case
    {
        int usableWidth;
        int usableHeight;
        double scale;  // window pixels per point of the 375 x 667-point screen
    };
    const Case cases[] = {
        { 1920, 1050, 0.9 * 1050 / 667 },  // a 1080-pixel-high desktop with a panel
        { 1366, 728, 0.9 * 728 / 667 },
        { 600, 2000, 0.9 * 600 / 375 },     // a turned monitor: the width decides
        { 2560, 1560, 2.0 },                // room for more: the screen's own pixels
        { 0, 0, 2.0 },                      // no usable bounds
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FitHostWindowScale(HostScreenSize { 750, 1334 }, 2.0, c.usableWidth, c.usableHeight), c.scale) << c.usableWidth << "x" << c.usableHeight;
}

TEST(WindowedHost, WindowScaleFlagTakesAPositiveNumberUpToSixteen)
{
    struct Case
    {
        std::vector<const char*> arguments;
        double scale;
        bool logged;
    };
    const Case cases[] = {
        { { "player", "-windowed" }, 0.0, false },
        { { "player", "-window-scale", "1.5" }, 1.5, false },
        { { "player", "-window-scale", "16" }, 16.0, false },
        { { "player", "-window-scale", "0" }, 0.0, true },
        { { "player", "-window-scale", "-1" }, 0.0, true },
        { { "player", "-window-scale", "17" }, 0.0, true },
        { { "player", "-window-scale", "2x" }, 0.0, true },
        { { "player", "-window-scale", "nan" }, 0.0, true },
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> arguments = c.arguments;
        DeviceLogCapture log;
        EXPECT_EQ(ParseHostWindowScale(static_cast<int>(arguments.size()), arguments.data()), c.scale) << arguments.back();
        EXPECT_EQ(log.Contains("the window fits the desktop"), c.logged) << arguments.back();
    }
}

// The window shows the 750 x 1334 screen at 0.6 (450 x 800 window pixels): a click on the
// window's centre touches the screen's centre, turned or not, and a drag moves by the scale.
TEST(WindowedHost, ClicksOnAScaledWindowTouchWhereTheScreenShowsThem)
{
    SendLaunch(kRecordingDelegate);
    s_Journal.clear();
    WindowedHostEvents events(nullptr, HostScreenSize { 750, 1334 }, 0.6);
    for (const SDL_Event& event : { Button(SDL_MOUSEBUTTONDOWN, 225, 400), Motion(450, 800), Button(SDL_MOUSEBUTTONUP, 0, 0), Key(SDLK_r),
             Button(SDL_MOUSEBUTTONDOWN, 400, 225), Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f) })
        EXPECT_TRUE(events.Handle(event));
    EXPECT_EQ(s_Journal, (std::vector<std::string> { "touch 1 began 375,667 tap 1", "touch 1 moved 750,1334 tap 1", "touch 1 ended 0,0 tap 1",
                             "orientation 3", "touch 2 began 667,375 tap 1", "touch 3 began 667,375 tap 1" }));
}

TEST(WindowedHost, ClosingTheWindowOrQuittingEndsThePlay)
{
    WindowedHostEvents events(nullptr, HostScreenSize { 750, 1334 });
    EXPECT_FALSE(events.Handle(Blank(SDL_QUIT)));
    EXPECT_FALSE(events.Handle(Window(SDL_WINDOWEVENT_CLOSE)));
    EXPECT_TRUE(events.Handle(Window(SDL_WINDOWEVENT_EXPOSED)));
}

// A virtual X display for the life of one test.
class VirtualDisplay
{
public:
    // Starts Xvfb on a free display number with a screen of the given size ("1600x1600x24");
    // Name() is empty when that failed. The server does not reset when its last client leaves,
    // so a test that closes the window and opens another never meets a server in mid-reset.
    explicit VirtualDisplay(const char* screen = "1600x1600x24")
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        const std::string displayFd = std::to_string(pipeEnds[1]);
        const char* arguments[] = { "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&m_Server, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (spawned != 0)
        {
            m_Server = 0;
            close(pipeEnds[0]);
            return;
        }
        // Xvfb writes its display number, then a newline, once it accepts connections; it stops
        // if the pipe closes before the newline is written, so the whole line is read.
        std::string number;
        char chunk[16];
        ssize_t got = 0;
        while (number.find('\n') == std::string::npos && (got = read(pipeEnds[0], chunk, sizeof(chunk))) > 0)
            number.append(chunk, static_cast<size_t>(got));
        close(pipeEnds[0]);
        if (number.find('\n') != std::string::npos)
            m_Name = ":" + number.substr(0, number.find('\n'));
    }

    ~VirtualDisplay()
    {
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            waitpid(m_Server, nullptr, 0);
        }
    }

    const std::string& Name() const { return m_Name; }

private:
    pid_t m_Server = 0;
    std::string m_Name;
};

bool XvfbInstalled()
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin";
    size_t start = 0;
    while (start <= folders.size())
    {
        const size_t end = std::min(folders.find(':', start), folders.size());
        if (access((folders.substr(start, end - start) + "/Xvfb").c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

struct SmokeRun
{
    std::chrono::steady_clock::time_point start;
    bool presentOnRenderThread = false;  // each tick presents from another thread, as a threaded renderer does
    std::chrono::milliseconds tickTime { 0 };  // how long each tick runs on after presenting
    bool everyRefresh = false;  // the link fires on every refresh rather than at 30 frames per second
    bool drawnOffTheMainThread = false;  // a frame presented elsewhere was drawn before the main thread took it
    int frames = 0;
    bool quitPushed = false;
    int windowWidth = 0;
    int windowHeight = 0;
    bool glContextCurrent = false;  // an OpenGL ES context could be made current with the window open
};

// What the shell does at launch with the window open: an OpenGL ES context made current on the
// main thread, as the engine's device needs.
bool MakeGLContextCurrentOnThisThread()
{
    std::shared_ptr<EAGLContext> context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
    const bool current = context != nullptr && EAGLContext::SetCurrentContext(context);
    EAGLContext::SetCurrentContext(nullptr);
    return current;
}

SmokeRun s_Smoke;

void SmokeTick()
{
    ++s_Smoke.frames;
    std::vector<uint8_t> pixels(4 * 2 * 4, static_cast<uint8_t>(s_Smoke.frames));
    if (s_Smoke.presentOnRenderThread)
    {
        const uint64_t shown = HostWindowShownFrameCount();
        std::thread renderThread([&pixels] { PresentHostFrame(4, 2, std::move(pixels)); });
        renderThread.join();
        s_Smoke.drawnOffTheMainThread |= HostWindowShownFrameCount() != shown;
    }
    else
    {
        PresentHostFrame(4, 2, std::move(pixels));
    }
    std::this_thread::sleep_for(s_Smoke.tickTime);
    if (!s_Smoke.quitPushed && std::chrono::steady_clock::now() - s_Smoke.start >= std::chrono::seconds(2))
    {
        s_Smoke.quitPushed = true;
        SDL_Event quit = Blank(SDL_QUIT);
        SDL_PushEvent(&quit);
    }
}

CADisplayLink* s_SmokeLink = nullptr;

const UIApplicationDelegate kSmokeDelegate = {
    [] {
        Record("launched");
        SDL_GetWindowSize(GetHostWindow(), &s_Smoke.windowWidth, &s_Smoke.windowHeight);
        s_Smoke.glContextCurrent = MakeGLContextCurrentOnThisThread();
    },
    [] {
        Record("active");
        PerformAfterDelay([] {
            s_Smoke.start = std::chrono::steady_clock::now();
            s_SmokeLink = new CADisplayLink(SmokeTick);
            if (s_Smoke.everyRefresh)
                s_SmokeLink->SetFrameInterval(1);
            else
                s_SmokeLink->SetPreferredFramesPerSecond(30);
            s_SmokeLink->AddToRunLoop();
        }, 0.0);
    },
    [] { Record("resign"); },
    nullptr,
    [] {
        Record("terminate");
        delete s_SmokeLink;
        s_SmokeLink = nullptr;
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
};

// Sets an environment variable for the life of one test.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* previous = std::getenv(name);
        m_Had = previous != nullptr;
        if (m_Had)
            m_Previous = previous;
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironment() { m_Had ? setenv(m_Name, m_Previous.c_str(), 1) : unsetenv(m_Name); }

private:
    const char* m_Name;
    bool m_Had = false;
    std::string m_Previous;
};

// A virtual X display that SDL opens its windows on, for the life of one test.
class VirtualDesktop
{
public:
    explicit VirtualDesktop(const char* screen = "1600x1600x24")
        : m_Display(screen)
        , m_X11Display("DISPLAY", Started() ? m_Display.Name().c_str() : nullptr)
        , m_WaylandDisplay("WAYLAND_DISPLAY", nullptr)
        , m_VideoDriver("SDL_VIDEODRIVER", "x11")
    {
    }

    bool Started() const { return !m_Display.Name().empty(); }

private:
    VirtualDisplay m_Display;
    ScopedEnvironment m_X11Display;
    ScopedEnvironment m_WaylandDisplay;
    ScopedEnvironment m_VideoDriver;
};

// Plays the smoke application in a window until its tick closes it; its exit status.
// A late run has each tick fire on every refresh and last longer than a refresh, as on a busy
// machine: the next tick is due as soon as one ends.
int PlaySmokeWindowed(bool presentOnRenderThread, bool late = false)
{
    s_Journal.clear();
    s_Smoke = {};
    s_Smoke.presentOnRenderThread = presentOnRenderThread;
    s_Smoke.everyRefresh = late;
    s_Smoke.tickTime = std::chrono::milliseconds(late ? 40 : 0);
    const char* arguments[] = { "vorel-player", "-windowed" };
    return UIApplicationMain(2, arguments, kSmokeDelegate);
}

TEST(WindowedHostSmoke, PlaysTwoSecondsAtThirtyFramesPerSecondInAWindowUntilClosed)
{
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDesktop desktop;
    ASSERT_TRUE(desktop.Started()) << "Xvfb did not start";

    EXPECT_EQ(PlaySmokeWindowed(false), 0);
    EXPECT_EQ(GetHostWindow(), nullptr);
    EXPECT_EQ(s_Journal, (std::vector<std::string> { "launched", "active", "terminate" }));
    const HostScreenSize screen = GetHostScreenSize();
    EXPECT_EQ(s_Smoke.windowWidth, screen.pixelWidth);
    EXPECT_EQ(s_Smoke.windowHeight, screen.pixelHeight);
    EXPECT_TRUE(s_Smoke.glContextCurrent);
    // At 30 frames per second the link fires at most on every second refresh.
    const uint64_t refreshes = HostWindowRefreshCount();
    EXPECT_GE(s_Smoke.frames, 1);
    EXPECT_LE(static_cast<uint64_t>(s_Smoke.frames) * 2, refreshes + 1);
    // Every presented frame was drawn into the window.
    EXPECT_EQ(HostWindowShownFrameCount(), static_cast<uint64_t>(s_Smoke.frames));
    std::printf("played %d frames over %llu refreshes\n", s_Smoke.frames, static_cast<unsigned long long>(refreshes));
}

TEST(WindowedHostSmoke, FramesPresentedOnARenderThreadAreDrawnOnTheMainThread)
{
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDesktop desktop;
    ASSERT_TRUE(desktop.Started()) << "Xvfb did not start";

    // Ticks that end in time, and ticks that end after the next one is due.
    for (const bool late : { false, true })
    {
        EXPECT_EQ(PlaySmokeWindowed(true, late), 0) << late;
        EXPECT_GE(s_Smoke.frames, 1) << late;
        EXPECT_FALSE(s_Smoke.drawnOffTheMainThread) << late;
        // The main thread drew each one before the next tick presented again.
        EXPECT_EQ(HostWindowShownFrameCount(), static_cast<uint64_t>(s_Smoke.frames)) << late;
        EXPECT_EQ(GetPresentedHostFrame().rgba[0], static_cast<uint8_t>(s_Smoke.frames)) << late;
    }
}
}

namespace
{
// On a 1920 x 1080 display the 375 x 667-point screen opens at the scale that fills 90 % of the
// height (1.457: 546 x 972), and "-window-scale" sets the scale itself.
TEST(WindowedHostSmoke, WindowFitsTheDisplayOrTakesTheAskedScale)
{
    if (!XvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDesktop desktop("1920x1080x24");
    ASSERT_TRUE(desktop.Started()) << "Xvfb did not start";
    struct Case
    {
        double scale;
        int width;
        int height;
    };
    for (const Case& c : { Case { 0.0, 546, 972 }, Case { 1.0, 375, 667 } })
    {
        ASSERT_TRUE(OpenHostWindow(c.scale)) << c.scale;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(GetHostWindow(), &width, &height);
        CloseHostWindow();
        EXPECT_EQ(width, c.width) << c.scale;
        EXPECT_EQ(height, c.height) << c.scale;
    }
}

// Where SDL reaches no display, whether it then finds no video driver (x11 alone) or one that
// draws into memory (what it falls back to by itself), no window opens and the log says why.
TEST(WindowedHost, NoWindowOpensWhereSDLReachesNoDisplay)
{
    ScopedEnvironment x11Display("DISPLAY", nullptr);
    ScopedEnvironment waylandDisplay("WAYLAND_DISPLAY", nullptr);
    for (const char* driver : { "x11", "offscreen", "dummy" })
    {
        ScopedEnvironment videoDriver("SDL_VIDEODRIVER", driver);
        DeviceLogCapture log;
        const bool opened = OpenHostWindow(1.0);
        CloseHostWindow();
        EXPECT_FALSE(opened) << driver;
        EXPECT_TRUE(log.Contains("-windowed: no window: ")) << driver << "\n" << log.Text();
    }
}

TEST(WindowedHost, WindowedWithoutADisplayPlaysHeadless)
{
    ScopedEnvironment x11Display("DISPLAY", nullptr);
    ScopedEnvironment waylandDisplay("WAYLAND_DISPLAY", nullptr);
    ScopedEnvironment videoDriver("SDL_VIDEODRIVER", "x11");

    s_Journal.clear();
    s_Smoke = {};
    const char* arguments[] = { "vorel-player", "-windowed", "-frames", "3" };
    EXPECT_EQ(UIApplicationMain(4, arguments, kSmokeDelegate), 0);
    EXPECT_EQ(s_Journal, (std::vector<std::string> { "launched", "active", "terminate" }));
    EXPECT_EQ(s_Smoke.frames, 3);
    EXPECT_EQ(s_Smoke.windowWidth, 0);
}
}
