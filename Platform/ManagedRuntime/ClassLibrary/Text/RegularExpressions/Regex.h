#pragma once
// System.Text.RegularExpressions.Regex over the standard library's ECMAScript engine: the
// pattern's .NET syntax is translated first (named groups and their numbering, \A \z \Z, \k<name>,
// leading inline options, Singleline's dot, IgnorePatternWhitespace, ExplicitCapture). Patterns
// the engine cannot express (lookbehind, scoped inline options, Unicode categories) raise
// ArgumentException when the Regex is made. Character classes such as \w and case folding are ASCII.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/RegularExpressions/Match.h"

namespace System::Text::RegularExpressions
{
// System.Text.RegularExpressions.RegexOptions
enum class RegexOptions : int32_t
{
    None = 0,
    IgnoreCase = 1,
    Multiline = 2,
    ExplicitCapture = 4,
    Compiled = 8,
    Singleline = 16,
    IgnorePatternWhitespace = 32,
    RightToLeft = 64,
    ECMAScript = 256,
    CultureInvariant = 512,
};

// string MatchEvaluator(Match match)
struct MatchEvaluator : MulticastDelegate
{
    OrvaneString* Invoke(Match* match);
};

struct Regex : OrvaneObject
{
    OrvaneString* _pattern;
    RegexOptions _options;
    void* _compiled;            // the native engine's program; freed by the finalizer

    // ArgumentNullException for null, ArgumentException for a pattern that does not parse.
    void ctor(OrvaneString* pattern) { ctorOptions(pattern, RegexOptions::None); }
    void ctorOptions(OrvaneString* pattern, RegexOptions options);

    // Each raises ArgumentNullException for a null input; a start outside it raises ArgumentOutOfRangeException.
    bool IsMatch(OrvaneString* input);
    Match* MatchFirst(OrvaneString* input);
    Match* MatchFrom(OrvaneString* input, int32_t start);
    MatchCollection* Matches(OrvaneString* input);
    // "$1", "$0", "$&", "${name}", "$$", "$`", "$'", "$+", "$_" in the replacement.
    OrvaneString* Replace(OrvaneString* input, OrvaneString* replacement);
    // At most `count` replacements; -1 replaces all.
    OrvaneString* ReplaceCount(OrvaneString* input, OrvaneString* replacement, int32_t count);
    OrvaneString* ReplaceEvaluator(OrvaneString* input, MatchEvaluator* evaluator);
    // The pieces between matches, with the text of each successful capture group in between.
    OrvaneArrayOf<OrvaneString*>* Split(OrvaneString* input);

    static bool StaticIsMatch(OrvaneString* input, OrvaneString* pattern);
    static bool StaticIsMatchOptions(OrvaneString* input, OrvaneString* pattern, RegexOptions options);
    static Match* StaticMatch(OrvaneString* input, OrvaneString* pattern);
    static Match* StaticMatchOptions(OrvaneString* input, OrvaneString* pattern, RegexOptions options);
    static MatchCollection* StaticMatches(OrvaneString* input, OrvaneString* pattern);
    static OrvaneString* StaticReplace(OrvaneString* input, OrvaneString* pattern, OrvaneString* replacement);
    static OrvaneString* StaticReplaceOptions(OrvaneString* input, OrvaneString* pattern, OrvaneString* replacement, RegexOptions options);
    static OrvaneString* StaticReplaceEvaluator(OrvaneString* input, OrvaneString* pattern, MatchEvaluator* evaluator);
    static OrvaneArrayOf<OrvaneString*>* StaticSplit(OrvaneString* input, OrvaneString* pattern);
    // Escapes the characters that have a meaning in patterns.
    static OrvaneString* Escape(OrvaneString* text);
};

// The first match at or after `start` (Match.Empty when none).
Match* Regex_Run(Regex* regex, OrvaneString* input, int32_t start);
}
