/*
 * Shows an alert and keeps the main run loop turning until the button's handler changes a shared
 * flag.
 */
#include "PlatformDependent/iPhonePlayer/DebugAlert.h"

#include <memory>

#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/UIKit/UIAlertController.h"

void ShowDebugAlert(const char* message, DebugAlertPump pump)
{
    // -1 while the alert waits; the button's handler sets 0.
    auto wait = std::make_shared<int>(-1);
    auto alert = std::make_shared<UIAlertController>();
    alert->title = "Debug";
    alert->message = message != nullptr ? message : "";
    alert->preferredStyle = 1;
    // The handler holds its own reference to the flag, so the flag lives as long as the handler
    // does.
    alert->actions.push_back({ "Ok", 0, [wait] { *wait = 0; } });
    PresentAlertController(alert, false);

    while (*wait == -1)
    {
        if (pump != nullptr)
            pump();
        // The deadline lets pump run again even when no input arrives.
        AcceptMainRunLoopInput(kRunLoopDefaultMode, GetMainRunLoopTime() + 0.1);
        RunMainRunLoopTurn();
    }
}
