#pragma once

#include <string>

// The general pasteboard's string, kept in the host; nil until something is copied. Main thread.
bool UIPasteboardHasString();
// The string, or empty when there is none.
std::string UIPasteboardGetString();
// Bytes that are not valid UTF-8 make a nil string, which the pasteboard stores as empty.
void UIPasteboardSetString(const char* utf8);
// Nothing copied, for tests.
void UIPasteboardClear();
