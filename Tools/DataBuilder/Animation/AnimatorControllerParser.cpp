/*
 * Turns the line-based text of an animator controller into plain records, without touching blob
 * memory. The text is cut at newlines, each line into words, and the first word picks the method
 * that reads the rest. What a line means depends on the lines before it: states, transitions and
 * entries go to the machine of the last declared layer, motions to the machine which that layer
 * shares. The first failure stores one message and ends the reading, so the source may then be
 * half filled. Transition ends and condition parameters are kept as names without a lookup here.
 */
#include "Tools/DataBuilder/Animation/AnimatorControllerParser.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace ControllerText
{
namespace
{
// The words of a line; double quotes group blanks into a word and are dropped.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Tells an empty quoted word from no word at all: "" sets it while word stays empty, so the
    // empty word is still pushed.
    bool inWord = false;
    for (char c : line)
    {
        if (c == '"')
        {
            // Quotes may open inside a word, so sync="Base Layer" becomes the single word
            // sync=Base Layer. A quote left open runs to the end of the line.
            quoted = !quoted;
            inWord = true;
        }
        else if (!quoted && (c == ' ' || c == '\t' || c == '\r'))
        {
            // Of several blanks in a row only the first ends a word. A carriage return counts as a
            // blank, so CRLF text does not leave one on the last word.
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        }
        else
        {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// Accepts only a word that strtof reads to its end: "1.5" passes, "1.5x" stops at the x and fails.
bool ParseNumber(const std::string& text, float& value)
{
    // On empty text strtof leaves end at the terminator, which would pass as 0; an option written
    // without "=" arrives here as empty text.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return *end == '\0';
}

// Holds what lasts from line to line: the source being filled, the current line number and the
// last error. The source is held by reference and must outlive the parser.
class Parser
{
public:
    explicit Parser(ControllerSource& source) : m_Source(source) {}

    bool ParseLine(const std::string& line, int number)
    {
        m_Line = number;
        std::vector<std::string> words = SplitWords(line);
        // A "#" makes a comment only at the head of the first word; further along the line it is
        // read as an ordinary word.
        if (words.empty() || words[0][0] == '#')
            return true;
        // Copied, because the erase moves the next word into its place; the handlers then find
        // their first operand at words[0].
        const std::string keyword = words[0];
        words.erase(words.begin());
        if (keyword == "parameter")
            return ParseParameter(words);
        if (keyword == "layer")
            return ParseLayer(words);
        if (keyword == "state")
            return ParseState(words);
        if (keyword == "motion")
            return ParseMotion(words);
        if (keyword == "transition")
            return ParseTransition(words);
        if (keyword == "entry")
            return ParseEntry(words);
        return Fail("unknown statement \"" + keyword + "\"");
    }

    const std::string& GetError() const { return m_Error; }

    bool Fail(const std::string& what)
    {
        std::ostringstream text;
        text << "line " << m_Line << ": " << what;
        m_Error = text.str();
        return false;
    }

private:
    // Splits "key=value"; a word without "=" is a flag with an empty value.
    static void SplitOption(const std::string& word, std::string& key, std::string& value)
    {
        // Without "=", find gives npos and substr(0, npos) is the whole word. Only the first "="
        // splits, so tag=a=b has the value a=b.
        const size_t equals = word.find('=');
        key = word.substr(0, equals);
        value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    }

    bool NumberOption(const std::string& key, const std::string& value, float& number)
    {
        return ParseNumber(value, number) || Fail("\"" + key + "\" needs a number");
    }

    int32_t ClipIndex(const std::string& name)
    {
        // A clip keeps the index of its first use, across all layers: naming Idle, Walk, Idle
        // gives 0, 1, 0. The list must not be reordered, as states hold these indices.
        const auto found = std::find(m_Source.clips.begin(), m_Source.clips.end(), name);
        if (found != m_Source.clips.end())
            return static_cast<int32_t>(found - m_Source.clips.begin());
        m_Source.clips.push_back(name);
        return static_cast<int32_t>(m_Source.clips.size() - 1);
    }

    // The machine of the current layer; null, with the error, before any layer or in a layer
    // that synchronises with another.
    MachineSource* OwnMachine()
    {
        if (m_Source.layers.empty())
            return Fail("a layer must come first"), nullptr;
        const LayerSource& layer = m_Source.layers.back();
        if (layer.motionSet != 0)
            return Fail("a synchronised layer has only motion lines"), nullptr;
        // Points into a vector that ParseLayer grows, so it holds only within one statement and
        // must not be kept.
        return &m_Source.machines[layer.machine];
    }

    bool ParseParameter(const std::vector<std::string>& words)
    {
        if (words.size() < 2 || words.size() > 3)
            return Fail("parameter needs a name, a type and may have a default");
        ParameterSource parameter;
        parameter.name = words[0];
        static const std::pair<const char*, ValueType> kTypes[] = { { "float", kFloatType }, { "int", kIntType }, { "bool", kBoolType }, { "trigger", kTriggerType } };
        bool known = false;
        for (const auto& [name, type] : kTypes)
        {
            if (words[1] == name)
            {
                parameter.type = type;
                known = true;
            }
        }
        if (!known)
            return Fail("unknown parameter type \"" + words[1] + "\"");
        if (words.size() == 3)
        {
            if (parameter.type == kBoolType || parameter.type == kTriggerType)
            {
                if (words[2] != "true" && words[2] != "false")
                    return Fail("a bool or trigger default is true or false");
                parameter.value = words[2] == "true" ? 1.0f : 0.0f;
            }
            else if (!NumberOption(words[0], words[2], parameter.value))
                return false;
        }
        if (IndexByName(m_Source.parameters, parameter.name) >= 0)
            return Fail("parameter \"" + parameter.name + "\" is declared twice");
        m_Source.parameters.push_back(parameter);
        return true;
    }

    bool ParseLayer(const std::vector<std::string>& words)
    {
        if (words.empty())
            return Fail("layer needs a name");
        LayerSource layer;
        layer.name = words[0];
        // Stays empty for a layer with a machine of its own. It is resolved after the loop, so the
        // order of the options does not matter.
        std::string sync;
        for (size_t i = 1; i < words.size(); ++i)
        {
            std::string key, value;
            SplitOption(words[i], key, value);
            if (key == "weight")
            {
                if (!NumberOption(key, value, layer.weight))
                    return false;
            }
            else if (key == "additive")
                layer.additive = true;
            else if (key == "timing")
                layer.timing = true;
            else if (key == "noik")
                layer.ikPass = false;
            else if (key == "sync")
                sync = value;
            else
                return Fail("unknown layer option \"" + key + "\"");
        }
        if (sync.empty())
        {
            layer.machine = static_cast<uint32_t>(m_Source.machines.size());
            m_Source.machines.emplace_back();
            m_Source.machines.back().layer = layer.name;
        }
        else
        {
            const int32_t synced = IndexByName(m_Source.layers, sync);
            if (synced < 0)
                return Fail("layer \"" + sync + "\" to synchronise with is not declared before");
            layer.machine = m_Source.layers[synced].machine;
            MachineSource& machine = m_Source.machines[layer.machine];
            // Each sharing layer takes the next motion set; the first gets 1, as set 0 belongs to
            // the owning layer. Every state then grows by a slot of -1, which keeps clips as long
            // as motionSets, and ParseMotion relies on that when it indexes by motionSet.
            layer.motionSet = machine.motionSets++;
            for (StateSource& state : machine.states)
                state.clips.push_back(-1);
        }
        m_Source.layers.push_back(layer);
        return true;
    }

    bool ParseState(const std::vector<std::string>& words)
    {
        MachineSource* machine = OwnMachine();
        if (machine == nullptr)
            return false;
        if (words.empty())
            return Fail("state needs a name");
        StateSource state;
        state.name = words[0];
        // One slot per motion set, so clips[0] exists below. A machine has all its states before
        // another layer shares it, as OwnMachine refuses state lines once a synchronised layer is
        // current.
        state.clips.assign(machine->motionSets, -1);
        bool isDefault = false;
        for (size_t i = 1; i < words.size(); ++i)
        {
            std::string key, value;
            SplitOption(words[i], key, value);
            if (key == "clip" && !value.empty())
                state.clips[0] = ClipIndex(value);
            else if (key == "speed")
            {
                if (!NumberOption(key, value, state.speed))
                    return false;
            }
            else if (key == "cycle")
            {
                if (!NumberOption(key, value, state.cycleOffset))
                    return false;
            }
            else if (key == "tag")
                state.tag = value;
            else if (key == "mirror")
                state.mirror = true;
            else if (key == "loop")
                state.loop = true;
            else if (key == "default")
                isDefault = true;
            else
                return Fail("unknown state option \"" + key + "\"");
        }
        // ParseTransition turns these words into empty names, so a state called so would be
        // mistaken for them at one end of a transition.
        if (state.name == "any" || state.name == "exit")
            return Fail("\"" + state.name + "\" names no state: it is a transition's end");
        if (IndexByName(machine->states, state.name) >= 0)
            return Fail("state \"" + state.name + "\" is declared twice");
        // The size before the push is this state's index. A later default replaces an earlier one,
        // and without any, index 0 stands.
        if (isDefault)
            machine->defaultState = static_cast<int32_t>(machine->states.size());
        machine->states.push_back(state);
        return true;
    }

    bool ParseMotion(const std::vector<std::string>& words)
    {
        if (m_Source.layers.empty() || m_Source.layers.back().motionSet == 0)
            return Fail("motion lines belong to a synchronised layer");
        const LayerSource& layer = m_Source.layers.back();
        std::string key, value;
        // The size check comes first so that words[1] exists; the comma then fills key and value
        // before they are tested.
        if (words.size() != 2 || (SplitOption(words[1], key, value), key != "clip") || value.empty())
            return Fail("motion needs a state and clip=<clip>");
        std::vector<StateSource>& states = m_Source.machines[layer.machine].states;
        const int32_t state = IndexByName(states, words[0]);
        if (state < 0)
            return Fail("no state \"" + words[0] + "\" in the synchronised machine");
        // In a layer with motion set 1, "motion Walk clip=SwingArms" writes slot 1 of Walk and
        // leaves slot 0 alone. A second line for the same state overwrites the first.
        states[state].clips[layer.motionSet] = ClipIndex(value);
        return true;
    }

    // Reads from first to the end of the line, one condition per turn. For "Speed > 0.5 and Wave"
    // the first turn takes three words and steps over "and", and the second takes Wave alone.
    bool ParseConditions(const std::vector<std::string>& words, size_t first, std::vector<ConditionSource>& conditions)
    {
        size_t i = first;
        while (i < words.size())
        {
            ConditionSource condition;
            condition.line = m_Line;
            condition.parameter = words[i];
            // A following word other than "and" must be an operator, so three words are needed;
            // otherwise the parameter stands alone as a test for true or set.
            if (i + 1 < words.size() && words[i + 1] != "and")
            {
                if (i + 2 >= words.size())
                    return Fail("a comparison needs a number");
                static const std::pair<const char*, uint32_t> kOperators[] = { { ">", kConditionGreater }, { "<", kConditionLess }, { "==", kConditionEquals }, { "!=", kConditionNotEqual } };
                bool known = false;
                for (const auto& [text, mode] : kOperators)
                {
                    if (words[i + 1] == text)
                    {
                        condition.mode = mode;
                        known = true;
                    }
                }
                if (!known)
                    return Fail("unknown comparison \"" + words[i + 1] + "\"");
                if (!ParseNumber(words[i + 2], condition.threshold))
                    return Fail("a comparison needs a number");
                i += 3;
            }
            else
            {
                if (condition.parameter[0] == '!')
                {
                    condition.parameter.erase(0, 1);
                    condition.mode = kConditionIfNot;
                }
                ++i;
            }
            conditions.push_back(condition);
            if (i < words.size())
            {
                if (words[i] != "and" || i + 1 == words.size())
                    return Fail("conditions are joined by \"and\"");
                ++i;
            }
        }
        return !conditions.empty() || Fail("\"when\" needs a condition");
    }

    bool ParseTransitionOptions(const std::vector<std::string>& words, size_t first, TransitionSource& transition)
    {
        static const char* const kInterruptions[] = { "none", "source", "destination", "source-destination", "destination-source" };
        for (size_t i = first; i < words.size(); ++i)
        {
            std::string key, value;
            SplitOption(words[i], key, value);
            // Conditions take the rest of the line, so options must stand before "when"; a later
            // one would be read as part of a condition.
            if (key == "when")
                return ParseConditions(words, i + 1, transition.conditions);
            if (key == "duration" || key == "offset" || key == "exit")
            {
                float& number = key == "duration" ? transition.duration : key == "offset" ? transition.offset : transition.exitTime;
                if (!NumberOption(key, value, number))
                    return false;
                transition.hasExitTime = transition.hasExitTime || key == "exit";
            }
            else if (key == "fixed")
                transition.fixed = true;
            else if (key == "self")
                transition.self = true;
            else if (key == "unordered")
                transition.ordered = false;
            else if (key == "interrupt")
            {
                // -1 marks no match. The position in kInterruptions is the stored value, so
                // "source-destination" gives 3 and the order of the table matters.
                transition.interruption = -1;
                // The bound is the length of kInterruptions and must change with it.
                for (int32_t mode = 0; mode < 5; ++mode)
                {
                    if (value == kInterruptions[mode])
                        transition.interruption = mode;
                }
                if (transition.interruption < 0)
                    return Fail("unknown interruption source \"" + value + "\"");
            }
            else
                return Fail("unknown transition option \"" + key + "\"");
        }
        return true;
    }

    bool ParseTransition(const std::vector<std::string>& words)
    {
        MachineSource* machine = OwnMachine();
        if (machine == nullptr)
            return false;
        if (words.size() < 2)
            return Fail("transition needs a source and a destination");
        TransitionSource transition;
        transition.line = m_Line;
        // An empty name stands for any state here, and for the exit selector in the destination
        // below. State names are not checked at this point, so a transition may come before the
        // states it joins.
        transition.from = words[0] == "any" ? std::string() : words[0];
        transition.to = words[1] == "exit" ? std::string() : words[1];
        machine->usesExit = machine->usesExit || transition.to.empty();
        if (!ParseTransitionOptions(words, 2, transition))
            return false;
        machine->transitions.push_back(transition);
        return true;
    }

    bool ParseEntry(const std::vector<std::string>& words)
    {
        MachineSource* machine = OwnMachine();
        if (machine == nullptr)
            return false;
        if (words.empty() || (words.size() > 1 && words[1] != "when"))
            return Fail("entry needs a state and may have \"when\" conditions");
        TransitionSource route;
        route.line = m_Line;
        route.to = words[0];
        if (words.size() > 1 && !ParseConditions(words, 2, route.conditions))
            return false;
        machine->entries.push_back(route);
        return true;
    }

    ControllerSource& m_Source;
    std::string m_Error;
    int m_Line = 0;
};
}

bool ParseController(const std::string& text, ControllerSource& source, std::string& error)
{
    Parser parser(source);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Blank lines and comments are counted too, from 1, so the number in an error matches the
        // text.
        if (!parser.ParseLine(line, ++number))
        {
            error = parser.GetError();
            return false;
        }
    }
    return true;
}
}
