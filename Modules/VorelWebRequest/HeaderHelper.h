#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

// One header line: name and value under label "WebRequest".
struct WebRequestHeader
{
    core::string name;
    core::string value;

    WebRequestHeader();
    WebRequestHeader(const char* name, size_t nameLength, const char* value, size_t valueLength);
};

// A list of headers, of a request or of one response: names unique (compared ignoring ASCII
// case), entries in the order they were first set.
struct HeaderHelper
{
    dynamic_array<WebRequestHeader> entries;

    HeaderHelper();
};

// Checks a header that scripts or engine code want to send, then sets it: 32 for an empty or
// malformed name, 33 for a malformed value, 34 for a header the system owns; 0 when set.
int32_t ValidateAndSetHeader(HeaderHelper& headers, const char* name, const char* value, bool replace);
// Without replace, a value for a name already present is joined to the old one with ",".
void SetHeader(HeaderHelper& headers, const char* name, const char* value, bool replace);
// The value for the name (ignoring case); null when absent. Valid until the list changes.
const core::string* FindHeader(const HeaderHelper& headers, const char* name);

bool IsValidHeaderName(const char* name);
// Quoted strings, backslash escapes inside them, CR LF SP/HT folding and, when allowed,
// balanced parenthesised comments; no other control byte and no byte of 0x80 or above.
bool IsValidHeaderValue(const char* value, bool allowComments);
// False for the headers whose values have no comment syntax.
bool HeaderAllowsComments(const char* name);
