/*
 * Keeps one process-wide set of scripted controllers and exposes it through a constant class table
 * that callers obtain by framework path and class name. Connecting puts a controller in both an
 * owning list and a connected list, while disconnecting touches the second alone, so a
 * disconnected pointer stays valid until reset. Nothing here takes a lock.
 */
#include "Platform/iOS/GameController.h"

#include <algorithm>
#include <cstring>
#include <memory>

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
    // The vector moves its unique_ptr entries when it grows, not the controllers, so this pointer
    // survives later connections.
    GCController* controller = s_Controllers.owned.back().get();
    s_Controllers.connected.push_back(controller);
    return controller;
}

void DisconnectScriptedController(GCController* controller)
{
    std::vector<GCController*>& connected = s_Controllers.connected;
    // A pointer that isn't in the list, null included, leaves it unchanged.
    connected.erase(std::remove(connected.begin(), connected.end(), controller), connected.end());
}

void PressScriptedPauseButton(GCController* controller)
{
    if (controller != nullptr && controller->controllerPausedHandler != nullptr)
        controller->controllerPausedHandler(controller);
}

void ResetScriptedControllers()
{
    // The borrowed pointers go before their owners, so the connected list never holds freed
    // controllers.
    s_Controllers.connected.clear();
    s_Controllers.owned.clear();
    s_Controllers.frameworkPresent = true;
}
