/*
 * Keeps one table of the player class's methods in static state, built on first use from the host
 * configuration. Loading by path and name hands out a pointer to that table, and the controller's
 * overrides call through it, so a replaced entry takes effect for existing controllers too.
 */
#include "Platform/iOS/Media/AVKit.h"

#include <cstring>

#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Media/AVFoundation.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"

const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";
const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

namespace
{
const char kFrameworkPath[] = "/System/Library/Frameworks/AVKit.framework";
const char kClassName[] = "AVPlayerViewController";

std::shared_ptr<AVPlayerViewController> CreateController()
{
    return std::make_shared<AVPlayerViewController>();
}

// The picture in picture setting is read just here, so a later change shows only after ResetAVKit
// and a rebuild.
AVPlayerViewControllerClass OwnClass()
{
    AVPlayerViewControllerClass playerClass;
    playerClass.create = CreateController;
    if (GetHostConfiguration().hasPictureInPicturePlayback)
        playerClass.setAllowsPictureInPicturePlayback = [](AVPlayerViewController& controller, bool allowed) { controller.allowsPictureInPicturePlayback = allowed; };
    // The UIViewController:: qualifier bypasses the override, which would call back into this
    // table entry without end.
    playerClass.supportedInterfaceOrientations = [](AVPlayerViewController& controller) { return controller.UIViewController::SupportedInterfaceOrientations(); };
    playerClass.prefersStatusBarHidden = [](AVPlayerViewController& controller) { return controller.UIViewController::PrefersStatusBarHidden(); };
    return playerClass;
}

struct AVKitState
{
    bool loaded = false;
    AVPlayerViewControllerClass playerClass;
};

AVKitState s_AVKit;

AVPlayerViewControllerClass& LoadedClass()
{
    if (!s_AVKit.loaded)
    {
        s_AVKit.playerClass = OwnClass();
        s_AVKit.loaded = true;
    }
    return s_AVKit.playerClass;
}
}

AVPlayerViewController::AVPlayerViewController()
{
    SetView(std::make_shared<UIView>(UIScreen::Main().Bounds()));
}

uint32_t AVPlayerViewController::SupportedInterfaceOrientations()
{
    return LoadedClass().supportedInterfaceOrientations(*this);
}

bool AVPlayerViewController::PrefersStatusBarHidden()
{
    return LoadedClass().prefersStatusBarHidden(*this);
}

AVPlayerViewControllerClass* LoadAVKitClass(const char* frameworkPath, const char* className)
{
    if (!GetHostConfiguration().avKitAvailable || frameworkPath == nullptr || className == nullptr)
        return nullptr;
    // Both strings must match exactly.
    if (std::strcmp(frameworkPath, kFrameworkPath) != 0 || std::strcmp(className, kClassName) != 0)
        return nullptr;
    return &LoadedClass();
}

// Overwrites the table in place: pointers handed out earlier still address it, but their entries
// are empty until the next LoadedClass call refills them.
void ResetAVKit()
{
    s_AVKit = AVKitState();
}
