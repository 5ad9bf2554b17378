#pragma once

#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Runtime/Containers/CoreString.h"

// Small platform services the engine calls: the system pasteboard, the analytics connection's
// callback list and case folding of engine texts. Main thread.

// The general pasteboard's text; empty when it holds none.
core::string PasteboardGetText();
// Text that is not valid UTF-8 stores the empty string.
void PasteboardSetText(const core::string& text);

// The analytics connection's session-state list. A full list (128 entries) logs and stays as it
// was; a removal during the list's invocation only clears its entry until the pass ends.
void RegisterConnectCallback(AnalyticsSessionStateCallbacks& table, AnalyticsSessionStateCallbacks::FunctionType function);
void RegisterConnectCallback(AnalyticsSessionStateCallbacks& table, AnalyticsSessionStateCallbacks::FunctionTypeWithUserData function,
    void* userData);
void UnregisterConnectCallback(AnalyticsSessionStateCallbacks& table, AnalyticsSessionStateCallbacks::FunctionType function);
void UnregisterConnectCallback(AnalyticsSessionStateCallbacks& table, AnalyticsSessionStateCallbacks::FunctionTypeWithUserData function,
    void* userData);
// Closes the gap at index by moving every later entry one place down.
void CloseConnectCallbackGap(AnalyticsSessionStateCallbacks& table, int32_t index);

// A-Z become a-z; every other byte stays.
void LowercaseAsciiInPlace(core::string& text);

// The platform's calendars numbered 0-10: Gregorian, Buddhist, Chinese, Hebrew, Islamic, Islamic
// civil, Japanese, Republic of China, Persian, Indian, ISO 8601. Nothing in the player asks yet.
// -1 for an identifier of no other calendar (or null); null for a number outside 0-10.
int32_t CalendarNumberForIdentifier(const char* identifier);
const char* CalendarIdentifierForNumber(int32_t number);
