#include "Platform/iOS/Host/HostScript.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/UIKit/UIAlertController.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UITextInput.h"

namespace
{
struct VerbSyntax
{
    const char* name;
    HostScriptEvent::Verb verb;
    int required;  // numeric arguments
    int optional;
};

const VerbSyntax kVerbs[] = {
    { "resign", HostScriptEvent::kResign, 0, 0 },
    { "activate", HostScriptEvent::kActivate, 0, 0 },
    { "background", HostScriptEvent::kBackground, 0, 0 },
    { "foreground", HostScriptEvent::kForeground, 0, 0 },
    { "memory", HostScriptEvent::kMemory, 0, 0 },
    { "terminate", HostScriptEvent::kTerminate, 0, 0 },
    { "touch", HostScriptEvent::kTouch, 4, 1 },
    { "screen", HostScriptEvent::kScreen, 2, 1 },
    { "rotate", HostScriptEvent::kRotate, 1, 0 },
    { "sensors", HostScriptEvent::kSensors, 3, 3 },
    { "screenshot", HostScriptEvent::kScreenshot, 1, 0 },  // its argument is a path
    { "type", HostScriptEvent::kType, 0, 0 },              // its argument is the rest of the line
    { "done", HostScriptEvent::kDone, 0, 0 },
    { "cancel", HostScriptEvent::kCancel, 0, 0 },
    { "keyboard", HostScriptEvent::kKeyboard, 4, 0 },
    { "alert", HostScriptEvent::kAlert, 0, 0 },            // its argument is the rest of the line
};

bool TakesRestOfLine(HostScriptEvent::Verb verb)
{
    return verb == HostScriptEvent::kType || verb == HostScriptEvent::kAlert;
}

// What follows the verb, without the blanks around it.
std::string RestOfLine(const std::string& line, const std::string& frameWord, const std::string& verbWord)
{
    const size_t verbAt = line.find(verbWord, line.find(frameWord) + frameWord.size());
    const char* const blanks = " \t\r\v\f";
    const size_t first = line.find_first_not_of(blanks, verbAt + verbWord.size());
    if (first == std::string::npos)
        return std::string();
    return line.substr(first, line.find_last_not_of(blanks) + 1 - first);
}

const char* const kTouchPhases[] = { "began", "moved", "stationary", "ended", "cancelled" };
// The largest double a touch's 64-bit identity holds: 2^64 - 2048, the one below 2^64.
const double kLargestTouchIdentity = 18446744073709549568.0;

bool IsWholeNumber(double value, double lowest, double highest)
{
    return value >= lowest && value <= highest && value == std::floor(value);
}

bool ParseNumber(const std::string& word, double* value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(word.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(*value);
}

bool ParseTouchPhase(const std::string& word, double* value)
{
    for (int phase = 0; phase < 5; ++phase)
    {
        if (word == kTouchPhases[phase])
        {
            *value = phase;
            return true;
        }
    }
    return false;
}

void ReportBadLine(int lineNumber, const std::string& why, const std::string& line)
{
    NSLog("host script line %d: %s, skipped: %s", lineNumber, why.c_str(), line.c_str());
}

// What is wrong with a touch's id or tap count (named by what, a whole number from 1 up to
// highest, which is what fits holds), or nothing.
std::string TouchNumberProblem(const std::string& what, const std::string& word, double value, double highest, const char* fits)
{
    if (value != std::floor(value))
        return what + " " + word + ": not a whole number";
    if (value < 1.0)
        return what + " " + word + ": " + what + "s start at 1";
    if (value > highest)
        return what + " " + word + ": beyond what " + fits + " holds";
    return std::string();
}

// What is wrong with a parsed touch line's id or tap count, or nothing.
std::string TouchProblem(const HostScriptEvent& event, const std::vector<std::string>& parts)
{
    const std::string identity = TouchNumberProblem("touch id", parts[2], event.values[0], kLargestTouchIdentity, "a 64-bit number");
    if (!identity.empty() || parts.size() < 7)
        return identity;
    return TouchNumberProblem("tap count", parts[6], event.values[4], INT32_MAX, "an int");
}
}

std::vector<const char*> HostScriptVerbNames()
{
    std::vector<const char*> names;
    for (const VerbSyntax& syntax : kVerbs)
        names.push_back(syntax.name);
    return names;
}

std::vector<HostScriptEvent> ParseHostScript(const std::string& text)
{
    std::vector<HostScriptEvent> events;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    int32_t lastFrame = 0;
    while (std::getline(lines, line))
    {
        ++lineNumber;
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty() || parts[0][0] == '#')
            continue;

        double frame = 0.0;
        if (!ParseNumber(parts[0], &frame) || !IsWholeNumber(frame, 0.0, 1e9))
        {
            ReportBadLine(lineNumber, "bad frame", line);
            continue;
        }
        if (frame < lastFrame)
        {
            ReportBadLine(lineNumber, "frame before the previous line's", line);
            continue;
        }
        const VerbSyntax* syntax = nullptr;
        for (const VerbSyntax& candidate : kVerbs)
        {
            if (parts.size() > 1 && parts[1] == candidate.name)
                syntax = &candidate;
        }
        if (syntax == nullptr)
        {
            ReportBadLine(lineNumber, "unknown verb", line);
            continue;
        }
        if (TakesRestOfLine(syntax->verb))
        {
            HostScriptEvent event = {};
            event.frame = static_cast<int32_t>(frame);
            event.line = lineNumber;
            event.verb = syntax->verb;
            event.text = RestOfLine(line, parts[0], parts[1]);
            if (event.text.empty())
            {
                ReportBadLine(lineNumber, "wrong number of arguments", line);
                continue;
            }
            lastFrame = event.frame;
            events.push_back(event);
            continue;
        }
        const int arguments = static_cast<int>(parts.size()) - 2;
        if (arguments < syntax->required || arguments > syntax->required + syntax->optional)
        {
            ReportBadLine(lineNumber, "wrong number of arguments", line);
            continue;
        }

        HostScriptEvent event = {};
        event.frame = static_cast<int32_t>(frame);
        event.line = lineNumber;
        event.verb = syntax->verb;
        if (syntax->verb == HostScriptEvent::kScreenshot)
        {
            event.text = parts[2];
            lastFrame = event.frame;
            events.push_back(event);
            continue;
        }
        bool good = true;
        std::string why = "bad number";
        for (int index = 0; index < arguments && good; ++index)
        {
            const std::string& word = parts[2 + index];
            const bool phase = syntax->verb == HostScriptEvent::kTouch && index == 1;
            good = phase ? ParseTouchPhase(word, &event.values[index]) : ParseNumber(word, &event.values[index]);
            if (!good)
                why = phase ? "bad phase '" + word + "'" : "bad number '" + word + "'";
        }
        if (syntax->verb == HostScriptEvent::kRotate && !(good && IsWholeNumber(event.values[0], 1.0, 4.0)))
        {
            ReportBadLine(lineNumber, "orientation " + parts[2] + " not in 1-4", line);
            continue;
        }
        if (syntax->verb == HostScriptEvent::kTouch && arguments < 5)
            event.values[4] = 1.0;
        if (syntax->verb == HostScriptEvent::kScreen && arguments < 3)
            event.values[2] = GetHostConfiguration().screenScale;
        if (good && syntax->verb == HostScriptEvent::kTouch)
        {
            const std::string problem = TouchProblem(event, parts);
            if (!problem.empty())
            {
                ReportBadLine(lineNumber, problem, line);
                continue;
            }
        }
        if (good && syntax->verb == HostScriptEvent::kSensors && arguments != 3 && arguments != 6)
        {
            ReportBadLine(lineNumber, "rotation rate needs three numbers", line);
            continue;
        }
        if (good && syntax->verb == HostScriptEvent::kKeyboard)
            good = event.values[2] >= 0.0 && event.values[3] >= 0.0;
        if (good && syntax->verb == HostScriptEvent::kScreen)
            good = event.values[0] >= 1.0 && event.values[1] >= 1.0 && event.values[0] <= 16384.0 && event.values[1] <= 16384.0 && event.values[2] > 0.0;
        if (!good)
        {
            ReportBadLine(lineNumber, why, line);
            continue;
        }
        lastFrame = event.frame;
        events.push_back(event);
    }
    return events;
}

