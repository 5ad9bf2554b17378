/*
 * Answers questions about finished regular-expression searches: the text of a span, its groups,
 * and the match that follows. The accessors read what the search has already stored, and NextMatch
 * alone goes back to the engine, through Regex_Run. A group lookup that finds nothing hands out a
 * fresh unsuccessful group, while a failed search is represented by one shared empty match. The
 * blocks at the end register the types with their fields and methods under their .NET names.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Text/RegularExpressions/Match.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/RegularExpressions/Regex.h"

namespace
{
using namespace System::Text::RegularExpressions;

// Sets neither `_success` nor the span, so it relies on OrvaneNew giving cleared fields. The empty
// name matters: Substitute in Regex.cpp uses it to tell an unknown group name from a known group
// that took no part.
Group* UnsuccessfulGroup()
{
    Group* group = OrvaneNew<Group>();
    group->_text = System::String_Empty;
    group->_name = System::String_Empty;
    return group;
}

// Group and Match register no ToString of their own and have Capture as their base.
OrvaneString* Capture_ToString(Capture* self) { return self->get_Value(); }
}

namespace System::Text::RegularExpressions
{
Match* Match::s_Empty = nullptr;

// The text is cut out on demand; a capture stores just the input and two numbers. An unsuccessful
// group has length 0 and so gives the empty string.
OrvaneString* Capture::get_Value() { return _text == nullptr || _length == 0 ? String_Empty : String_SubstringLength(_text, _index, _length); }

Match* Match::get_Empty()
{
    // Built on first use and shared from then on, so nobody may write to it. `_regex` stays unset,
    // which makes NextMatch on the empty match answer the empty match again.
    if (s_Empty == nullptr)
    {
        Match* empty = OrvaneNew<Match>();
        empty->_text = String_Empty;
        empty->_name = OrvaneNewString("0");
        empty->_groups = OrvaneNewArrayOf<Group*>(1);
        // Group 0 is the match itself, as in MakeMatch, so Groups[0] works after a failed search
        // too.
        empty->_groups->Elements()[0] = empty;
        s_Empty = empty;
    }
    return s_Empty;
}

GroupCollection* Match::get_Groups()
{
    // A new wrapper for each call, over the same group array; two calls give different collection
    // objects with identical groups.
    GroupCollection* groups = OrvaneNew<GroupCollection>();
    groups->_match = this;
    return groups;
}

Match* Match::NextMatch()
{
    // After an empty match at the end of the input, `_nextStart` is length + 1, which Regex_Run
    // would reject as out of range. A start equal to the length is still searched, since an empty
    // match may lie there.
    if (_regex == nullptr || _nextStart > String_get_Length(_text))
        return get_Empty();
    return Regex_Run(_regex, _text, _nextStart);
}

Group* GroupCollection::get_Item(int32_t number)
{
    if (number < 0 || number >= get_Count())
        return UnsuccessfulGroup();
    return _match->_groups->Elements()[number];
}

Group* GroupCollection::get_ItemName(OrvaneString* name)
{
    // Unnamed groups carry their number as name, so "0" or "1" can be looked up here as well.
    for (int32_t i = 0; i < get_Count(); ++i)
    {
        Group* group = _match->_groups->Elements()[i];
        if (String_Equals(group->_name, name))
            return group;
    }
    return UnsuccessfulGroup();
}

Match* MatchCollection::get_Item(int32_t index)
{
    // Stricter than the group lookups: a bad index raises instead of giving a placeholder.
    if (index < 0 || index >= get_Count())
        RaiseArgumentOutOfRange("i", "Index was out of range. Must be non-negative and less than the size of the collection.");
    return _matches->Elements()[index];
}
}

ORVANE_CLASS(System::Text::RegularExpressions::Capture, "System.Text.RegularExpressions", "Capture", "System.dll", System::Object)
{
    using System::Text::RegularExpressions::Capture;
    ORVANE_FIELD(_text, kOrvaneFieldPrivate);
    ORVANE_FIELD(_index, kOrvaneFieldPrivate);
    ORVANE_FIELD(_length, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Index", &Capture::get_Index, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Length", &Capture::get_Length, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Value", &Capture::get_Value, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &Capture_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
}

ORVANE_CLASS(System::Text::RegularExpressions::Group, "System.Text.RegularExpressions", "Group", "System.dll", System::Text::RegularExpressions::Capture)
{
    using System::Text::RegularExpressions::Group;
    ORVANE_FIELD(_name, kOrvaneFieldPrivate);
    ORVANE_FIELD(_success, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Success", &Group::get_Success, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Name", &Group::get_Name, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Text::RegularExpressions::Match, "System.Text.RegularExpressions", "Match", "System.dll", System::Text::RegularExpressions::Group)
{
    using System::Text::RegularExpressions::Match;
    ORVANE_FIELD(_regex, kOrvaneFieldPrivate);
    ORVANE_FIELD(_groups, kOrvaneFieldPrivate);
    ORVANE_FIELD(_nextStart, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_Empty, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Empty", &Match::get_Empty, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Groups", &Match::get_Groups, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("NextMatch", &Match::NextMatch, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Text::RegularExpressions::GroupCollection, "System.Text.RegularExpressions", "GroupCollection", "System.dll", System::Object)
{
    using System::Text::RegularExpressions::GroupCollection;
    ORVANE_FIELD(_match, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Count", &GroupCollection::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Item", &GroupCollection::get_Item, kOrvaneInstance, kOrvaneNotVirtual);
    // Shares its managed name with the overload above; the parameter, a number or a string, tells
    // them apart.
    ORVANE_METHOD("get_Item", &GroupCollection::get_ItemName, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Text::RegularExpressions::MatchCollection, "System.Text.RegularExpressions", "MatchCollection", "System.dll", System::Object)
{
    using System::Text::RegularExpressions::MatchCollection;
    ORVANE_FIELD(_matches, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_Count", &MatchCollection::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Item", &MatchCollection::get_Item, kOrvaneInstance, kOrvaneNotVirtual);
}
