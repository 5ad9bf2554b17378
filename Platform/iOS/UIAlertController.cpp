#include "Platform/iOS/UIAlertController.h"

namespace
{
std::shared_ptr<UIAlertController>& PresentedAlert()
{
    static std::shared_ptr<UIAlertController> s_Alert;
    return s_Alert;
}
}

void PresentAlertController(const std::shared_ptr<UIAlertController>& alert, bool)
{
    PresentedAlert() = alert;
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
