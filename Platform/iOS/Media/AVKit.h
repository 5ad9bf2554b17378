#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/iOS/UIKit/UIViewController.h"

class AVPlayer;

// The player view controller framework, loaded at run time by its bundle path. Its controller
// shows a player full screen; the instance methods below live in the class, where the class
// runtime lets an application add or replace them. Main thread only.

extern const char* const AVLayerVideoGravityResize;
extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;

class AVPlayerViewController : public UIViewController
{
public:
    // Made with its view over the main screen.
    AVPlayerViewController();

    std::shared_ptr<AVPlayer> player;
    bool showsPlaybackControls = true;
    std::string videoGravity = AVLayerVideoGravityResizeAspect;
    // Set only through the class's method, where the system has one.
    bool allowsPictureInPicturePlayback = true;

    // Through the class's methods, which may have been replaced.
    uint32_t SupportedInterfaceOrientations() override;
    bool PrefersStatusBarHidden() override;

    // Host side: the user closes the player with its own Done control.
    void PressDone() { DismissViewController(true, nullptr); }
};

// The class as the loaded framework offers it.
struct AVPlayerViewControllerClass
{
    std::shared_ptr<AVPlayerViewController> (*create)();
    // Empty where instances do not answer it (systems without picture in picture).
    std::function<void(AVPlayerViewController& controller, bool allowed)> setAllowsPictureInPicturePlayback;
    std::function<uint32_t(AVPlayerViewController& controller)> supportedInterfaceOrientations;
    std::function<bool(AVPlayerViewController& controller)> prefersStatusBarHidden;
};

// Loads the framework bundle at path and answers its class of that name; null when the host
// configuration says the framework is absent or the bundle has no such class.
AVPlayerViewControllerClass* LoadAVKitClass(const char* frameworkPath, const char* className);
// The class with its own methods again, as the host configuration describes it, for tests.
void ResetAVKit();
