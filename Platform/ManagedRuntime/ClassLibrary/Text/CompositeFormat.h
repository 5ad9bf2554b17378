#pragma once
// Composite formatting, shared by String.Format and StringBuilder.AppendFormat: "{index[,alignment][:format]}"
// items filled from boxed arguments in the invariant culture, "{{" and "}}" for braces.
#include <string>
#include <string_view>

struct OrvaneObject;
struct OrvaneString;

// Appends the formatted text; raises FormatException for a malformed format or a missing argument.
void OrvaneAppendComposite(std::u16string& text, std::u16string_view format, OrvaneObject* const* arguments, int32_t argumentCount);
// The text of one argument with an item format (may be null): strings as they are, primitives and
// enumerations formatted here, other objects through their ToString.
OrvaneString* OrvaneFormatArgument(OrvaneObject* argument, OrvaneString* format);
