#include "Modules/TextRendering/FormatTag.h"

#include <cstdio>
#include <string>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Math/Color/ColorUtility.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Position in the table is the tag id; ids 6 to 9 only mean something as quad attributes.
const char* const kTagNames[] = { "b", "i", "color", "size", "material", "quad", "x", "y", "width", "height" };
enum { kTagCount = 10, kFirstAttributeOnlyTag = 6, kColorTag = 2, kSizeTag = 3, kMaterialTag = 4, kQuadTag = 5 };
const int32_t kOpeningFlags[kTagCount] = { kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatQuad, 0, 0, 0, 0 };

char LowByte(char16_t unit) { return static_cast<char>(unit & 0xFF); }

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool NameMatchesAt(const char16_t* text, int32_t length, int32_t position, const char* name, int32_t& end)
{
    int32_t at = position;
    for (const char* letter = name; *letter != 0; ++letter, ++at)
    {
        if (at >= length || FoldCase(LowByte(text[at])) != *letter)
            return false;
    }
    end = at;
    return true;
}

// The tag id at text[position] ("<" or "</" then a name then "=", ">" or, for quad, a space), with
// position moved past the name; -1 with position unchanged when there is none.
int32_t MatchTagName(const char16_t* text, int32_t length, int32_t& position, bool& closing)
{
    if (text[position] != u'<' || position + 1 >= length)
        return -1;
    int32_t at = position + 1;
    closing = text[at] == u'/';
    if (closing)
        ++at;
    for (int32_t id = 0; id < kTagCount; ++id)
    {
        int32_t end = 0;
        if (!NameMatchesAt(text, length, at, kTagNames[id], end) || end >= length)
            continue;
        const char16_t next = text[end];
        if ((next == u'=' && !closing) || next == u'>' || (next == u' ' && id == kQuadTag))
        {
            position = end;
            return id;
        }
    }
    return -1;
}

int32_t MatchAttributeName(const char16_t* text, int32_t length, int32_t& position)
{
    for (int32_t id = 0; id < kTagCount; ++id)
    {
        int32_t end = 0;
        if (NameMatchesAt(text, length, position, kTagNames[id], end) && end < length && text[end] == u'=')
        {
            position = end;
            return id;
        }
    }
    return -1;
}

// The value after "=", as bytes, up to ">" or the end (or a space for quad attributes); matching
// quotes around a value of three or more bytes are dropped.
std::string ReadValue(const char16_t* text, int32_t length, int32_t& position, bool stopAtSpace)
{
    std::string value;
    if (position >= length || text[position] != u'=')
        return value;
    ++position;
    while (position < length && text[position] != u'>' && !(stopAtSpace && text[position] == u' '))
        value.push_back(LowByte(text[position++]));
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

PackedColorRGBA ColorOrWhite(const std::string& value)
{
    PackedColorRGBA color;
    if (!ParseHtmlColor(core::string(value.c_str()), &color))
        color = PackedColorRGBA(255, 255, 255, 255);
    return color;
}

float ReadFloat(const std::string& value)
{
    float result = 0.0f;
    std::sscanf(value.c_str(), "%f", &result);
    return result;
}

void ReadQuadAttributes(const char16_t* text, int32_t length, int32_t& position, FormatTag& tag)
{
    while (position < length && text[position] != u'>')
    {
        const int32_t id = MatchAttributeName(text, length, position);
        if (id < 0)
        {
            ++position;
            continue;
        }
        const std::string value = ReadValue(text, length, position, true);
        switch (id)
        {
            case kColorTag: tag.color = ColorOrWhite(value); tag.flags |= kFormatColor; break;
            case kSizeTag: tag.size = StringToInt(value.c_str(), value.size()); tag.flags |= kFormatSize; break;
            case kMaterialTag: tag.material = StringToInt(value.c_str(), value.size()); tag.flags |= kFormatMaterial; break;
            case 6: tag.x = ReadFloat(value); break;
            case 7: tag.y = ReadFloat(value); break;
            case 8: tag.width = ReadFloat(value); break;
            case 9: tag.height = ReadFloat(value); break;
            default: break;
        }
    }
}

bool TagsNest(const dynamic_array<FormatTag>& tags)
{
    dynamic_array<int32_t> open(kMemTempAlloc);
    for (const FormatTag& tag : tags)
    {
        if ((tag.flags & kFormatClosing) == 0)
        {
            open.push_back(tag.flags);
            continue;
        }
        if (open.empty() || (tag.flags & ~kFormatClosing) != open.back())
            return false;
        open.pop_back();
    }
    return open.empty();
}
}

void ParseRichText(const char16_t* text, int32_t length, dynamic_array<FormatTag>& tags)
{
    tags.clear();
    for (int32_t position = 0; position < length; ++position)
    {
        const int32_t start = position;
        bool closing = false;
        const int32_t id = MatchTagName(text, length, position, closing);
        if (id < 0)
            continue;
        FormatTag tag {};
        tag.start = start;
        tag.flags = id >= kFirstAttributeOnlyTag ? kFormatClosing : kOpeningFlags[id] | (closing ? kFormatClosing : 0);
        if (!closing)
        {
            if (id == kQuadTag)
                ReadQuadAttributes(text, length, position, tag);
            else if (id == kColorTag)
                tag.color = ColorOrWhite(ReadValue(text, length, position, false));
            else if (id == kSizeTag || id == kMaterialTag)
            {
                const std::string value = ReadValue(text, length, position, false);
                (id == kSizeTag ? tag.size : tag.material) = StringToInt(value.c_str(), value.size());
            }
        }
        tag.length = position - start + 1;
        tags.push_back(tag);
        if (id == kQuadTag && !closing)
        {
            FormatTag closingRecord = tag;
            closingRecord.length = 0;
            closingRecord.flags |= kFormatClosing;
            tags.push_back(closingRecord);
        }
    }
    if (!TagsNest(tags))
        tags.clear();
}

void ApplyFormatTag(const FormatTag& tag, dynamic_array<FormatState>& stack)
{
    if ((tag.flags & kFormatClosing) != 0)
    {
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    FormatState state = stack.back();
    if (tag.flags & kFormatBold)
        state.style |= 1;
    if (tag.flags & kFormatItalic)
        state.style |= 2;
    if (tag.flags & kFormatColor)
        state.color = tag.color;
    if (tag.flags & kFormatSize)
        state.size = tag.size;
    if (tag.flags & kFormatMaterial)
        state.material = tag.material;
    stack.push_back(state);
}
