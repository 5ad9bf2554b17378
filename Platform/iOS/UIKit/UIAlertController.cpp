/*
 * Keeps the one presented alert and decides who presses its button: a scripted answer, the host,
 * or a test calling in directly. Presenting takes the oldest kept answer and queues the press on
 * the main queue, where it goes ahead only if the same alert is still shown. Every press goes
 * through PressAlertAction, which clears the alert before running the handler.
 */
#include "Platform/iOS/UIKit/UIAlertController.h"

#include <deque>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Foundation/RunLoop.h"

namespace
{
bool s_HostAnswersAlerts = true;
std::deque<std::string> s_Answers;   // scripted answers for alerts still to come, oldest first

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
    std::string answer;
    if (!s_Answers.empty())
    {
        // Each alert presented uses up one answer, even if it is dismissed before its press: with
        // "OK" and "Later" kept, the first alert takes "OK" and the next "Later".
        answer = s_Answers.front();
        s_Answers.pop_front();
    }
    // A scripted answer is queued even when the host's own answering is off.
    if (answer.empty() && (!s_HostAnswersAlerts || alert->actions.empty()))
        return;
    const std::weak_ptr<UIAlertController> shown = alert;
    DispatchAsyncMain([shown, answer] {
        const std::shared_ptr<UIAlertController> still = shown.lock();
        if (still == nullptr || still != PresentedAlert())
            return;
        if (!answer.empty())
        {
            if (PressAlertAction(answer))
                return;
            NSLog("alert \"%s\" has no button \"%s\"", still->title.c_str(), answer.c_str());
        }
        // The switch is read again on this turn, so turning it off after presenting still stops
        // the host's press.
        if (s_HostAnswersAlerts && !still->actions.empty())
            PressAlertAction(still->actions.front().title);
    });
}

void AnswerAlert(const std::string& title)
{
    const UIAlertController* shown = GetPresentedAlert();
    if (shown == nullptr)
    {
        s_Answers.push_back(title);
        return;
    }
    // A failed press leaves the alert presented, so shown is still valid for the log; after a
    // successful one it may not be.
    if (!PressAlertAction(title))
        NSLog("alert \"%s\" has no button \"%s\"", shown->title.c_str(), title.c_str());
}

void ClearAlertAnswers()
{
    s_Answers.clear();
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
        // Cleared first, so an alert that the handler presents stays up.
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
