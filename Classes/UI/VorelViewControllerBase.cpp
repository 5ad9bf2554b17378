/*
 * Connects UIKit's view controller callbacks to the application controller, the keyboard and
 * plug-in listeners. A size transition is translated into an orientation change, with the
 * will-change steps run at once and the did-change steps handed to the transition coordinator.
 * Appearance and layout callbacks are passed on as notifications, and a listener is a set of
 * observers for these whose tokens are kept here until it is removed. Status bar answers come from
 * the Info.plist and are cached for the whole process.
 */
#include "Classes/UI/VorelViewControllerBase.h"

#include <cstring>
#include <map>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/Keyboard.h"
#include "Classes/UI/AppControllerViewHandling.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/NSNotificationCenter.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
const char* const kViewControllerSource = "Classes/UI/VorelViewControllerBase+iOS";

struct StatusBarSettings
{
    bool read = false;
    bool hidden = true;
    int32_t style = 0;
};

StatusBarSettings s_StatusBar;
// Keyed by the listener's address, without owning it. The tokens are the only way to take its
// observers out again.
std::map<const VorelViewControllerListener*, std::vector<uint64_t>> s_Listeners;

const StatusBarSettings& ReadStatusBarSettings()
{
    if (s_StatusBar.read)
        return s_StatusBar;
    s_StatusBar.read = true;
    const char* hidden = GetInfoPlistValue("UIStatusBarHidden");
    // The match is exact and case-sensitive: "true", "YES" and "1" hide the bar, as does a missing
    // key, while a value such as "yes" shows it.
    s_StatusBar.hidden = hidden == nullptr || std::strcmp(hidden, "true") == 0 || std::strcmp(hidden, "YES") == 0 || std::strcmp(hidden, "1") == 0;
    const char* style = GetInfoPlistValue("UIStatusBarStyle");
    s_StatusBar.style = style != nullptr && std::strcmp(style, "UIStatusBarStyleLightContent") == 0 ? 1 : 0;
    return s_StatusBar;
}
}

bool VorelViewControllerBase::PrefersStatusBarHidden()
{
    return ReadStatusBarSettings().hidden;
}

int32_t VorelViewControllerBase::PreferredStatusBarStyle()
{
    return ReadStatusBarSettings().style;
}

uint32_t VorelViewControllerBase::PreferredScreenEdgesDeferringSystemGestures()
{
    // The bits combine, so deferring at the top and bottom gives 1 | 4 = 5.
    return (DeferSystemGesturesTop() ? 1u : 0u) | (DeferSystemGesturesLeft() ? 2u : 0u) | (DeferSystemGesturesBottom() ? 4u : 0u) |
        (DeferSystemGesturesRight() ? 8u : 0u);
}

bool VorelViewControllerBase::PrefersHomeIndicatorAutoHidden()
{
    return HideHomeIndicatorSetting();
}

void VorelViewControllerBase::ViewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator)
{
    const int32_t current = CurrentInterfaceOrientation(this);
    const CGAffineTransform turn = coordinator != nullptr ? coordinator->TargetTransform() : CGAffineTransform {};
    // UIKit announces only a size and a transform here, so the new orientation is worked out by
    // turning the current one by the transition's target transform.
    const int32_t target = ClampOrientation(OrientationAfterTransform(current, turn));
    // Orientation n is bit 1 << n, so target 3 is tested against 8. For an orientation that is not
    // supported the rotation steps are skipped and only the base class is told of the new size.
    if ((SupportedInterfaceOrientations() & (1u << target)) != 0)
    {
        UIView::SetAnimationsEnabled(AnimateRotationSetting());
        KeyboardDelegate::StartReorientation();
        InterfaceWillChangeOrientationTo(target);
        // The block handed to the coordinator can outlive this controller, so it holds a weak
        // reference rather than this.
        std::weak_ptr<UIViewController> self = weak_from_this();
        const int32_t from = ClampOrientation(current);
        if (coordinator != nullptr)
        {
            coordinator->AnimateAlongsideTransition([self, from] {
                if (std::shared_ptr<UIViewController> controller = self.lock())
                {
                    if (controller->View() != nullptr)
                        controller->View()->SetNeedsLayout();
                }
                // Runs even if the controller is gone: the application controller and the keyboard
                // were told of a start and need the matching end.
                InterfaceDidChangeOrientationFrom(from);
                KeyboardDelegate::FinishReorientation();
                // Undoes the setting made before the transition, which may have turned animations
                // off for the whole process.
                UIView::SetAnimationsEnabled(true);
            });
        }
        else
        {
            // No transition will complete: the keyboard must not wait for one.
            KeyboardDelegate::FinishReorientation();
        }
    }
    UIViewController::ViewWillTransitionToSize(size, coordinator);
}

