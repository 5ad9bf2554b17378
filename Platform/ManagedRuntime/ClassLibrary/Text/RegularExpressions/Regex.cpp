/*
 * Runs .NET regular expressions on std::wregex. A pattern is compiled when its Regex is
 * constructed: Translator rewrites it for the engine's ECMAScript grammar in two passes, and
 * between them NumberGroups maps .NET group numbers to the engine's. A search widens the managed
 * string, calls the engine through Search and turns the result into managed Match objects holding
 * indices into the original string. Matches, Replace and Split collect their matches first through
 * AllMatches, while single matches go through Regex_Run. The native Compiled object belongs to its
 * Regex and is freed by the finalizer.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Text/RegularExpressions/Regex.h"

#include <regex>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
using namespace System::Text::RegularExpressions;

bool Has(RegexOptions options, RegexOptions flag) { return (static_cast<int32_t>(options) & static_cast<int32_t>(flag)) != 0; }

// One UTF-16 unit per wide character, so that positions are the managed string's indices.
std::wstring Widen(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// The native half of a Regex, held there as an untyped pointer. `names` and `engineGroups` run in
// parallel: the index into both is the .NET group number.
struct Compiled
{
    std::wregex regex;
    // For each group number (0 the whole match): its name and the engine's groups that carry it.
    std::vector<std::u16string> names;
    std::vector<std::vector<int32_t>> engineGroups;
};

// What one pass of Translator produces. When `error` is set the pattern is incomplete and must not
// be compiled.
struct Translation
{
    std::wstring pattern;
    std::vector<std::u16string> engineGroupNames;   // by engine group (from 1); empty for unnamed
    std::string error;
    // The caller's options as changed by leading inline options; compile with these, not with the
    // caller's.
    RegexOptions options;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Serves both as the name of an unnamed group and as the digits of a back reference.
std::u16string NumberText(size_t number)
{
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// Unnamed groups are numbered first, in order; named ones after them, one number per name.
void NumberGroups(const std::vector<std::u16string>& engineNames, Compiled& compiled)
{
    compiled.names = { u"0" };
    compiled.engineGroups = { { 0 } };
    // Example: "(?<y>a)(b)(?<y>c)" arrives as the names "y", "", "y". This loop gives "1" to
    // engine group 2; the next one adds "y" as number 2 with engine groups 1 and 3.
    for (size_t i = 0; i < engineNames.size(); ++i)
    {
        if (!engineNames[i].empty())
            continue;
        compiled.names.push_back(NumberText(compiled.names.size()));
        // The engine counts its capturing groups from 1, the list counts from 0.
        compiled.engineGroups.push_back({ static_cast<int32_t>(i + 1) });
    }
    for (size_t i = 0; i < engineNames.size(); ++i)
    {
        if (engineNames[i].empty())
            continue;
        size_t number = 0;
        // A name seen before joins its existing entry. The search also covers the number texts, so
        // a group written as (?<1>...) joins unnamed group 1 if there is one.
        while (number < compiled.names.size() && compiled.names[number] != engineNames[i])
            ++number;
        if (number == compiled.names.size())
        {
            compiled.names.push_back(engineNames[i]);
            compiled.engineGroups.emplace_back();
        }
        compiled.engineGroups[number].push_back(static_cast<int32_t>(i + 1));
    }
}

// Walks the pattern once, left to right, copying what both grammars share and rewriting or
// refusing the rest. It is run twice over the same pattern: without numbering to collect the group
// names, then with numbering to write the back references. Both passes must meet the groups in the
// same order, so what a step emits as a capturing group may not depend on the numbering.
class Translator
{
public:
    // The pattern is kept as a view and the numbering as a pointer, so both must outlive the
    // translator.
    Translator(std::u16string_view pattern, RegexOptions options, const Compiled* numbering)
        : m_Pattern(pattern), m_Numbering(numbering)
    {
        m_Result.options = options;
    }

    Translation Run()
    {
        ReadLeadingOptions();
        // A step has to move `m_At` forward or set the error; otherwise this loop would not end.
        while (m_At < m_Pattern.size() && m_Result.error.empty())
            Step();
        return m_Result;
    }

private:
    bool Option(RegexOptions flag) const { return Has(m_Result.options, flag); }
    // Keeps the first message. Setting it also ends the loop in Run, so callers just return after
    // failing.
    void Fail(const char* message)
    {
        if (m_Result.error.empty())
            m_Result.error = message;
    }
    void Emit(std::u16string_view text) { m_Result.pattern.append(text.begin(), text.end()); }
    void Emit(char16_t c) { m_Result.pattern += static_cast<wchar_t>(c); }

    // "(?imnsx)" at the very start sets options for the whole pattern.
    void ReadLeadingOptions()
    {
        while (m_Pattern.substr(m_At).starts_with(u"(?"))
        {
            size_t end = m_At + 2;
            // Worked on as a copy and stored when the closing parenthesis is found. For "(?i:a)"
            // the colon ends the attempt with nothing changed or consumed, and OpenGroup then
            // refuses the construct.
            int32_t options = static_cast<int32_t>(m_Result.options);
            bool on = true;
            for (; end < m_Pattern.size() && m_Pattern[end] != u')'; ++end)
            {
                const char16_t c = m_Pattern[end];
                // The numbers are the bits of RegexOptions, as the casts here require. With
                // Singleline (16) set, "(?i-s)" goes from 16 to 17 and then, after the minus, to
                // 1.
                const int32_t flag = c == u'i' ? 1 : c == u'm' ? 2 : c == u'n' ? 4 : c == u's' ? 16 : c == u'x' ? 32 : 0;
                if (c == u'-')
                    on = false;
                else if (flag == 0)
                    return;
                else
                    options = on ? (options | flag) : (options & ~flag);
            }
            if (end >= m_Pattern.size())
                return;
            m_Result.options = static_cast<RegexOptions>(options);
            m_At = end + 1;
        }
    }

    void Step()
    {
        // The order matters. Escapes and character classes are consumed whole before the
        // white-space tests, so an escaped space or "#", or one inside brackets, survives
        // IgnorePatternWhitespace.
        const char16_t c = m_Pattern[m_At];
        if (c == u'\\')
            return Escape();
        if (c == u'[')
            return CharacterClass();
        if (c == u'(')
            return OpenGroup();
        // The dot of the ECMAScript grammar does not match line ends, so Singleline needs a class
        // that covers every character.
        if (c == u'.' && Option(RegexOptions::Singleline))
        {
            ++m_At;
            return Emit(u"[\\s\\S]");
        }
        if (Option(RegexOptions::IgnorePatternWhitespace) && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'))
        {
            ++m_At;
            return;
        }
        if (Option(RegexOptions::IgnorePatternWhitespace) && c == u'#')
        {
            // Stops on the line feed itself, which the next step drops as white space.
            while (m_At < m_Pattern.size() && m_Pattern[m_At] != u'\n')
                ++m_At;
            return;
        }
        Emit(c);
        ++m_At;
    }

    void Escape()
    {
        if (m_At + 1 >= m_Pattern.size())
            return Fail("Illegal \\ at end of pattern.");
        const char16_t c = m_Pattern[m_At + 1];
        m_At += 2;
        if (c == u'A')
            return Emit(u'^');
        if (c == u'z' || c == u'Z')
            return Emit(u'$');
        if (c == u'p' || c == u'P' || c == u'G')
            return Fail("Unsupported escape.");
        if (c == u'k' && m_At < m_Pattern.size() && (m_Pattern[m_At] == u'<' || m_Pattern[m_At] == u'\''))
            return NamedBackreference();
        // "\0" is not a reference and falls through to the plain copy below.
        if (IsDigit(c) && c != u'0')
        {
            // Takes all the digits that follow: "\12" asks for group 12 and fails if there is
            // none, with no fallback to group 1.
            size_t number = static_cast<size_t>(c - u'0');
            while (m_At < m_Pattern.size() && IsDigit(m_Pattern[m_At]))
                number = number * 10 + static_cast<size_t>(m_Pattern[m_At++] - u'0');
            return Backreference(NumberText(number));
        }
        Emit(u'\\');
        Emit(c);
    }

    // Called with `m_At` on the opening delimiter, which decides the closing one: "<" pairs with
    // ">", an apostrophe with another.
    void NamedBackreference()
    {
        const char16_t close = m_Pattern[m_At] == u'<' ? u'>' : u'\'';
        const size_t end = m_Pattern.find(close, m_At + 1);
        if (end == std::u16string_view::npos)
            return Fail("Malformed \\k<...> named back reference.");
        const std::u16string name(m_Pattern.substr(m_At + 1, end - m_At - 1));
        m_At = end + 1;
        Backreference(name);
    }

    // The engine's number of the first group carrying the name; checked once numbering is known.
    void Backreference(const std::u16string& name)
    {
        // The first pass cannot know the numbers yet. Its pattern is thrown away and just the
        // names and the error are used, so a placeholder is enough.
        if (m_Numbering == nullptr)
            return Emit(u"\\1");
        // In "(?<y>a)(b)(?<y>c)", "\1" is written as "\2", because unnamed group 1 is the engine's
        // group 2, and "\k<y>" is written as "\1", the first of the groups named y.
        for (size_t i = 0; i < m_Numbering->names.size(); ++i)
        {
            if (m_Numbering->names[i] == name && !m_Numbering->engineGroups[i].empty())
            {
                Emit(u'\\');
                return Emit(NumberText(static_cast<size_t>(m_Numbering->engineGroups[i][0])));
            }
        }
        Fail("Reference to undefined group.");
    }

    // Copied through; a "]" right after the opening bracket is a literal, as written in .NET.
    void CharacterClass()
    {
        Emit(u'[');
        ++m_At;
        if (m_At < m_Pattern.size() && m_Pattern[m_At] == u'^')
        {
            Emit(u'^');
            ++m_At;
        }
        // "[]a]" becomes "[\]a]". Unescaped, the ECMAScript grammar would take "[]" as a complete,
        // empty class.
        if (m_At < m_Pattern.size() && m_Pattern[m_At] == u']')
        {
            Emit(u"\\]");
            ++m_At;
        }
        while (m_At < m_Pattern.size() && m_Pattern[m_At] != u']')
        {
            // Copies the backslash here and the character after it below, so that an escaped "]"
            // does not end the class.
            if (m_Pattern[m_At] == u'\\' && m_At + 1 < m_Pattern.size())
            {
                if (m_Pattern[m_At + 1] == u'p' || m_Pattern[m_At + 1] == u'P')
                    return Fail("Unsupported escape.");
                Emit(m_Pattern[m_At++]);
            }
            else if (m_Pattern[m_At] == u'-' && m_At + 1 < m_Pattern.size() && m_Pattern[m_At + 1] == u'[')
                return Fail("Character class subtraction is not supported.");
            Emit(m_Pattern[m_At++]);
        }
        if (m_At >= m_Pattern.size())
            return Fail("Unterminated [] set.");
        Emit(u']');
        ++m_At;
    }

    // Tells the kinds of parenthesis apart by their first characters. Each capturing "(" that is
    // emitted must add exactly one entry to `engineGroupNames`, because the position in that list
    // is the engine's group number; the non-capturing forms must add none.
    void OpenGroup()
    {
        const std::u16string_view rest = m_Pattern.substr(m_At);
        if (rest.starts_with(u"(?#"))
        {
            // A comment without its closing parenthesis runs to the end of the pattern.
            const size_t end = m_Pattern.find(u')', m_At);
            m_At = end == std::u16string_view::npos ? m_Pattern.size() : end + 1;
            return;
        }
        if (rest.starts_with(u"(?:") || rest.starts_with(u"(?=") || rest.starts_with(u"(?!"))
        {
            Emit(rest.substr(0, 3));
            m_At += 3;
            return;
        }
        // Has to come before the named groups, which begin with the same "(?<" and would read "="
        // or "!" as the start of a name.
        if (rest.starts_with(u"(?<=") || rest.starts_with(u"(?<!"))
            return Fail("Lookbehind is not supported.");
        if (rest.starts_with(u"(?<") || rest.starts_with(u"(?'"))
        {
            const char16_t close = rest[2] == u'<' ? u'>' : u'\'';
            // Positions are relative to `rest`. For "(?<y>a)" the ">" is at 4, the name is the one
            // character from 3, and `m_At` moves on by 5, past the ">". An end of 3 means an empty
            // name.
            const size_t end = rest.find(close, 3);
            if (end == std::u16string_view::npos || end == 3)
                return Fail("Invalid group name.");
            m_Result.engineGroupNames.emplace_back(rest.substr(3, end - 3));
            Emit(u'(');
            m_At += end + 1;
            return;
        }
        if (rest.starts_with(u"(?"))
            return Fail("Unrecognized grouping construct.");
        ++m_At;
        // Named groups were handled above and still capture; plain ones become non-capturing and
        // get no number.
        if (Option(RegexOptions::ExplicitCapture))
            return Emit(u"(?:");
        m_Result.engineGroupNames.emplace_back();
        Emit(u'(');
    }

    std::u16string_view m_Pattern;
    // Null in the first pass.
    const Compiled* m_Numbering;
    // The next character not yet translated.
    size_t m_At = 0;
    Translation m_Result;
};

// Gives messages such as: parsing "[a" - Unterminated [] set. The managed exception names the
// parameter "pattern".
[[noreturn]] void RaiseParse(std::u16string_view pattern, const std::string& message)
{
    const std::string text = "parsing \"" + OrvaneStringToUTF8(System::String_FromView(pattern)) + "\" - " + message;
    System::RaiseArgumentWithParameter(text.c_str(), "pattern");
}

// Translates, numbers, translates again and compiles. The caller owns the returned object; on
// failure nothing is left allocated and a managed argument exception is raised.
Compiled* Compile(std::u16string_view pattern, RegexOptions options)
{
    const Translation first = Translator(pattern, options, nullptr).Run();
    if (!first.error.empty())
        RaiseParse(pattern, first.error);
    Compiled* compiled = new Compiled();
    NumberGroups(first.engineGroupNames, *compiled);
    const Translation final = Translator(pattern, options, compiled).Run();
    auto flags = std::regex_constants::ECMAScript;
    if (Has(final.options, RegexOptions::IgnoreCase))
        flags |= std::regex_constants::icase;
    if (Has(final.options, RegexOptions::Multiline))
        flags |= std::regex_constants::multiline;
    try
    {
        // An error of the second pass, such as a reference to an undefined group, is thrown to
        // share the cleanup below. The error code given here does not reach the user, since the
        // handler prefers the translator's own message.
        if (!final.error.empty())
            throw std::regex_error(std::regex_constants::error_backref);
        compiled->regex.assign(final.pattern, flags);
    }
    catch (const std::regex_error& error)
    {
        // RaiseParse does not return, so the native object has to be deleted first.
        delete compiled;
        RaiseParse(pattern, final.error.empty() ? error.what() : final.error);
    }
    return compiled;
}

// Checks the regex for null before reading its field, then casts the untyped pointer back to the
// type ctorOptions stored.
const Compiled& CompiledOf(Regex* regex)
{
    if (regex == nullptr)
        OrvaneRaiseNullReference();
    return *static_cast<const Compiled*>(regex->_compiled);
}

// Returns its argument, so that the check can stand inside an expression, as in Regex_Run.
OrvaneString* CheckedInput(OrvaneString* input)
{
    if (input == nullptr)
        OrvaneRaiseArgumentNull("input");
    return input;
}

// One search of the engine from `start`; the engine's recursion limits surface as a managed exception.
bool Search(const Compiled& compiled, const std::wstring& subject, size_t start, std::wsmatch& match)
{
    // Past the start there is a character before the first one searched, and the engine must be
    // told so to judge word boundaries: in "ab" searched from 1, "\b" must not match between the
    // two letters. At 0 the flag must stay off, as nothing may be read before the beginning.
    const auto flags = start > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
    try
    {
        return std::regex_search(subject.begin() + static_cast<std::ptrdiff_t>(start), subject.end(), match, compiled.regex, flags);
    }
    catch (const std::regex_error&)
    {
        System::RaiseNew<System::NotSupportedException>("The regular expression is too complex for this input.");
    }
}

// Fills in one .NET group from the engine's result. `into` lets the Match serve as its own group
// 0; without it a new Group is made. A group that took no part keeps its name but stays
// unsuccessful, with length 0.
Group* MakeGroup(OrvaneString* input, const std::wstring& subject, const std::wsmatch& match, const Compiled& compiled, size_t number, Group* into)
{
    Group* group = into != nullptr ? into : OrvaneNew<Group>();
    group->_text = input;
    group->_name = System::String_FromView(compiled.names[number]);
    // With several groups of one name, the last one that took part counts.
    for (int32_t engine : compiled.engineGroups[number])
    {
        if (static_cast<size_t>(engine) >= match.size() || !match[engine].matched)
            continue;
        group->_success = true;
        // Measured from the beginning of the subject, not from where the search started, so the
        // index fits the managed string directly.
        group->_index = static_cast<int32_t>(match[engine].first - subject.begin());
        group->_length = static_cast<int32_t>(match[engine].length());
    }
    return group;
}

// `match` holds iterators into `subject`, so both must be alive during this call. The result keeps
// plain indices and does not need them afterwards.
Match* MakeMatch(Regex* regex, OrvaneString* input, const std::wstring& subject, const std::wsmatch& match)
{
    const Compiled& compiled = CompiledOf(regex);
    Match* result = OrvaneNew<Match>();
    result->_regex = regex;
    result->_groups = OrvaneNewArrayOf<Group*>(static_cast<int64_t>(compiled.names.size()));
    for (size_t number = 0; number < compiled.names.size(); ++number)
        result->_groups->Elements()[number] = MakeGroup(input, subject, match, compiled, number, number == 0 ? result : nullptr);
    // Must follow the loop, which fills in the span of `result` as group 0. A match at 3 of length
    // 2 continues at 5; an empty one at 3 continues at 4, as it would otherwise be found again for
    // ever.
    result->_nextStart = result->_index + (result->_length == 0 ? 1 : result->_length);
    return result;
}

// Every match from the start, each empty match moving the next search one character on.
std::vector<Match*> AllMatches(Regex* regex, OrvaneString* input, int32_t limit)
{
    const Compiled& compiled = CompiledOf(regex);
    const std::wstring subject = Widen(System::String_View(input));
    std::vector<Match*> matches;
    size_t start = 0;
    std::wsmatch found;
    // A start equal to the length is still tried. "a*" on "ba" gives an empty match at 0, "a" at 1
    // and an empty match at 2; the next start, 3, ends the loop. A negative limit means no limit.
    while (start <= subject.size() && (limit < 0 || static_cast<int32_t>(matches.size()) < limit) && Search(compiled, subject, start, found))
    {
        matches.push_back(MakeMatch(regex, input, subject, found));
        start = static_cast<size_t>(matches.back()->_nextStart);
    }
    return matches;
}

// A number out of range or a group that took no part adds nothing.
void AppendGroup(std::u16string& out, Match* match, int32_t number)
{
    if (number >= 0 && number < match->_groups->Length() && match->_groups->Elements()[number]->_success)
        out += System::String_View(match->_groups->Elements()[number]->get_Value());
}

// Expands one replacement pattern for a match.
void Substitute(std::u16string& out, std::u16string_view replacement, Match* match, std::u16string_view input)
{
    for (size_t i = 0; i < replacement.size(); ++i)
    {
        const char16_t c = replacement[i];
        // A "$" at the very end has nothing to introduce and is copied as it is.
        if (c != u'$' || i + 1 >= replacement.size())
        {
            out += c;
            continue;
        }
        const char16_t next = replacement[i + 1];
        if (next == u'$')
            out += u'$';
        else if (next == u'&')
            AppendGroup(out, match, 0);
        else if (next == u'`')
            out += input.substr(0, static_cast<size_t>(match->_index));
        else if (next == u'\'')
            out += input.substr(static_cast<size_t>(match->_index + match->_length));
        else if (next == u'_')
            out += input;
        else if (next == u'+')
            AppendGroup(out, match, match->_groups->Length() - 1);
        else if (IsDigit(next))
        {
            // As many digits as still name an existing group.
            size_t end = i + 1;
            int32_t number = 0;
            // With groups 0 and 1, "$12" takes the 1, stops because 12 is not below 2, and leaves
            // the "2" as ordinary text.
            while (end < replacement.size() && IsDigit(replacement[end]) && number * 10 + (replacement[end] - u'0') < match->_groups->Length())
                number = number * 10 + (replacement[end++] - u'0');
            // Not even the first digit names a group: the "$" is copied and the digits follow as
            // ordinary text, so "$5" stays "$5".
            if (end == i + 1)
            {
                out += c;
                continue;
            }
            AppendGroup(out, match, number);
            i = end - 1;
            continue;
        }
        else if (next == u'{' && replacement.find(u'}', i + 2) != std::u16string_view::npos)
        {
            const size_t close = replacement.find(u'}', i + 2);
            OrvaneString* name = System::String_FromView(replacement.substr(i + 2, close - i - 2));
            Group* group = match->get_Groups()->get_ItemName(name);
            // The empty name marks the placeholder for an unknown group, whose reference stays in
            // the text as written. A known group that took no part adds nothing.
            if (!group->_success && System::String_Equals(group->_name, System::String_Empty))
                out += replacement.substr(i, close - i + 1);
            else if (group->_success)
                out += System::String_View(group->get_Value());
            i = close;
            continue;
        }
        else
        {
            out += c;
            continue;
        }
        // Skips the character after the "$". The branches that consumed more, or less, have set
        // `i` themselves and continued.
        ++i;
    }
}

// Copies the text between matches and lets `replacement(out, match, text)` append what goes in
// place of each match. `count` limits the number of replacements: -1 means no limit, and 0 returns
// the input string itself.
template<class Replacement>
OrvaneString* ReplaceMatches(Regex* regex, OrvaneString* input, int32_t count, Replacement replacement)
{
    CheckedInput(input);
    if (count < -1)
        System::RaiseArgumentOutOfRange("count", "Count cannot be less than -1.");
    if (count == 0)
        return input;
    const std::u16string_view text = System::String_View(input);
    std::u16string out;
    size_t previous = 0;
    // The matches are all found before the first replacement is made, so a callback runs after the
    // searching is over.
    for (Match* match : AllMatches(regex, input, count))
    {
        // Matches come in order and do not overlap, so the difference cannot go below zero. The
        // character stepped over after an empty match is copied here too, as part of the next gap.
        out += text.substr(previous, static_cast<size_t>(match->_index) - previous);
        replacement(out, match, text);
        previous = static_cast<size_t>(match->_index + match->_length);
    }
    out += text.substr(previous);
    return System::String_FromView(out);
}

// Compiles the pattern anew for each static call; nothing is cached, so repeated use of one
// pattern is cheaper with a Regex object. A bad pattern raises before the input is looked at.
Regex* Temporary(OrvaneString* pattern, RegexOptions options)
{
    Regex* regex = OrvaneNew<Regex>();
    regex->ctorOptions(pattern, options);
    return regex;
}

// Frees the native object ctorOptions stored. Clearing the pointer makes a second call harmless,
// since deleting null does nothing.
void Regex_Finalize(Regex* self)
{
    delete static_cast<Compiled*>(self->_compiled);
    self->_compiled = nullptr;
}

OrvaneString* Regex_ToString(Regex* self) { return self->_pattern; }
// The constructor's options; those set inside the pattern, as by "(?i)", are not included.
RegexOptions Regex_get_Options(Regex* self) { return self->_options; }
}

namespace System::Text::RegularExpressions
{
OrvaneString* MatchEvaluator::Invoke(Match* match) { return OrvaneDelegateInvoke<OrvaneString*>(this, match); }

void Regex::ctorOptions(OrvaneString* pattern, RegexOptions options)
{
    if (pattern == nullptr)
        OrvaneRaiseArgumentNull("pattern");
    // The mask admits bits 0 to 6, 8 and 9. Bit 7 and everything from bit 10 up, which includes
    // negative values, are refused.
    if ((static_cast<uint32_t>(options) & ~0x37Fu) != 0)
        RaiseArgumentOutOfRange("options", nullptr);
    _pattern = pattern;
    _options = options;
    _compiled = Compile(String_View(pattern), options);
}

// One search from `start`, used by Match, IsMatch and NextMatch. A start equal to the length is
// allowed. The whole input is widened on each call, so stepping through a long text with NextMatch
// repeats that work, while Matches does it once.
Match* Regex_Run(Regex* regex, OrvaneString* input, int32_t start)
{
    const Compiled& compiled = CompiledOf(regex);
    if (start < 0 || start > String_get_Length(CheckedInput(input)))
        RaiseArgumentOutOfRange("startat", "Start index cannot be less than 0 or greater than input length.");
    const std::wstring subject = Widen(String_View(input));
    std::wsmatch found;
    if (!Search(compiled, subject, static_cast<size_t>(start), found))
        return Match::get_Empty();
    return MakeMatch(regex, input, subject, found);
}

// Relies on the shared empty match being unsuccessful; a complete Match is built even though one
// flag is read.
bool Regex::IsMatch(OrvaneString* input) { return MatchFirst(input)->_success; }
Match* Regex::MatchFirst(OrvaneString* input) { return Regex_Run(this, input, 0); }
Match* Regex::MatchFrom(OrvaneString* input, int32_t start) { return Regex_Run(this, input, start); }

// Finds the matches at once rather than while the collection is read, so its count is fixed from
// the start.
MatchCollection* Regex::Matches(OrvaneString* input)
{
    const std::vector<Match*> matches = AllMatches(this, CheckedInput(input), -1);
    MatchCollection* collection = OrvaneNew<MatchCollection>();
    collection->_matches = OrvaneNewArrayOf<Match*>(static_cast<int64_t>(matches.size()));
    for (size_t i = 0; i < matches.size(); ++i)
        collection->_matches->Elements()[i] = matches[i];
    return collection;
}

OrvaneString* Regex::Replace(OrvaneString* input, OrvaneString* replacement) { return ReplaceCount(input, replacement, -1); }

OrvaneString* Regex::ReplaceCount(OrvaneString* input, OrvaneString* replacement, int32_t count)
{
    if (replacement == nullptr)
        OrvaneRaiseArgumentNull("replacement");
    // Copied once here; the callback expands it anew for each match.
    const std::u16string pattern(String_View(replacement));
    return ReplaceMatches(this, input, count, [&](std::u16string& out, Match* match, std::u16string_view text) { Substitute(out, pattern, match, text); });
}

OrvaneString* Regex::ReplaceEvaluator(OrvaneString* input, MatchEvaluator* evaluator)
{
    if (evaluator == nullptr)
        OrvaneRaiseArgumentNull("evaluator");
    // The evaluator's text goes in as it is: "$1" in it has no special meaning, unlike in a
    // replacement pattern.
    return ReplaceMatches(this, input, -1, [&](std::u16string& out, Match* match, std::u16string_view) { out += String_View(evaluator->Invoke(match)); });
}

// Gives the text between the matches, with the groups that took part placed in between: "a-b"
// split by "-" is "a", "b", and by "(-)" it is "a", "-", "b".
OrvaneArrayOf<OrvaneString*>* Regex::Split(OrvaneString* input)
{
    const std::u16string_view text = String_View(CheckedInput(input));
    std::vector<OrvaneString*> pieces;
    size_t previous = 0;
    for (Match* match : AllMatches(this, input, -1))
    {
        pieces.push_back(String_FromView(text.substr(previous, static_cast<size_t>(match->_index) - previous)));
        for (int32_t number = 1; number < match->_groups->Length(); ++number)
        {
            if (match->_groups->Elements()[number]->_success)
                pieces.push_back(match->_groups->Elements()[number]->get_Value());
        }
        previous = static_cast<size_t>(match->_index + match->_length);
    }
    // The rest after the last match is added even when empty. Without a match it is the whole
    // input, so the result has at least one piece.
    pieces.push_back(String_FromView(text.substr(previous)));
    OrvaneArrayOf<OrvaneString*>* array = OrvaneNewArrayOf<OrvaneString*>(static_cast<int64_t>(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i)
        array->Elements()[i] = pieces[i];
    return array;
}

bool Regex::StaticIsMatch(OrvaneString* input, OrvaneString* pattern) { return StaticIsMatchOptions(input, pattern, RegexOptions::None); }
bool Regex::StaticIsMatchOptions(OrvaneString* input, OrvaneString* pattern, RegexOptions options) { return Temporary(pattern, options)->IsMatch(input); }
Match* Regex::StaticMatch(OrvaneString* input, OrvaneString* pattern) { return StaticMatchOptions(input, pattern, RegexOptions::None); }
Match* Regex::StaticMatchOptions(OrvaneString* input, OrvaneString* pattern, RegexOptions options) { return Temporary(pattern, options)->MatchFirst(input); }
MatchCollection* Regex::StaticMatches(OrvaneString* input, OrvaneString* pattern) { return Temporary(pattern, RegexOptions::None)->Matches(input); }

OrvaneString* Regex::StaticReplace(OrvaneString* input, OrvaneString* pattern, OrvaneString* replacement)
{
    return StaticReplaceOptions(input, pattern, replacement, RegexOptions::None);
}

OrvaneString* Regex::StaticReplaceOptions(OrvaneString* input, OrvaneString* pattern, OrvaneString* replacement, RegexOptions options)
{
    return Temporary(pattern, options)->Replace(input, replacement);
}

OrvaneString* Regex::StaticReplaceEvaluator(OrvaneString* input, OrvaneString* pattern, MatchEvaluator* evaluator)
{
    return Temporary(pattern, RegexOptions::None)->ReplaceEvaluator(input, evaluator);
}

OrvaneArrayOf<OrvaneString*>* Regex::StaticSplit(OrvaneString* input, OrvaneString* pattern) { return Temporary(pattern, RegexOptions::None)->Split(input); }

// Makes a text match itself literally: "a.b" becomes "a\.b". Spaces, "#" and the control
// characters are escaped too, so that the result also holds under IgnorePatternWhitespace. "]" and
// "}" are left alone.
OrvaneString* Regex::Escape(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("str");
    std::u16string out;
    for (char16_t c : String_View(text))
    {
        if (c == u'\t')
            out += u"\\t";
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == u'\f')
            out += u"\\f";
        else if (c == u' ')
            out += u"\\ ";
        else if (std::u16string_view(u"\\*+?|{[()^$.#").find(c) != std::u16string_view::npos)
            out += { u'\\', c };
        else
            out += c;
    }
    return String_FromView(out);
}
}

ORVANE_CLASS(System::Text::RegularExpressions::RegexOptions, "System.Text.RegularExpressions", "RegexOptions", "System.dll", System::Enum)
{
    ORVANE_ATTRIBUTE(System::FlagsAttribute);
}

ORVANE_CLASS(System::Text::RegularExpressions::MatchEvaluator, "System.Text.RegularExpressions", "MatchEvaluator", "System.dll", System::MulticastDelegate)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::Text::RegularExpressions::MatchEvaluator::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::Text::RegularExpressions::Regex, "System.Text.RegularExpressions", "Regex", "System.dll", System::Object)
{
    using System::Text::RegularExpressions::Regex;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(_pattern, kOrvaneFieldPrivate);
    ORVANE_FIELD(_options, kOrvaneFieldPrivate);
    // A pointer into native memory means nothing outside this process, so it is kept out of
    // serialization.
    ORVANE_FIELD(_compiled, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &Regex::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Regex::ctorOptions, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the finalizer's slot; this is what releases the compiled pattern.
    ORVANE_METHOD("Finalize", &Regex_Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("ToString", &Regex_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_Options", &Regex_get_Options, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsMatch", &Regex::IsMatch, kOrvaneInstance, kOrvaneNotVirtual);
    // The C++ names differ from one another, but managed code sees overloads of "Match", told
    // apart by their parameters and by being instance or static. The same goes for the other
    // repeated names.
    ORVANE_METHOD("Match", &Regex::MatchFirst, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Match", &Regex::MatchFrom, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Matches", &Regex::Matches, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &Regex::Replace, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &Regex::ReplaceCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &Regex::ReplaceEvaluator, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Split", &Regex::Split, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsMatch", &Regex::StaticIsMatch, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsMatch", &Regex::StaticIsMatchOptions, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Match", &Regex::StaticMatch, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Match", &Regex::StaticMatchOptions, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Matches", &Regex::StaticMatches, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &Regex::StaticReplace, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &Regex::StaticReplaceOptions, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &Regex::StaticReplaceEvaluator, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Split", &Regex::StaticSplit, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Escape", &Regex::Escape, kOrvaneStatic, kOrvaneNotVirtual);
}
