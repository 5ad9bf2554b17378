#pragma once
// System.Text.RegularExpressions: the results of a regular expression's search. Capture, Group
// and Match are spans of the input; a Match holds its groups by number (0 the whole match); the
// collections give them by index, and groups by name.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Text::RegularExpressions
{
struct Regex;

struct Capture : OrvaneObject
{
    OrvaneString* _text;        // the whole input
    int32_t _index;
    int32_t _length;

    int32_t get_Index() { return _index; }
    int32_t get_Length() { return _length; }
    OrvaneString* get_Value();
};

struct Group : Capture
{
    OrvaneString* _name;
    bool _success;

    bool get_Success() { return _success; }
    OrvaneString* get_Name() { return _name; }
};

struct GroupCollection;

struct Match : Group
{
    Regex* _regex;                              // null for Match.Empty
    OrvaneArrayOf<Group*>* _groups;             // by group number, this match first
    int32_t _nextStart;                         // where NextMatch searches from

    static Match* s_Empty;
    static Match* get_Empty();
    GroupCollection* get_Groups();
    // The next match after this one, Match.Empty once there is none.
    Match* NextMatch();
};

struct GroupCollection : OrvaneObject
{
    Match* _match;

    int32_t get_Count() { return _match->_groups->Length(); }
    // A group number or name that does not exist gives an unsuccessful group, not an error.
    Group* get_Item(int32_t number);
    Group* get_ItemName(OrvaneString* name);
};

struct MatchCollection : OrvaneObject
{
    OrvaneArrayOf<Match*>* _matches;

    int32_t get_Count() { return _matches->Length(); }
    // ArgumentOutOfRangeException outside 0..Count-1.
    Match* get_Item(int32_t index);
};
}
