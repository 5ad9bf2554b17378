#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// An alert with its buttons. The host shows one alert at a time and logs its title and message;
// pressing a button dismisses the alert and runs the button's handler. The headless host has no
// one at the screen: unless a test answers alerts itself, the host presses a shown alert's first
// button on the next turn of the main run loop. Main thread only.
struct UIAlertAction
{
    std::string title;
    int32_t style = 0;                // 0 default, 1 cancel, 2 destructive
    std::function<void()> handler;    // may be empty
};

struct UIAlertController
{
    std::string title;
    std::string message;
    int32_t preferredStyle = 1;       // 0 action sheet, 1 alert
    std::vector<UIAlertAction> actions;
};

// Shows the alert over the key window, replacing any shown one.
void PresentAlertController(const std::shared_ptr<UIAlertController>& alert, bool animated);
// The alert shown now, or null.
const UIAlertController* GetPresentedAlert();
// Presses the shown alert's first button with that title: false when no alert or no such button.
bool PressAlertAction(const std::string& title);
void DismissPresentedAlert();
// Whether the host presses alerts' first buttons by itself; it does by default.
void SetHostAnswersAlerts(bool answers);
// A scripted answer: presses the shown alert's button with that title, or, with no alert shown,
// keeps the title for the next alert presented, whose button of that title the host then presses
// on the next turn of the main run loop in place of its first. An alert without such a button is
// logged; a kept answer then falls back to the host's own answer.
void AnswerAlert(const std::string& title);
// Forgets kept answers, for tests.
void ClearAlertAnswers();
