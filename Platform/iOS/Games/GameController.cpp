/*
 * Simulates game controllers by keeping a process-wide list, changing their input state on request
 * and telling listeners about it synchronously. Input setters write the new values first and then
 * call a handler stored on the controller, whereas connection changes go out through the default
 * notification center. Connecting is silent: a separate announce call follows once the caller has
 * filled in the profiles. Controllers stay allocated until reset, even after disconnecting.
 */
#include "Platform/iOS/Games/GameController.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Platform/iOS/Foundation/NSNotificationCenter.h"

namespace
{
const char kFrameworkPath[] = "/System/Library/Frameworks/GameController.framework";
const char kControllerClassName[] = "GCController";

struct ScriptedControllers
{
    bool frameworkPresent = true;
    std::vector<std::unique_ptr<GCController>> owned;
    std::vector<GCController*> connected;
};

ScriptedControllers s_Controllers;

const std::vector<GCController*>& ConnectedControllers()
{
    return s_Controllers.connected;
}

const GCControllerClass kControllerClass = { ConnectedControllers };
}

const GCControllerClass* LoadGameControllerClass(const char* frameworkPath, const char* className)
{
    if (!s_Controllers.frameworkPresent || frameworkPath == nullptr || className == nullptr)
        return nullptr;
    if (std::strcmp(frameworkPath, kFrameworkPath) != 0 || std::strcmp(className, kControllerClassName) != 0)
        return nullptr;
    return &kControllerClass;
}

void SetGameControllerFrameworkPresent(bool present)
{
    s_Controllers.frameworkPresent = present;
}

GCController* ConnectScriptedController()
{
    s_Controllers.owned.push_back(std::make_unique<GCController>());
    GCController* controller = s_Controllers.owned.back().get();
    s_Controllers.connected.push_back(controller);
    return controller;
}

void AnnounceScriptedController(GCController* controller)
{
    NSNotificationCenter::DefaultCenter().PostNotification({ "GCControllerDidConnectNotification", controller, {} });
}

void DisconnectScriptedController(GCController* controller)
{
    std::vector<GCController*>& connected = s_Controllers.connected;
    connected.erase(std::remove(connected.begin(), connected.end(), controller), connected.end());
    // Posted after the removal, so an observer that reads the connected list no longer finds this
    // controller. The post happens even when the pointer was not in the list.
    NSNotificationCenter::DefaultCenter().PostNotification({ "GCControllerDidDisconnectNotification", controller, {} });
}

namespace
{
void SetButtonValue(GCControllerButtonInput& button, float value)
{
    button.value = value;
    button.pressed = value > 0.0f;
}

void ReportValueChange(GCController* controller, const void* element)
{
    // Just one handler hears of a change: the extended one whenever that profile is present, even
    // if it is empty and the basic one is installed.
    const auto& handler = controller->hasExtendedGamepad ? controller->extendedValueChangedHandler : controller->gamepadValueChangedHandler;
    if (handler)
        handler(controller, element);
}
}

void SetScriptedButton(GCController* controller, GCControllerButtonInput* button, float value)
{
    if (controller == nullptr || button == nullptr)
        return;
    // The value is stored before the report because the handler receives only the element's
    // address and reads the new state from it.
    SetButtonValue(*button, value);
    ReportValueChange(controller, button);
}

void SetScriptedDirectionPad(GCController* controller, GCControllerDirectionPad* pad, float x, float y)
{
    if (controller == nullptr || pad == nullptr)
        return;
    pad->xAxis = x;
    pad->yAxis = y;
    // Each axis is split into two opposite buttons, at most one of them pressed. With x = -0.5,
    // right gets max(-0.5, 0) = 0 and is released, while left gets 0.5 and is pressed. At 0 both
    // are released.
    SetButtonValue(pad->right, std::max(x, 0.0f));
    SetButtonValue(pad->left, std::max(-x, 0.0f));
    SetButtonValue(pad->up, std::max(y, 0.0f));
    SetButtonValue(pad->down, std::max(-y, 0.0f));
    ReportValueChange(controller, pad);
}

void PressScriptedPauseButton(GCController* controller)
{
    if (controller != nullptr && controller->controllerPausedHandler != nullptr)
        controller->controllerPausedHandler(controller);
}

void ResetScriptedControllers()
{
    s_Controllers.connected.clear();
    s_Controllers.owned.clear();
    s_Controllers.frameworkPresent = true;
}
