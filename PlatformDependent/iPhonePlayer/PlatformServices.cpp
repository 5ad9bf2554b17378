/*
 * Forwards the engine's pasteboard, connection-callback and calendar requests to the platform or
 * the callback list, and folds ASCII capitals itself. The functions share only the constant
 * calendar table, which both calendar lookups read, so a number and its identifier cannot drift
 * apart.
 */
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

#include <cstring>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/UIKit/UIPasteboard.h"

namespace
{
// Indexed by the calendar's number.
const char* const* const kCalendarIdentifiers[] = {
    &NSCalendarIdentifierGregorian, &NSCalendarIdentifierBuddhist, &NSCalendarIdentifierChinese, &NSCalendarIdentifierHebrew,
    &NSCalendarIdentifierIslamic, &NSCalendarIdentifierIslamicCivil, &NSCalendarIdentifierJapanese,
    &NSCalendarIdentifierRepublicOfChina, &NSCalendarIdentifierPersian, &NSCalendarIdentifierIndian, &NSCalendarIdentifierISO8601,
};
// Follows the table: its eleven entries make 0 to 10 the valid numbers.
const int32_t kCalendarCount = static_cast<int32_t>(sizeof(kCalendarIdentifiers) / sizeof(kCalendarIdentifiers[0]));
}

core::string PasteboardGetText()
{
    // Passing through a C string ends the text at its first zero byte.
    return core::string(UIPasteboardGetString().c_str());
}

void PasteboardSetText(const core::string& text)
{
    UIPasteboardSetString(text.c_str());
}

void RegisterConnectCallback(AnalyticsSessionStateCallbacks& table, AnalyticsSessionStateCallbacks::FunctionType function)
{
    table.Register(function);
}

void RegisterConnectCallback(AnalyticsSessionStateCallbacks& table, AnalyticsSessionStateCallbacks::FunctionTypeWithUserData function,
    void* userData)
{
    table.Register(nullptr, function, userData);
}

void UnregisterConnectCallback(AnalyticsSessionStateCallbacks& table, AnalyticsSessionStateCallbacks::FunctionType function)
{
    table.Unregister(function);
}

void UnregisterConnectCallback(AnalyticsSessionStateCallbacks& table, AnalyticsSessionStateCallbacks::FunctionTypeWithUserData function,
    void* userData)
{
    table.Unregister(function, userData);
}

namespace
{
// Reaches the list's own gap closing, which it keeps for its invocation.
struct ConnectTableAccess : AnalyticsSessionStateCallbacks
{
    using CallbackArrayBase::RemoveAt;
};
}

void CloseConnectCallbackGap(AnalyticsSessionStateCallbacks& table, int32_t index)
{
    // An index outside the current entries is ignored, so an empty table accepts none.
    if (index < 0 || index >= table.GetCount())
        return;
    // The using declaration names the base's member, so this pointer has the base's type and can
    // be applied to the table without a ConnectTableAccess object.
    void (CallbackArrayBase::*removeAt)(int32_t) = &ConnectTableAccess::RemoveAt;
    (table.*removeAt)(index);
}

void LowercaseAsciiInPlace(core::string& text)
{
    char* bytes = text.MutableData();
    if (bytes == nullptr)
        return;
    for (size_t index = 0; index < text.size(); ++index)
    {
        // A fixed range keeps the result independent of the locale; bytes of multi-byte UTF-8
        // characters lie outside it. 'Q' is 81, and 81 - 65 + 97 gives 113, 'q'.
        if (bytes[index] >= 'A' && bytes[index] <= 'Z')
            bytes[index] = static_cast<char>(bytes[index] - 'A' + 'a');
    }
}

int32_t CalendarNumberForIdentifier(const char* identifier)
{
    if (identifier == nullptr)
        return -1;
    for (int32_t number = 0; number < kCalendarCount; ++number)
    {
        // Entries are addresses of the platform's constants, hence the extra dereference; the
        // match is exact and case-sensitive.
        if (std::strcmp(*kCalendarIdentifiers[number], identifier) == 0)
            return number;
    }
    return -1;
}

const char* CalendarIdentifierForNumber(int32_t number)
{
    return number >= 0 && number < kCalendarCount ? *kCalendarIdentifiers[number] : nullptr;
}