std::vector<HostScriptEvent> LoadHostScript(const char* path)
{
    std::ifstream file(path != nullptr ? path : "");
    if (!file)
    {
        NSLog("host script %s cannot be read", path != nullptr ? path : "");
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    return ParseHostScript(text.str());
}

namespace
{
// Where a raised event's report comes from: its script line, or the host script for an event
// made in code.
std::string ReportSource(const HostScriptEvent& event)
{
    return event.line > 0 ? "host script line " + std::to_string(event.line) : std::string("host script");
}

// Whether a touch at (x, y) pixels from the top left lies on the main screen as it is turned now.
bool IsOnMainScreen(double x, double y)
{
    const UIScreen& screen = UIScreen::Main();
    const CGRect bounds = screen.Bounds();
    return x >= 0.0 && y >= 0.0 && x < bounds.size.width * screen.Scale() && y < bounds.size.height * screen.Scale();
}
}

void RaiseHostScriptEvent(const HostScriptEvent& event)
{
    const double* values = event.values;
    switch (event.verb)
    {
    case HostScriptEvent::kResign: SendResignActive(); break;
    case HostScriptEvent::kActivate: SendBecomeActive(); break;
    case HostScriptEvent::kBackground: SendEnterBackground(); break;
    case HostScriptEvent::kForeground: SendEnterForeground(); break;
    case HostScriptEvent::kMemory: SendMemoryWarning(); break;
    case HostScriptEvent::kTerminate: SendTerminate(); break;
    case HostScriptEvent::kTouch:
    {
        // No finger touches beyond the screen's edge.
        if (!IsOnMainScreen(values[2], values[3]))
        {
            NSLog("%s: touch %.0f at %g, %g lies outside the screen, skipped", ReportSource(event).c_str(), values[0], values[2], values[3]);
            break;
        }
        const UITouch touch = { static_cast<uint64_t>(values[0]), static_cast<float>(values[2]), static_cast<float>(values[3]),
            static_cast<UITouchPhase>(static_cast<int32_t>(values[1])), static_cast<int32_t>(values[4]), GetMainRunLoopTime() };
        SendTouches(&touch, 1);
        break;
    }
    case HostScriptEvent::kScreen: SendScreenSize(static_cast<int32_t>(values[0]), static_cast<int32_t>(values[1]), values[2]); break;
    case HostScriptEvent::kRotate: SendDeviceOrientation(static_cast<int32_t>(values[0])); break;
    case HostScriptEvent::kScreenshot: WritePresentedFramePNG(event.text.c_str()); break;
    case HostScriptEvent::kType:
        if (CurrentFirstResponder() == nullptr)
            NSLog("%s: no text input has the keyboard, \"%s\" not typed", ReportSource(event).c_str(), event.text.c_str());
        else
            HostTypeText(event.text.c_str());
        break;
    case HostScriptEvent::kDone:
    case HostScriptEvent::kCancel:
        if (!HostPressKeyboardToolbarItem(event.verb == HostScriptEvent::kDone ? 0 : 1))
            NSLog("%s: no keyboard toolbar to press %s on", ReportSource(event).c_str(), event.verb == HostScriptEvent::kDone ? "Done" : "Cancel");
        break;
    case HostScriptEvent::kKeyboard: HostSetKeyboardFrame(CGRectMake(values[0], values[1], values[2], values[3])); break;
    case HostScriptEvent::kAlert: AnswerAlert(event.text); break;
    case HostScriptEvent::kSensors:
        SendSensorValues(HostSensorValues { { static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]) },
            { static_cast<float>(values[3]), static_cast<float>(values[4]), static_cast<float>(values[5]) } });
        break;
    }
}
