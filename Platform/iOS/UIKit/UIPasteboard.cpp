/*
 * Keeps one process-wide string, converted from UTF-8 when set and back when read.
 */
#include "Platform/iOS/UIKit/UIPasteboard.h"

#include "Platform/iOS/Foundation/Foundation.h"

namespace
{
struct Pasteboard
{
    std::u16string text;
    // Tells nothing copied apart from an empty string copied.
    bool hasString = false;
};

Pasteboard& GeneralPasteboard()
{
    static Pasteboard s_Pasteboard;
    return s_Pasteboard;
}
}

bool UIPasteboardHasString()
{
    return GeneralPasteboard().hasString;
}

std::string UIPasteboardGetString()
{
    const Pasteboard& pasteboard = GeneralPasteboard();
    return pasteboard.hasString ? NSStringUTF8String(pasteboard.text) : std::string();
}

void UIPasteboardSetString(const char* utf8)
{
    Pasteboard& pasteboard = GeneralPasteboard();
    // The result is not checked: a failed conversion still counts as something copied.
    NSStringFromUTF8(utf8, pasteboard.text);
    pasteboard.hasString = true;
}

void UIPasteboardClear()
{
    GeneralPasteboard() = Pasteboard();
}
