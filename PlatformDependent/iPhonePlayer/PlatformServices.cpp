#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

#include "Platform/iOS/UIPasteboard.h"

core::string PasteboardGetText()
{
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
    if (index < 0 || index >= table.GetCount())
        return;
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
        if (bytes[index] >= 'A' && bytes[index] <= 'Z')
            bytes[index] = static_cast<char>(bytes[index] - 'A' + 'a');
    }
}
