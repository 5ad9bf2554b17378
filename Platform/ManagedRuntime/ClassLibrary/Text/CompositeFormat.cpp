#include "Platform/ManagedRuntime/ClassLibrary/Text/CompositeFormat.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
[[noreturn]] void RaiseBadFormat() { System::RaiseNew<System::FormatException>("Input string was not in a correct format."); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void SkipSpaces(std::u16string_view format, size_t& at)
{
    while (at < format.size() && format[at] == u' ')
        ++at;
}

int32_t ReadNumber(std::u16string_view format, size_t& at)
{
    if (at >= format.size() || !IsDigit(format[at]))
        RaiseBadFormat();
    int32_t number = 0;
    while (at < format.size() && IsDigit(format[at]))
    {
        number = number * 10 + (format[at++] - u'0');
        if (number >= 1000000)
            RaiseBadFormat();
    }
    return number;
}

// Reads one item after its "{"; `at` ends after its "}".
void AppendItem(std::u16string& text, std::u16string_view format, size_t& at, OrvaneObject* const* arguments, int32_t argumentCount)
{
    const int32_t index = ReadNumber(format, at);
    SkipSpaces(format, at);
    int32_t alignment = 0;
    if (at < format.size() && format[at] == u',')
    {
        ++at;
        SkipSpaces(format, at);
        const bool left = at < format.size() && format[at] == u'-';
        at += left ? 1 : 0;
        alignment = ReadNumber(format, at);
        alignment = left ? -alignment : alignment;
        SkipSpaces(format, at);
    }
    std::u16string itemFormat;
    bool hasFormat = false;
    if (at < format.size() && format[at] == u':')
    {
        hasFormat = true;
        for (++at; at < format.size() && format[at] != u'}'; ++at)
        {
            if (format[at] == u'{')
                RaiseBadFormat();
            itemFormat.push_back(format[at]);
        }
    }
    if (at >= format.size() || format[at] != u'}')
        RaiseBadFormat();
    ++at;
    if (index >= argumentCount)
        System::RaiseNew<System::FormatException>("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    OrvaneString* value = OrvaneFormatArgument(arguments[index], hasFormat ? System::String_FromView(itemFormat) : nullptr);
    const std::u16string_view valueText = System::String_View(value);
    const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    const size_t padding = valueText.size() < width ? width - valueText.size() : 0;
    if (alignment > 0)
        text.append(padding, u' ');
    text.append(valueText);
    if (alignment < 0)
        text.append(padding, u' ');
}
}

OrvaneString* OrvaneFormatArgument(OrvaneObject* argument, OrvaneString* format)
{
    if (argument == nullptr)
        return nullptr;
    if (OrvaneString* text = System::Primitive_FormatBoxed(argument, format))
        return text;
    return OrvaneCallVirtual<OrvaneString*>(argument, OrvaneObject::kSlotToString);
}

void OrvaneAppendComposite(std::u16string& text, std::u16string_view format, OrvaneObject* const* arguments, int32_t argumentCount)
{
    size_t at = 0;
    while (at < format.size())
    {
        const char16_t c = format[at++];
        if (c == u'{' || c == u'}')
        {
            if (at < format.size() && format[at] == c)
            {
                text.push_back(c);
                ++at;
            }
            else if (c == u'{')
                AppendItem(text, format, at, arguments, argumentCount);
            else
                RaiseBadFormat();
        }
        else
            text.push_back(c);
    }
}
