/*
 * Keeps the one presented alert and, unless told otherwise, answers it by queuing a press of its
 * first button on the main queue. Presenting, pressing and dismissing all work on the same shared
 * pointer, which is empty when no alert is shown.
 */
#include "Platform/iOS/UIAlertController.h"

#include "Platform/iOS/Foundation.h"
#include "Platform/iOS/RunLoop.h"

namespace
{
bool s_HostAnswersAlerts = true;

std::shared_ptr<UIAlertController>& PresentedAlert()
{
    static std::shared_ptr<UIAlertController> s_Alert;
    return s_Alert;
}
}

void PresentAlertController(const std::shared_ptr<UIAlertController>& alert, bool)
{
    PresentedAlert() = alert;
    if (alert == nullptr)
        return;
    NSLog("%s: %s", alert->title.c_str(), alert->message.c_str());
    if (!s_HostAnswersAlerts || alert->actions.empty())
        return;
    // Held weakly, so the queued press does not keep a dismissed alert alive.
    const std::weak_ptr<UIAlertController> shown = alert;
    const std::string title = alert->actions.front().title;
    DispatchAsyncMain([shown, title] {
        const std::shared_ptr<UIAlertController> still = shown.lock();
        // An alert replaced or dismissed in the meantime must not have its press land on another.
        if (still != nullptr && still == PresentedAlert())
            PressAlertAction(title);
    });
}

void SetHostAnswersAlerts(bool answers)
{
    s_HostAnswersAlerts = answers;
}

const UIAlertController* GetPresentedAlert()
{
    return PresentedAlert().get();
}

bool PressAlertAction(const std::string& title)
{
    // The alert stays alive while its handler runs, even when the handler shows another.
    const std::shared_ptr<UIAlertController> alert = PresentedAlert();
    if (alert == nullptr)
        return false;
    for (const UIAlertAction& action : alert->actions)
    {
        if (action.title != title)
            continue;
        // Cleared before the handler runs, so an alert that the handler presents is not wiped
        // afterwards.
        PresentedAlert().reset();
        if (action.handler)
            action.handler();
        return true;
    }
    return false;
}

void DismissPresentedAlert()
{
    PresentedAlert().reset();
}
