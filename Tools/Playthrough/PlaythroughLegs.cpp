/*
 * Turns the text of a legs file into launches, legs and steps, or into one error.
 * ParsePlaythroughLegs takes the text line by line: SplitWords cuts a line, and its first word
 * picks the reader, with ReadStep passing an expect line on to ReadExpectation. The result itself
 * is the state between lines: a step joins the last leg of the last launch, so the order of the
 * file matters. Readers fill a step or a cause, and the parser adds the file and line. Parsing
 * stops at the first malformed line, and what was read before it stays in legs.
 */
#include "Tools/Playthrough/PlaythroughLegs.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "Runtime/Math/FloatMath.h"

namespace
{
// The line's words; a word in double quotes keeps its spaces. rests[i] is the line from word i
// on, without the quotes of a quoted text (the text arguments).
struct Words
{
    std::vector<std::string> words;
    std::vector<std::string> rests;
    // Set when a quote has no partner. words is then one shorter than rests, so test this before
    // using either.
    bool unterminatedQuote = false;
};

// Walks the line once with at as the cursor. A quote has a meaning only where a word begins: tap
// "Main Camera" 0.25 1 gives the four words tap, Main Camera, 0.25 and 1, while ab"c keeps its
// quote as a plain character. A quoted word cannot itself contain a quote.
Words SplitWords(const std::string& line)
{
    Words split;
    size_t at = 0;
    while (true)
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size())
            break;
        // Pushed before the word is cut, so that rests[i] and words[i] share an index, which the
        // readers of free text rely on.
        split.rests.push_back(line.substr(at));
        if (line[at] == '"')
        {
            const size_t close = line.find('"', at + 1);
            if (close == std::string::npos)
            {
                split.unterminatedQuote = true;
                return split;
            }
            split.words.push_back(line.substr(at + 1, close - at - 1));
            // Goes on right behind the closing quote, with no blank needed: "a"b makes two words,
            // a and b.
            at = close + 1;
            continue;
        }
        const size_t end = line.find_first_of(" \t", at);
        split.words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    return split;
}

