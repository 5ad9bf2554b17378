#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A script of host events for deterministic headless runs. One event per line: the display-link
// frame before which it is raised, a verb and its arguments, separated by spaces; blank lines and
// lines starting with '#' are skipped. Frames never go back. Verbs:
//   resign | activate | background | foreground | memory | terminate
//   touch ID PHASE X Y [TAPS]      ID a whole number from 1 that 64 bits hold; phase: began
//                                  moved stationary ended cancelled; X Y in screen pixels from
//                                  the top left; TAPS a whole number from 1 within int range
//   screen WIDTH HEIGHT [SCALE]    the main screen's pixel size
//   rotate ORIENTATION             1-4
//   sensors AX AY AZ [RX RY RZ]    acceleration in g, rotation rate in radians per second (all
//                                  three or none)
//   screenshot PATH                the last presented frame as a PNG file (a path without spaces)
//   type TEXT                      types TEXT (UTF-8, the rest of the line without its leading and
//                                  trailing blanks) into the text input that has the keyboard
//   done | cancel                  presses Done or Cancel on the toolbar over the keyboard
//   keyboard X Y WIDTH HEIGHT      the system keyboard's frame in window points from the top
//                                  left; a Y at or below the screen's bottom takes it off screen
//   alert TITLE                    presses the button TITLE (the rest of the line) of the alert
//                                  shown, or of the next alert shown instead of its first button;
//                                  the alert lines of frame 0 answer alerts shown during launch
// A bad line (unknown verb, bad number, a touch phase or orientation it names, a touch id or tap
// count below 1 or past its type, a frame before the previous line's) is logged through the
// platform log call with its line number and why, and skipped; so is, when it is raised, a touch
// that lies outside the main screen as it is turned then. Each line is logged once.
struct HostScriptEvent
{
    enum Verb
    {
        kResign,
        kActivate,
        kBackground,
        kForeground,
        kMemory,
        kTerminate,
        kTouch,
        kScreen,
        kRotate,
        kSensors,
        kScreenshot,
        kType,
        kDone,
        kCancel,
        kKeyboard,
        kAlert,
    };

    int32_t frame;
    int32_t line;      // the script line it was read from; 0 for an event made in code
    Verb verb;
    double values[6];  // the numeric arguments in order; phase as 0-4
    std::string text;  // the path of a screenshot, the typed text, the alert button's title
};

// Every verb the parser knows, as written in a script.
std::vector<const char*> HostScriptVerbNames();

std::vector<HostScriptEvent> ParseHostScript(const std::string& text);
// Reads and parses the file; an unreadable file is logged and gives no events.
std::vector<HostScriptEvent> LoadHostScript(const char* path);
// Raises the event through the host.
void RaiseHostScriptEvent(const HostScriptEvent& event);
