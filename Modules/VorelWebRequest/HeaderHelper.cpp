/*
 * Stores HTTP headers as a list of name and value pairs and decides which ones a caller may set.
 * ValidateAndSetHeader is the checked way in: it tests the name, then the value, then the reserved
 * names, and only then stores. SetHeader stores without checks, and since it looks a name up
 * before adding it, a list filled through it holds one entry per name, whatever the case.
 */
#include "Modules/VorelWebRequest/HeaderHelper.h"

#include <cstring>

#include "Runtime/Strings/StringUtility.h"

namespace
{
// Headers the system computes itself: framing, connection management and the engine's own.
// Compared ignoring case, as HTTP compares names, so "content-length" cannot slip past.
const char* const kSystemHeaders[] = {
    "Accept-Charset", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection", "Content-Length",
    "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer", "Transfer-Encoding", "Upgrade",
    "Via", "X-Vorel-Version",
};

const char kNameSeparators[] = "()<>@,;:\\\"/[]?={}";

bool IsSystemHeader(const char* name)
{
    for (const char* system : kSystemHeaders)
    {
        if (StrICmp(name, system) == 0)
            return true;
    }
    return false;
}

int32_t FindHeaderIndex(const HeaderHelper& headers, const char* name)
{
    for (size_t index = 0; index < headers.entries.size(); ++index)
    {
        if (StrICmp(headers.entries[index].name.c_str(), name) == 0)
            return static_cast<int32_t>(index);
    }
    return -1;
}
}

WebRequestHeader::WebRequestHeader()
    : name(kMemWebRequest), value(kMemWebRequest)
{
}

WebRequestHeader::WebRequestHeader(const char* headerName, size_t nameLength, const char* headerValue, size_t valueLength)
    : name(headerName, nameLength, kMemWebRequest), value(headerValue, valueLength, kMemWebRequest)
{
}

HeaderHelper::HeaderHelper()
    : entries(kMemWebRequest)
{
}

bool IsValidHeaderName(const char* name)
{
    for (const char* cursor = name; *cursor != '\0'; ++cursor)
    {
        // As a signed char, a byte from 0x80 up is negative, so the first comparison rejects it
        // along with control characters and the space.
        const signed char byte = static_cast<signed char>(*cursor);
        if (byte < 0x21 || byte == 0x7F || std::strchr(kNameSeparators, byte) != nullptr)
            return false;
    }
    return true;
}

bool IsValidHeaderValue(const char* value, bool allowComments)
{
    bool inQuotes = false;
    int32_t commentDepth = 0;
    for (const char* cursor = value; *cursor != '\0'; ++cursor)
    {
        const signed char byte = static_cast<signed char>(*cursor);
        if (byte == '"')
        {
            inQuotes = !inQuotes;
        }
        else if (byte == '\\')
        {
            // A backslash is accepted only inside quotes and with a character after it. That
            // character is then skipped, so an escaped quote does not end the quoted part.
            if (!inQuotes || cursor[1] == '\0')
                return false;
            ++cursor;
        }
        else if (byte == '(' && !inQuotes)
        {
            if (!allowComments)
                return false;
            ++commentDepth;
        }
        else if (byte == ')' && !inQuotes)
        {
            // Catches a closing parenthesis that comes before its opening one; a final depth of 0
            // alone would accept ")(".
            if (--commentDepth < 0)
                return false;
        }
        else if (byte == '\r')
        {
            // A line break is accepted only as a fold, followed by a space or tab. The tests run
            // left to right, so none reads past the terminating zero.
            if (cursor[1] != '\n' || (cursor[2] != ' ' && cursor[2] != '\t'))
                return false;
            // Stops on the space or tab, which the loop's own increment then passes; a tab
            // elsewhere would fail the control character test.
            cursor += 2;
        }
        else if (byte < 0x20 || byte == 0x7F)
        {
            return false;
        }
    }
    return !inQuotes && commentDepth == 0;
}

bool HeaderAllowsComments(const char* name)
{
    // For these three names a parenthesis outside quotes makes the value invalid, so "gzip (x)"
    // for Accept-Encoding ends in error 33.
    return StrICmp(name, "Accept-Encoding") != 0 && StrICmp(name, "Accept-Language") != 0 && StrICmp(name, "From") != 0;
}

int32_t ValidateAndSetHeader(HeaderHelper& headers, const char* name, const char* value, bool replace)
{
    // Returns 32 for a bad name, 33 for a bad value, 34 for a reserved name and 0 once stored. The
    // first failure wins and leaves the headers unchanged.
    if (name == nullptr || name[0] == '\0' || !IsValidHeaderName(name))
        return 32;
    // A null value is stored as an empty one, which passes the value check.
    if (value == nullptr)
        value = "";
    if (!IsValidHeaderValue(value, HeaderAllowsComments(name)))
        return 33;
    if (BeginsWithCaseInsensitive(name, "sec-") || BeginsWithCaseInsensitive(name, "proxy-") || IsSystemHeader(name))
        return 34;
    SetHeader(headers, name, value, replace);
    return 0;
}

void SetHeader(HeaderHelper& headers, const char* name, const char* value, bool replace)
{
    // Neither name nor value may be null here, since both are measured with strlen.
    const int32_t index = FindHeaderIndex(headers, name);
    if (index < 0)
    {
        headers.entries.emplace_back(name, std::strlen(name), value, std::strlen(value));
        return;
    }
    core::string& existing = headers.entries[static_cast<size_t>(index)].value;
    if (replace)
    {
        existing.assign(value);
        return;
    }
    // Joins repeated headers with a comma: "a" followed by "b" becomes "a,b", under the name as
    // first spelled.
    existing += ",";
    existing += value;
}

const core::string* FindHeader(const HeaderHelper& headers, const char* name)
{
    const int32_t index = FindHeaderIndex(headers, name);
    // The pointer leads into the list, so it should not be kept across later changes to the
    // headers.
    return index < 0 ? nullptr : &headers.entries[static_cast<size_t>(index)].value;
}