// Takes a word only if strtod uses all of it: 1.5 and 1e3 pass, while 1.5s leaves end on the s and
// fails. value may be written even on failure, so use it only after true.
bool ReadNumber(const std::string& word, double& value)
{
    // On an empty word strtod leaves end on the terminator, which the last check would take for a
    // full match. A quoted empty word gets here.
    if (word.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it, so a value left by an earlier call
    // would fail a good number.
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    // isfinite turns down the words nan and inf, which strtod reads without an error.
    return *end == '\0' && errno == 0 && std::isfinite(value);
}

// A whole number within int range, which the checks cast to int.
bool ReadInteger(const std::string& word, double& value)
{
    // The value counts, not the spelling: 3, 3.0 and 3e0 pass, 3.5 does not, and 1e10 is whole but
    // past int range. ReadNumber goes first, so the other two tests see a finite number.
    return ReadNumber(word, value) && value == std::floor(value) && FitsInteger<int32_t>(value);
}

std::string TrimRight(std::string text)
{
    // getline removes only the newline, so the carriage return is dropped here; a file with CRLF
    // line ends then parses like one with LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Maps the word after expect to its verb. A new entry also needs a case in ReadExpectation, unless
// it takes the rest of the line as text, which is what a verb without a case gets.
const std::map<std::string, PlaythroughStep::Verb>& ExpectVerbs()
{
    // Built on the first call and shared by later ones, so find() and end() in ReadExpectation
    // come from the same map and may be compared.
    static const std::map<std::string, PlaythroughStep::Verb> verbs = {
        { "scene", PlaythroughStep::kExpectScene },
        { "stage", PlaythroughStep::kExpectStage },
        { "area", PlaythroughStep::kExpectArea },
        { "spawn", PlaythroughStep::kExpectSpawn },
        { "slot", PlaythroughStep::kExpectSlot },
        { "pref", PlaythroughStep::kExpectPref },
        { "journal", PlaythroughStep::kExpectJournal },
        { "journal-only", PlaythroughStep::kExpectJournalOnly },
        { "no-writes", PlaythroughStep::kExpectNoWrites },
        { "text", PlaythroughStep::kExpectText },
        { "captions", PlaythroughStep::kExpectCaptions },
        { "sounds", PlaythroughStep::kExpectSounds },
        { "near", PlaythroughStep::kExpectNear },
        { "still", PlaythroughStep::kExpectStill },
        { "moved", PlaythroughStep::kExpectMoved },
        { "mixer", PlaythroughStep::kExpectMixer },
        { "active", PlaythroughStep::kExpectActive },
        { "absent", PlaythroughStep::kExpectAbsent },
        { "log", PlaythroughStep::kExpectLog },
        { "no-log", PlaythroughStep::kExpectNoLog },
        { "event", PlaythroughStep::kExpectEvent },
        { "snapshot", PlaythroughStep::kExpectSnapshot },
        { "walks", PlaythroughStep::kExpectWalks },
        { "count", PlaythroughStep::kExpectCount },
        { "mesh", PlaythroughStep::kExpectMesh },
        { "tag", PlaythroughStep::kExpectTag },
        { "log-once", PlaythroughStep::kExpectLogOnce },
        { "saved", PlaythroughStep::kExpectSaved },
        { "font-size", PlaythroughStep::kExpectFontSize },
        { "enabled", PlaythroughStep::kExpectEnabled },
        { "disabled", PlaythroughStep::kExpectDisabled },
        { "particles", PlaythroughStep::kExpectParticles },
        { "swings", PlaythroughStep::kExpectSwings },
        { "darker", PlaythroughStep::kExpectDarker },
        { "lighter", PlaythroughStep::kExpectLighter },
        { "no-background", PlaythroughStep::kExpectNoBackground },
        { "on-screen", PlaythroughStep::kExpectOnScreen },
        { "apart", PlaythroughStep::kExpectApart },
        { "shown", PlaythroughStep::kExpectShown },
        { "shows", PlaythroughStep::kExpectShows },
        { "touching", PlaythroughStep::kExpectTouching },
        { "no-seam", PlaythroughStep::kExpectNoSeam },
        { "lit", PlaythroughStep::kExpectLit },
    };
    return verbs;
}

// "OBJECT X Z (than|to) X Z" from words[2], its shape checked: the object and two ground points
// beside it into the offsets.
bool ReadGroundPoints(const std::vector<std::string>& words, PlaythroughStep& step, std::string& cause)
{
    // Callers have checked for eight words, so these indexes exist. Word 5 is than or to and is
    // stepped over: expect darker Player -0.5 0.2 than 1.5 -0.5 reads words 3, 4, 6 and 7 into the
    // offsets -0.5, 0.2, 1.5, -0.5.
    step.name = words[2];
    for (size_t index = 3; index < words.size(); ++index)
    {
        double value = 0.0;
        if (index == 5)
            continue;
        if (!ReadNumber(words[index], value))
            return (cause = words[1] + "'s points are numbers X Z"), false;
        step.offsets.push_back(value);
    }
    return true;
}

// "expect darker|lighter OBJECT [X Z than X Z]": two ground points beside the object in one
// frame, or the object against its shade.
bool ReadDarker(const std::vector<std::string>& words, PlaythroughStep& step, std::string& cause)
{
    // Succeeds without touching offsets; their being empty is all that tells this form from the
    // one with points, as the verb is the same.
    if (words.size() == 3)
    {
        step.name = words[2];
        return true;
    }
    if (words.size() != 8 || words[5] != "than")
        return (cause = words[1] + " takes an object, then optionally X Z than X Z"), false;
    return ReadGroundPoints(words, step, cause);
}

// Reads an expectation (words[0] is "expect"); false with the cause.
bool ReadExpectation(const Words& split, PlaythroughStep& step, std::string& cause)
{
    const std::vector<std::string>& words = split.words;
    if (words.size() < 2)
        return (cause = "expect needs what to check"), false;
    const auto found = ExpectVerbs().find(words[1]);
    if (found == ExpectVerbs().end())
        return (cause = "unknown expectation '" + words[1] + "'"), false;
    step.verb = found->second;
    // The number of arguments. The size check above keeps this unsigned subtraction from wrapping.
    const size_t count = words.size() - 2;
    // The cases test the number of words before they index them, so the order of the conditions
    // around || matters.
    switch (step.verb)
    {
    case PlaythroughStep::kExpectNoWrites:
    case PlaythroughStep::kExpectWalks:
    case PlaythroughStep::kExpectSaved:
        return count == 0 || ((cause = words[1] + " takes no argument"), false);
    case PlaythroughStep::kExpectCount:
        if (count != 2 || !ReadInteger(words[3], step.numbers[0]) || step.numbers[0] < 0.0)
            return (cause = "count takes a name and a whole number"), false;
        step.name = words[2];
        return true;
    case PlaythroughStep::kExpectFontSize:
        if (count != 2 || !ReadInteger(words[3], step.numbers[0]))
            return (cause = "font-size takes an object and a whole number"), false;
        step.name = words[2];
        return true;
    case PlaythroughStep::kExpectMesh:
        if (count != 3 || !ReadInteger(words[3], step.numbers[0]) || !ReadInteger(words[4], step.numbers[1]))
            return (cause = "mesh takes an object, a vertex count and a triangle count"), false;
        step.name = words[2];
        return true;
    case PlaythroughStep::kExpectSwings:
        // The two limits differ: a distance of 0 passes, seconds of 0 do not.
        if (count != 3 || !ReadNumber(words[3], step.numbers[0]) || !ReadNumber(words[4], step.numbers[1]) || step.numbers[0] < 0.0 || step.numbers[1] <= 0.0)
            return (cause = "swings takes a bone, a distance and seconds above 0"), false;
        step.name = words[2];
        return true;
    case PlaythroughStep::kExpectEnabled:
    case PlaythroughStep::kExpectDisabled:
        if (count != 2)
            return (cause = words[1] + " takes an object and a class"), false;
        step.name = words[2];
        step.text = words[3];
        return true;
    case PlaythroughStep::kExpectDarker:
    case PlaythroughStep::kExpectLighter: return ReadDarker(words, step, cause);
    case PlaythroughStep::kExpectNoSeam:
        if (words.size() != 8 || words[5] != "to")
            return (cause = "no-seam takes an object and X Z to X Z"), false;
        return ReadGroundPoints(words, step, cause);
    case PlaythroughStep::kExpectLit:
        if (count == 0)
            return (cause = "lit takes one or more objects"), false;
        step.items.assign(words.begin() + 2, words.end());
        return true;
    case PlaythroughStep::kExpectTag:
        if (count != 2)
            return (cause = "tag takes an object and a tag"), false;
        step.name = words[2];
        step.text = words[3];
        return true;
    case PlaythroughStep::kExpectNoBackground:
        // Set ahead of the check so that a row is read only if given. Without one numbers[0] stays
        // 0, which is also a valid row, and only hasNumbers tells the two apart.
        step.hasNumbers = count == 1;
        if (count > 1 || (step.hasNumbers && (!ReadNumber(words[2], step.numbers[0]) || step.numbers[0] < 0.0 || step.numbers[0] > 1.0)))
            return (cause = "no-background takes nothing (the whole frame) or a row, 0 to 1 of the height from the top"), false;
        return true;
    case PlaythroughStep::kExpectApart:
    case PlaythroughStep::kExpectTouching:
        if (count != 2)
            return (cause = words[1] + " takes two objects"), false;
        step.name = words[2];
        step.other = words[3];
        return true;
    case PlaythroughStep::kExpectNear:
        if (count != 3 || !ReadNumber(words[4], step.numbers[0]))
            return (cause = "near takes two objects and a distance"), false;
        step.name = words[2];
        step.other = words[3];
        return true;
    case PlaythroughStep::kExpectMixer:
        if (count != 2 || !ReadNumber(words[3], step.numbers[0]))
            return (cause = "mixer takes a parameter and a number"), false;
        step.name = words[2];
        return true;
    case PlaythroughStep::kExpectScene:
    case PlaythroughStep::kExpectOnScreen:
    case PlaythroughStep::kExpectShown:
    case PlaythroughStep::kExpectStill:
    case PlaythroughStep::kExpectMoved:
    case PlaythroughStep::kExpectActive:
    case PlaythroughStep::kExpectAbsent:
    case PlaythroughStep::kExpectParticles:
    case PlaythroughStep::kExpectShows:
        if (count != 1)
            return (cause = words[1] + " takes one name"), false;
        step.name = words[2];
        return true;
    case PlaythroughStep::kExpectStage:
    case PlaythroughStep::kExpectArea:
    case PlaythroughStep::kExpectSpawn:
        if (count != 1 || !ReadInteger(words[2], step.numbers[0]))
            return (cause = words[1] + " takes one whole number"), false;
        return true;
    case PlaythroughStep::kExpectSlot:
        if (count != 2 || !ReadInteger(words[2], step.numbers[0]) || !ReadInteger(words[3], step.numbers[1]))
            return (cause = "slot takes a slot number and a whole number"), false;
        return true;
    case PlaythroughStep::kExpectPref:
        if (count != 2)
            return (cause = "pref takes a key and a whole number or none"), false;
        step.name = words[2];
        // The word none clears hasNumbers and skips the integer check; another word, such as many,
        // has to pass ReadInteger and fails.
        step.hasNumbers = words[3] != "none";
        if (step.hasNumbers && !ReadInteger(words[3], step.numbers[0]))
            return (cause = "pref takes a key and a whole number or none"), false;
        return true;
    case PlaythroughStep::kExpectText:
        if (count < 1)
            return (cause = "text takes an object and its text"), false;
        step.name = words[2];
        // Taken from rests, so the text keeps its inner spaces: expect text StatusText Tap the
        // lantern gives Tap the lantern. rests[3] exists only with a second argument; an object
        // alone leaves the text empty and is no error.
        step.text = count > 1 ? TrimRight(split.rests[3]) : std::string();
        return true;
    case PlaythroughStep::kExpectEvent:
        if (count < 1)
            return (cause = "event takes a name"), false;
        step.name = words[2];
        for (size_t index = 3; index < words.size(); ++index)
        {
            const size_t equals = words[index].find('=');
            // A key may not be empty, but a value may, and it may hold a further = since only the
            // first one is looked for. The pair is stored uncut.
            if (equals == std::string::npos || equals == 0)
                return (cause = "event parameter '" + words[index] + "' is not KEY=VALUE"), false;
            step.items.push_back(words[index]);
        }
        return true;
    // journal, journal-only, captions, sounds, log, no-log, log-once and snapshot have no case;
    // they leave the switch here and share the code below.
    default:
        break;
    }
    // The text expectations: the rest of the line.
    if (count < 1)
        return (cause = words[1] + " takes a text"), false;
    step.text = TrimRight(split.rests[2]);
    // For these verbs the text is also a list, cut at its bars. log, no-log and log-once keep only
    // the one text, so a bar in it is a plain character.
    if (step.verb == PlaythroughStep::kExpectJournal || step.verb == PlaythroughStep::kExpectJournalOnly ||
        step.verb == PlaythroughStep::kExpectCaptions || step.verb == PlaythroughStep::kExpectSounds ||
        step.verb == PlaythroughStep::kExpectSnapshot)
        step.items = SplitPlaythroughList(step.text);
    // Only a list of the single item none becomes empty, and only for these two verbs; for
    // captions or a journal, none stays an ordinary item.
    if ((step.verb == PlaythroughStep::kExpectSounds || step.verb == PlaythroughStep::kExpectSnapshot) && step.items == std::vector<std::string> { "none" })
        step.items.clear();
    return true;
}

// Reads a step line that is not launch or leg; false with the cause.
bool ReadStep(const Words& split, PlaythroughStep& step, std::string& cause)
{
    // The parser has dropped lines without words, so words[0] exists. Each branch sets the verb,
    // checks its words and returns; a first word that no branch takes reaches the error at the
    // end.
    const std::vector<std::string>& words = split.words;
    const std::string& verb = words[0];
    if (verb == "expect")
        return ReadExpectation(split, step, cause);
    if (verb == "wait")
    {
        step.verb = PlaythroughStep::kWait;
        if (words.size() != 2 || !ReadNumber(words[1], step.numbers[0]) || step.numbers[0] < 0.0)
            return (cause = "wait takes seconds, not below 0"), false;
        return true;
    }
    if (verb == "await")
    {
        step.verb = PlaythroughStep::kAwaitScene;
        if (words.size() != 4 || words[1] != "scene" || !ReadNumber(words[3], step.numbers[0]) || step.numbers[0] < 0.0)
            return (cause = "await takes scene, a scene name and seconds"), false;
        step.name = words[2];
        return true;
    }
    if (verb == "tap" || verb == "taps")
    {
        // tap and taps share a verb. A plain tap leaves taps at 1 and tapFrames at 0.
        step.verb = PlaythroughStep::kTap;
        // Where the optional FX FY or DX DY DZ begin: after the object, and for a run after its
        // number of taps and their frames.
        const size_t point = verb == "tap" ? 2 : 4;
        // How many words follow the fixed ones. A line too short for them gives 1, which the next
        // check turns down, in place of an unsigned difference that wraps: taps characterA 2 has 3
        // words, fewer than 4, and fails like a lone extra number.
        const size_t extra = words.size() >= point ? words.size() - point : 1;
        if (extra != 0 && extra != 2 && extra != 3)
            return (cause = verb == "tap" ? "tap takes an object, then optionally FX FY or DX DY DZ"
                                          : "taps takes an object, a number of taps and the frames between them, then optionally FX FY or DX DY DZ"),
                   false;
        step.name = words[1];
        if (verb == "taps")
        {
            double taps = 0.0, frames = 0.0;
            // The limits are tested on the doubles; ReadInteger has kept them within int range, so
            // the casts below keep their values.
            if (!ReadInteger(words[2], taps) || taps < 1.0 || !ReadInteger(words[3], frames) || frames < 2.0)
                return (cause = "taps takes 1 or more taps, 2 or more frames apart"), false;
            step.taps = static_cast<int32_t>(taps);
            step.tapFrames = static_cast<int32_t>(frames);
        }
        const std::string owner = verb == "tap" ? "tap's" : "taps'";
        // The point if no FX FY is given. The DX DY DZ form gets it too; there hasNumbers stays
        // false and offsets is filled.
        step.numbers[0] = step.numbers[1] = 0.5;
        if (extra == 2)
        {
            step.hasNumbers = true;
            if (!ReadNumber(words[point], step.numbers[0]) || !ReadNumber(words[point + 1], step.numbers[1]))
                return (cause = owner + " FX FY must be numbers"), false;
        }
        for (size_t index = point; extra == 3 && index < words.size(); ++index)
        {
            double value = 0.0;
            if (!ReadNumber(words[index], value))
                return (cause = owner + " DX DY DZ must be numbers"), false;
            step.offsets.push_back(value);
        }
        return true;
    }
    if (verb == "hold")
    {
        step.verb = PlaythroughStep::kHold;
        // The seconds take numbers[0], so a hold's point sits one place later than a tap's.
        // hasNumbers is not set here: a hold without a point and one with 0.5 0.5 store the same
        // values.
        step.numbers[1] = step.numbers[2] = 0.5;
        if ((words.size() != 3 && words.size() != 5) || !ReadNumber(words[2], step.numbers[0]) || step.numbers[0] < 0.0)
            return (cause = "hold takes an object and seconds, not below 0, then optionally FX FY"), false;
        if (words.size() == 5 && (!ReadNumber(words[3], step.numbers[1]) || !ReadNumber(words[4], step.numbers[2])))
            return (cause = "hold's FX FY must be numbers"), false;
        step.name = words[1];
        return true;
    }
    if (verb == "mark")
    {
        step.verb = PlaythroughStep::kMark;
        if (words.size() != 2)
            return (cause = "mark takes one object"), false;
        step.name = words[1];
        return true;
    }
    if (verb == "shade")
    {
        step.verb = PlaythroughStep::kShade;
        if (words.size() != 2)
            return (cause = "shade takes one object"), false;
        step.name = words[1];
        return true;
    }
    if (verb == "resign" || verb == "terminate" || verb == "kill")
    {
        step.verb = verb == "resign" ? PlaythroughStep::kResign : verb == "kill" ? PlaythroughStep::kKill : PlaythroughStep::kTerminate;
        return words.size() == 1 || ((cause = verb + " takes no argument"), false);
    }
    if (verb == "rotate")
    {
        step.verb = PlaythroughStep::kRotate;
        if (words.size() != 2 || !ReadInteger(words[1], step.numbers[0]) || step.numbers[0] < 1.0 || step.numbers[0] > 4.0)
            return (cause = "rotate takes an orientation, 1 to 4"), false;
        return true;
    }
    if (verb == "png")
    {
        step.verb = PlaythroughStep::kPng;
        if (words.size() != 2 || words[1].find('/') != std::string::npos)
            return (cause = "png takes one file name without folders"), false;
        step.name = words[1];
        return true;
    }
    return (cause = "unknown step '" + verb + "'"), false;
}

// The words after "launch": "fresh", "metal" and one boot switch of the device threading, each
// at most once.
bool ReadLaunchOptions(const std::vector<std::string>& words, PlaythroughLaunch& launch)
{
    for (size_t index = 1; index < words.size(); ++index)
    {
        const std::string& word = words[index];
        // Points at the flag to set, or is null for another word. A flag that is already set falls
        // through to the last else, so metal fresh metal fails at its third option; a second
        // force-gfx word fails because gfxThreading is no longer empty.
        bool* flag = word == "fresh" ? &launch.fresh : word == "metal" ? &launch.metal : nullptr;
        if (flag != nullptr && !*flag)
            *flag = true;
        else if ((word == "force-gfx-direct" || word == "force-gfx-st" || word == "force-gfx-mt") && launch.gfxThreading.empty())
            launch.gfxThreading = word;
        else
            return false;
    }
    return true;
}
}

bool DecodePlaythroughBytes(const std::string& text, std::string& bytes)
{
    // On failure bytes holds what was decoded up to the bad escape.
    bytes.clear();
    for (size_t at = 0; at < text.size(); ++at)
    {
        if (text[at] != '\\')
        {
            bytes += text[at];
            continue;
        }
        // Steps onto the character behind the backslash; a backslash that ends the text has none
        // and fails.
        if (++at >= text.size())
            return false;
        switch (text[at])
        {
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case '\\': bytes += '\\'; break;
        case 'x':
        {
            // at is inside the text, so at + 1 is at most its size and substr gives a short string
            // where it could otherwise throw: ab\x4 leaves the one digit 4 and fails.
            const std::string digits = text.substr(at + 1, 2);
            // Checked digit by digit because strtol would also take a sign or a blank. The casts
            // are needed since isxdigit is undefined for negative characters.
            if (digits.size() != 2 || !std::isxdigit(static_cast<unsigned char>(digits[0])) || !std::isxdigit(static_cast<unsigned char>(digits[1])))
                return false;
            bytes += static_cast<char>(std::strtol(digits.c_str(), nullptr, 16));
            // Moves to the second digit; the loop's own ++at then leaves it.
            at += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

std::vector<std::string> SplitPlaythroughList(const std::string& text)
{
    // Gives one item more than there are separators, so an empty text gives one empty item and not
    // an empty list. A bar separates only with a space on both sides: a | b is two items, a|b is
    // one.
    std::vector<std::string> items;
    size_t at = 0;
    while (true)
    {
        const size_t bar = text.find(" | ", at);
        std::string item = text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        while (!item.empty() && item.front() == ' ')
            item.erase(item.begin());
        items.push_back(TrimRight(item));
        if (bar == std::string::npos)
            return items;
        at = bar + 3;
    }
}

bool ParsePlaythroughLegs(const std::string& text, const std::string& fileName, PlaythroughLegs& legs, std::string& error)
{
    // Resets the result, so one object can be parsed into again; references into its old launches
    // are void after this.
    legs = PlaythroughLegs();
    legs.fileName = fileName;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    const auto fail = [&](const std::string& cause) {
        error = fileName + ":" + std::to_string(number) + ": " + cause;
        return false;
    };
    while (std::getline(lines, line))
    {
        // Counted before any line is skipped, so blank and comment lines count too.
        ++number;
        const Words split = SplitWords(TrimRight(line));
        if (split.unterminatedQuote)
            return fail("a quote is not closed");
        // The first test guards words[0]. A # makes a comment only at the start of the first word;
        // elsewhere it is plain text.
        if (split.words.empty() || split.words[0][0] == '#')
            continue;
        const std::string& verb = split.words[0];
        if (verb == "launch")
        {
            // Added first, so the options go straight into the stored launch. It starts with
            // killed false, which is what lets lines follow again after a kill.
            legs.launches.push_back({});
            if (!ReadLaunchOptions(split.words, legs.launches.back()))
                return fail("launch takes fresh, metal and one of force-gfx-direct, force-gfx-st and force-gfx-mt, each once");
            legs.launches.back().line = number;
            continue;
        }
        if (legs.launches.empty())
            return fail("'" + verb + "' before the first launch");
        PlaythroughLaunch& launch = legs.launches.back();
        std::vector<PlaythroughLeg>& launchLegs = launch.legs;
        // Stands after the launch branch, so a new launch may follow a kill while a leg, a preset
        // or a step may not.
        if (launch.killed)
            return fail("nothing follows kill in its launch");
        if (verb == "preset" || verb == "preset-bytes")
        {
            if (!launchLegs.empty())
                return fail(verb + " comes before the launch's first leg");
            if (verb == "preset-bytes")
            {
                // The text is trimmed before it is decoded, so a blank at its end survives only as
                // \x20. Decoding clears its target, so a second preset-bytes replaces the first.
                if (split.words.size() < 2 || !DecodePlaythroughBytes(TrimRight(split.rests[1]), launch.presetBytes))
                    return fail("preset-bytes takes a text with \\n, \\t, \\\\ and \\xNN escapes");
                launch.hasPresetBytes = true;
            }
            else
            {
                double value = 0.0;
                if (split.words.size() != 3 || !ReadInteger(split.words[2], value))
                    return fail("preset takes a key and a whole number");
                launch.presets.push_back({ split.words[1], static_cast<int32_t>(value) });
            }
            // Checked after either kind is stored, so one test catches both orders.
            if (launch.hasPresetBytes && !launch.presets.empty())
                return fail("preset and preset-bytes do not mix in one launch");
            continue;
        }
        if (verb == "leg")
        {
            if (split.words.size() < 2)
                return fail("leg takes a name");
            // The name is the rest of the line, so leg title screen needs no quotes.
            launchLegs.push_back({ TrimRight(split.rests[1]), number, {} });
            continue;
        }
        if (launchLegs.empty())
            return fail("'" + verb + "' outside a leg");
        PlaythroughStep step {};
        step.line = number;
        std::string cause;
        if (!ReadStep(split, step, cause))
            return fail(cause);
        launchLegs.back().steps.push_back(step);
        // Plain assignment is enough: after a kill the check above returns before another step
        // could set this back to false.
        launch.killed = step.verb == PlaythroughStep::kKill;
    }
    // No single line is at fault, so this error has no line number. A file of comments alone ends
    // here too, while a launch without legs is taken.
    if (legs.launches.empty())
    {
        error = fileName + ": no launch";
        return false;
    }
    return true;
}

bool LoadPlaythroughLegs(const std::string& path, PlaythroughLegs& legs, std::string& error)
{
    // Binary mode leaves carriage returns in the text; TrimRight drops those at line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path + ": cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParsePlaythroughLegs(text, path, legs, error);
}
