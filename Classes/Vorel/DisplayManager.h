#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/iOS/Graphics/CoreGraphics.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurface.h"

class EAGLContext;
class UIScreen;
class UIView;
class UIWindow;

// One connected screen: its window, its view and the surface record the engine draws to it
// through. The main screen's connection adopts the application controller's window and view;
// another screen's gets its own when the engine first asks for its size. Main thread only.
class DisplayConnection
{
public:
    // Sets the screen's current mode to its preferred one and its overscan compensation to 2.
    explicit DisplayConnection(UIScreen* screen);
    // Destroys the surface's buffers and engine surfaces, then frees the record.
    ~DisplayConnection();

    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Adopts a window and view; the on-screen size comes from the view's layer bounds and scale.
    void CreateWithWindowAndView(std::shared_ptr<UIWindow> window, std::shared_ptr<UIView> view);
    // For a screen other than the main one, once: a window on the screen and a view (a rendering
    // view with rendering set) of its bounds and content scale, shown at once unless show is off.
    void CreateView(bool rendering, bool show = true);
    void ShouldShowWindow(bool show);

    // Makes the surface record for the selected API when there is none.
    void InitRendering();
    // Brings the surface's buffers in line with params, rebuilding only what the change needs.
    void RecreateSurface(RenderingSurfaceParams params);
    // Prepares and presents the frame; then applies a pending rendering-resolution request.
    void Present();
    // Applied after the next present; a later request replaces an earlier one.
    void RequestRenderingResolution(double width, double height);

    UIScreen* Screen() const { return m_Screen; }
    const std::shared_ptr<UIWindow>& Window() const { return m_Window; }
    const std::shared_ptr<UIView>& View() const { return m_View; }
    CGSize ScreenSize() const { return m_ScreenSize; }
    CGSize RequestedRenderingSize() const { return m_RequestedRenderingSize; }
    bool NeedsRecreateSurface() const { return m_NeedRecreateSurface; }
    VorelDisplaySurfaceBase* Surface() const { return m_Surface; }
    // The record in the form of its API; asking for the other API's form is a fatal assertion.
    VorelDisplaySurfaceGLES* SurfaceGLES() const;
    VorelDisplaySurfaceMTL* SurfaceMTL() const;

private:
    bool m_NeedRecreateSurface = false;
    CGSize m_RequestedRenderingSize = { -1.0, -1.0 };
    UIScreen* m_Screen;
    std::shared_ptr<UIWindow> m_Window;
    std::shared_ptr<UIView> m_View;
    CGSize m_ScreenSize = { 0.0, 0.0 };
    VorelDisplaySurfaceBase* m_Surface = nullptr;  // owned
};

// All connections, one per connected screen, and the main screen's apart; follows screens
// plugged in and removed, hands the engine its display list and runs the per-display steps of a
// frame. One per process. Main thread only.
class DisplayManager
{
public:
    // Makes the instance; a second call is reported and keeps the first.
    static void Initialize();
    static DisplayManager& Instance();
    // Ends the instance and its connections, for tests.
    static void Destroy();

    ~DisplayManager();

    void RegisterScreen(UIScreen* screen);
    uint64_t DisplayCount() const { return m_Connections.size(); }
    // The screen's connection, or null.
    DisplayConnection* Display(const void* screen) const;
    bool DisplayAvailable(const void* screen) const { return Display(screen) != nullptr; }
    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    // Over the connections that have a surface, in the order the screens were registered.
    void EnumerateDisplays(const std::function<void(DisplayConnection&)>& block) const;
    void EnumerateNonMainDisplays(const std::function<void(DisplayConnection&)>& block) const;

    void StartFrameRendering();
    void EndFrameRendering();
    void Present();
    // The main screen first, then the others, at most 8.
    void UpdateDisplayListCacheInVorel();

    void ScreenDidConnect(UIScreen* screen);
    void ScreenDidDisconnect(UIScreen* screen);

private:
    DisplayManager();

    std::vector<std::pair<UIScreen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
    uint64_t m_ConnectObserver = 0;
    uint64_t m_DisconnectObserver = 0;
};

// The plain display functions of the shell (installed for the engine at launch).
uint64_t VorelShellDisplayCount();
// Write nothing for a null handle or a screen without connection; else activate the display.
void VorelShellDisplaySize(const void* screen, int32_t* width, int32_t* height);
void VorelShellDisplayRenderingSize(const void* screen, int32_t* width, int32_t* height);
// The view, its surface and its on-screen buffers, made when missing.
void VorelActivateDisplay(DisplayConnection* connection);
// The main display's own OpenGL ES context; null before its surface exists or under Metal.
std::shared_ptr<EAGLContext> VorelMainDisplayGLContext();
void VorelShellStartFrameRendering();
// Engine shutdown: every display's engine surfaces go; the records stay.
void VorelDestroyDisplaySurfaces();
// 1 when the screen's native scale is NaN or 0; else the engine's fixed-DPI scale when positive;
// else the native scale.
float GetScreenContentScale(const UIScreen& screen);