void VorelViewControllerBase::ViewWillLayoutSubviews()
{
    // The base class goes first, here and in the five callbacks below, so observers are notified
    // after its work is done.
    UIViewController::ViewWillLayoutSubviews();
    PostViewControllerNotification("kVorelViewWillLayoutSubviews");
}

void VorelViewControllerBase::ViewDidLayoutSubviews()
{
    UIViewController::ViewDidLayoutSubviews();
    PostViewControllerNotification("kVorelViewDidLayoutSubviews");
}

void VorelViewControllerBase::ViewWillAppear(bool animated)
{
    UIViewController::ViewWillAppear(animated);
    PostViewControllerNotification("kVorelViewWillAppear");
}

void VorelViewControllerBase::ViewDidAppear(bool animated)
{
    UIViewController::ViewDidAppear(animated);
    PostViewControllerNotification("kVorelViewDidAppear");
}

void VorelViewControllerBase::ViewWillDisappear(bool animated)
{
    UIViewController::ViewWillDisappear(animated);
    PostViewControllerNotification("kVorelViewWillDisappear");
}

void VorelViewControllerBase::ViewDidDisappear(bool animated)
{
    UIViewController::ViewDidDisappear(animated);
    PostViewControllerNotification("kVorelViewDidDisappear");
}

uint32_t VorelDefaultViewController::SupportedInterfaceOrientations()
{
    // The check runs on every query, not just once, because the engine may change its autorotation
    // setting while this controller is in use.
    if (!GetShellEngineCalls().isAutorotationRequested())
        HandleAssertionFailure(kViewControllerSource, "VorelDefaultViewController should be used only if vorel is set to autorotate");
    return EnabledOrientationMask();
}

void VorelFixedOrientationViewController::ViewWillAppear(bool animated)
{
    // Has to precede the base call, which posts "kVorelViewWillAppear": listeners then already
    // find the new application orientation.
    UpdateAppOrientation(m_Orientation);
    VorelViewControllerBase::ViewWillAppear(animated);
}

void PostViewControllerNotification(const char* name)
{
    NSNotificationCenter::DefaultCenter().PostNotification(NSNotification { name, RootViewController(), {} });
}

void AddViewControllerListener(const VorelViewControllerListener* listener)
{
    if (listener == nullptr)
        return;
    // Pairs each notification name with the address of its handler, so one loop can register them
    // all. A new handler in the listener struct needs a row here, or it will not be called.
    const std::pair<const char*, const VorelViewControllerListener::Handler*> names[] = {
        { "kVorelViewWillLayoutSubviews", &listener->viewWillLayoutSubviews },
        { "kVorelViewDidLayoutSubviews", &listener->viewDidLayoutSubviews },
        { "kVorelViewWillDisappear", &listener->viewWillDisappear },
        { "kVorelViewDidDisappear", &listener->viewDidDisappear },
        { "kVorelViewWillAppear", &listener->viewWillAppear },
        { "kVorelViewDidAppear", &listener->viewDidAppear },
        { "kVorelInterfaceWillChangeOrientation", &listener->interfaceWillChangeOrientation },
        { "kVorelInterfaceDidChangeOrientation", &listener->interfaceDidChangeOrientation },
    };
    // Adding the same listener again appends a second set of tokens, so its handlers are
    // registered twice; one removal drops both sets.
    std::vector<uint64_t>& tokens = s_Listeners[listener];
    for (const auto& name : names)
    {
        if (*name.second)
            tokens.push_back(NSNotificationCenter::DefaultCenter().AddObserver(name.first, *name.second));
    }
}

void RemoveViewControllerListener(const VorelViewControllerListener* listener)
{
    // A listener that was not added, null included, is ignored. Pass the same pointer as for
    // adding, since the address is the key.
    auto found = s_Listeners.find(listener);
    if (found == s_Listeners.end())
        return;
    for (uint64_t token : found->second)
        NSNotificationCenter::DefaultCenter().RemoveObserver(token);
    s_Listeners.erase(found);
}

uint32_t EnabledOrientationMask()
{
    uint32_t mask = 0;
    // Bit 0 stays clear because orientations start at 1. With 1 and 3 enabled the mask is 2 | 8 =
    // 10.
    for (int32_t orientation = 1; orientation <= 4; ++orientation)
    {
        if (GetShellEngineCalls().isOrientationEnabled(orientation))
            mask |= 1u << orientation;
    }
    return mask;
}

void ResetViewControllerSettings()
{
    // Clears the read flag along with the values, which is what triggers the new read. Registered
    // listeners are left alone.
    s_StatusBar = StatusBarSettings();
}
