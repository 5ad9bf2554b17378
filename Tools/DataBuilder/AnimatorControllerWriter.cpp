/*
 * Compiles a line-based text description of an animator controller into the runtime's constant
 * records. Parser reads the text into a ControllerSource, keeping the states of transitions and
 * the parameters of conditions as names, because a line may mention what a later one declares.
 * Emitter's Check then resolves those names and Emit writes the records through the allocator,
 * relying on Check having passed. CreateAnimatorController runs this on the allocator of a new
 * controller and fills in its clips, in the order in which the text first names them. Errors
 * travel as a false result and a text, with the line number where one is known.
 */
#include "Tools/DataBuilder/AnimatorControllerWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// These values go into m_ConditionMode as they stand, so renumbering them changes the compiled
// data.
enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

struct ParameterSource
{
    std::string name;
    ValueType type = kFloatType;
    float value = 0.0f;   // the default; ints and bools converted
};

struct ConditionSource
{
    std::string parameter;
    // A bare parameter name keeps this mode, "!name" turns it into kConditionIfNot, and a
    // comparison sets one of the others.
    uint32_t mode = kConditionIf;
    // Stays 0 for conditions without a comparison.
    float threshold = 0.0f;
    // Kept because an unknown parameter is found only by Check, when the parser has moved past the
    // line.
    int line = 0;
};

// States are held by name, so a transition may be written above the states it joins; Destination
// turns the names into positions.
struct TransitionSource
{
    std::string from;   // empty for any state
    std::string to;     // empty for the exit selector
    float duration = 0.0f;
    float offset = 0.0f;
    // Written to the record even without an "exit" option; hasExitTime tells whether the text gave
    // one.
    float exitTime = 0.9f;
    bool hasExitTime = false;
    bool fixed = false;
    bool self = false;
    bool ordered = true;
    // The position of the word in ParseTransitionOptions' kInterruptions, 0 to 4.
    int32_t interruption = 0;
    std::vector<ConditionSource> conditions;
    int line = 0;
};

struct StateSource
{
    std::string name;
    // As long as the machine's motionSets: ParseState creates it at that length and ParseLayer
    // adds an entry to each state when another layer synchronises. EmitState indexes it by motion
    // set without a further test.
    std::vector<int32_t> clips;   // per motion set: clip index or -1
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    std::string tag;
    bool mirror = false;
    bool loop = false;
};

// One state machine, which several layers may share. The layer that declared it supplies states,
// transitions and set 0 of the clips; each synchronised layer supplies only a further set of clips
// for the same states.
struct MachineSource
{
    std::string layer;   // the layer that owns the machine: the prefix of its paths
    std::vector<StateSource> states;
    std::vector<TransitionSource> transitions;
    std::vector<TransitionSource> entries;   // routes of the exit selector
    // A position in states, so without a "default" option the first state is the default.
    int32_t defaultState = 0;
    uint32_t motionSets = 1;
    // Set by any transition to "exit"; only then does EmitMachine make the exit selector.
    bool usesExit = false;
};

struct LayerSource
{
    std::string name;
    uint32_t machine = 0;
    // 0 for the layer that owns its machine, 1 and up for the layers synchronised with it. The
    // parser tells the two kinds apart by this number.
    uint32_t motionSet = 0;
    float weight = 1.0f;
    bool additive = false;
    bool ikPass = true;
    bool timing = false;
};

struct ControllerSource
{
    std::vector<ParameterSource> parameters;
    std::vector<LayerSource> layers;
    std::vector<MachineSource> machines;
    // Each name once, in order of first mention; the positions become the clip ids in the blend
    // trees.
    std::vector<std::string> clips;
};

// The CRC-32 of the name's bytes. Names, paths and tags enter the records in this form, and
// Emitter's Name keeps the text beside it.
uint32_t NameID(const std::string& name)
{
    return Crc32End(Crc32Update(Crc32Begin(), name.data(), name.size()));
}

// The position of the first record called name, or -1.
template<class Record>
int32_t IndexByName(const std::vector<Record>& records, const std::string& name)
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (records[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The words of a line; double quotes group blanks into a word and are dropped.
std::vector<std::string> SplitWords(const std::string& line)
{
    // For example, state "Run Fast" clip="run 1" loop gives four words: state, Run Fast, clip=run
    // 1 and loop.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Separate from word being filled, so that a pair of quotes with nothing between them still
    // yields an empty word.
    bool inWord = false;
    for (char c : line)
    {
        if (c == '"')
        {
            // A quote may open in the middle of a word, as in clip="run 1". One left open runs to
            // the end of the line.
            quoted = !quoted;
            inWord = true;
        }
        else if (!quoted && (c == ' ' || c == '\t' || c == '\r'))
        {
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
    // The last word has no blank after it to finish it.
    if (inWord)
        words.push_back(word);
    return words;
}

bool ParseNumber(const std::string& text, float& value)
{
    // Needed because strtof stops at the start of an empty text, where the test below finds the
    // terminator and would accept it.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    // The whole text must be the number: "1.5" passes, "1.5x" and "abc" do not. The value is
    // overwritten even when this fails.
    return *end == '\0';
}

// Takes the text one line at a time and adds to the ControllerSource it was given. The layer
// declared last is the current one, so state, transition, entry and motion lines depend on where
// they stand. After a failed line the caller stops, as the source may be half filled.
class Parser
{
public:
    explicit Parser(ControllerSource& source) : m_Source(source) {}

    bool ParseLine(const std::string& line, int number)
    {
        // Set before anything can fail, as Fail puts it into the message and the handlers store it
        // in transitions and conditions.
        m_Line = number;
        std::vector<std::string> words = SplitWords(line);
        // A comment is recognised only by the first word of a line. An empty quoted word is
        // harmless here, since its character 0 reads as the terminator.
        if (words.empty() || words[0][0] == '#')
            return true;
        const std::string keyword = words[0];
        // The handlers thus find the statement's own first argument at position 0.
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

    // Returns false so that a handler can report and leave in one statement; OwnMachine uses a
    // comma to return null instead.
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
        // Splits at the first "=", so clip=a=b has the value a=b. Without one, find gives npos and
        // substr takes the whole word as the key.
        const size_t equals = word.find('=');
        key = word.substr(0, equals);
        value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
    }

    bool NumberOption(const std::string& key, const std::string& value, float& number)
    {
        // Reports the error itself, so callers just return false.
        return ParseNumber(value, number) || Fail("\"" + key + "\" needs a number");
    }

    int32_t ClipIndex(const std::string& name)
    {
        // A clip named again gets its earlier position, so states playing the same clip share one
        // id.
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
        // Points into a vector that grows with the next layer, so it is good for the current line
        // only.
        return &m_Source.machines[layer.machine];
    }

    // Reads "name type [default]", for example "speed float 1.5" or "jump trigger".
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
            // A bool or trigger is held as 1 or 0 in the float, and EmitValues turns it back;
            // writing 1 in the text instead of true is an error.
            if (parameter.type == kBoolType || parameter.type == kTriggerType)
            {
                if (words[2] != "true" && words[2] != "false")
                    return Fail("a bool or trigger default is true or false");
                parameter.value = words[2] == "true" ? 1.0f : 0.0f;
            }
            else if (!NumberOption(words[0], words[2], parameter.value))
                return false;
        }
        // Names must be unique because conditions find their parameter by name, and so by its
        // hash.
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
        std::string sync;
        for (size_t i = 1; i < words.size(); ++i)
        {
            std::string key, value;
            SplitOption(words[i], key, value);
            // The options without a number count by being present; a value written after their "="
            // is not read.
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
        // Without "sync" the layer owns a new machine, whose position is the number of machines
        // before it is added.
        if (sync.empty())
        {
            layer.machine = static_cast<uint32_t>(m_Source.machines.size());
            m_Source.machines.emplace_back();
            m_Source.machines.back().layer = layer.name;
        }
        else
        {
            // Looks only among layers above this one, as the new layer is added at the end. Naming
            // a layer that is itself synchronised works too: both then share the owner's machine.
            const int32_t synced = IndexByName(m_Source.layers, sync);
            if (synced < 0)
                return Fail("layer \"" + sync + "\" to synchronise with is not declared before");
            layer.machine = m_Source.layers[synced].machine;
            MachineSource& machine = m_Source.machines[layer.machine];
            // Takes the present count as this layer's set, then raises it: the first synchronised
            // layer gets 1 and leaves 2, the second gets 2 and leaves 3.
            layer.motionSet = machine.motionSets++;
            // Gives every state an empty place for the new set, which a motion line may fill. No
            // state can join this machine afterwards, as the owning layer is no longer the current
            // one.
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
        // No clip in any set yet; -1 also stays for a state that plays nothing.
        state.clips.assign(machine->motionSets, -1);
        bool isDefault = false;
        for (size_t i = 1; i < words.size(); ++i)
        {
            std::string key, value;
            SplitOption(words[i], key, value);
            // "clip=" without a name fits none of the branches and ends as an unknown option. The
            // clip goes to set 0, the owning layer's.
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
        // ParseTransition reads these two words as the any-state source and the exit, so a state
        // of that name could not be reached by all transitions.
        if (state.name == "any" || state.name == "exit")
            return Fail("\"" + state.name + "\" names no state: it is a transition's end");
        if (IndexByName(machine->states, state.name) >= 0)
            return Fail("state \"" + state.name + "\" is declared twice");
        // The position the state is about to take. When several states are marked, the last one
        // counts.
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
        // The comma runs SplitOption first and then tests its key; the size test before it ensures
        // that there is a second word.
        if (words.size() != 2 || (SplitOption(words[1], key, value), key != "clip") || value.empty())
            return Fail("motion needs a state and clip=<clip>");
        std::vector<StateSource>& states = m_Source.machines[layer.machine].states;
        const int32_t state = IndexByName(states, words[0]);
        if (state < 0)
            return Fail("no state \"" + words[0] + "\" in the synchronised machine");
        // Within range, since ParseLayer gave each state an entry for this set. A second motion
        // line for the same state replaces the first.
        states[state].clips[layer.motionSet] = ClipIndex(value);
        return true;
    }

    // Reads conditions joined by "and" from position first to the end of the line. In "speed > 0.5
    // and !grounded" the first takes three words and moves i from 0 to 3, the "and" moves it to 4,
    // and the second takes one word and ends at 5.
    bool ParseConditions(const std::vector<std::string>& words, size_t first, std::vector<ConditionSource>& conditions)
    {
        size_t i = first;
        while (i < words.size())
        {
            ConditionSource condition;
            condition.line = m_Line;
            condition.parameter = words[i];
            // Any following word but "and" must be an operator. It has to stand apart from its
            // number, as ">0.5" is one word and matches none.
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
                    // Drops the "!" so that the name can be found among the parameters.
                    condition.parameter.erase(0, 1);
                    condition.mode = kConditionIfNot;
                }
                ++i;
            }
            conditions.push_back(condition);
            if (i < words.size())
            {
                // Also refuses an "and" at the end of the line, which would otherwise promise a
                // condition that never comes.
                if (words[i] != "and" || i + 1 == words.size())
                    return Fail("conditions are joined by \"and\"");
                ++i;
            }
        }
        // Reached without conditions only when nothing follows "when".
        return !conditions.empty() || Fail("\"when\" needs a condition");
    }

    bool ParseTransitionOptions(const std::vector<std::string>& words, size_t first, TransitionSource& transition)
    {
        static const char* const kInterruptions[] = { "none", "source", "destination", "source-destination", "destination-source" };
        for (size_t i = first; i < words.size(); ++i)
        {
            std::string key, value;
            SplitOption(words[i], key, value);
            // The rest of the line belongs to the conditions, so other options have to stand
            // before "when".
            if (key == "when")
                return ParseConditions(words, i + 1, transition.conditions);
            if (key == "duration" || key == "offset" || key == "exit")
            {
                float& number = key == "duration" ? transition.duration : key == "offset" ? transition.offset : transition.exitTime;
                if (!NumberOption(key, value, number))
                    return false;
                // The exit time counts only when the text gives one; duration and offset leave the
                // flag as it was.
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
                // A mark for "not found", overwritten by the loop when the word is in the table.
                transition.interruption = -1;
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
        // The empty name stands for any state here and for the exit below; the emitter tests for
        // it with empty().
        transition.from = words[0] == "any" ? std::string() : words[0];
        transition.to = words[1] == "exit" ? std::string() : words[1];
        // Remembered for the whole machine, as its single exit selector serves all its transitions
        // to the exit.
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
        // An entry takes no options, so a second word can only be "when".
        if (words.empty() || (words.size() > 1 && words[1] != "when"))
            return Fail("entry needs a state and may have \"when\" conditions");
        TransitionSource route;
        route.line = m_Line;
        // Kept as written: "exit" has no special meaning here, and Check then refuses it, as no
        // state can bear that name. Routes reach the records only when some transition leads to
        // the exit.
        route.to = words[0];
        if (words.size() > 1 && !ParseConditions(words, 2, route.conditions))
            return false;
        machine->entries.push_back(route);
        return true;
    }

    // Belongs to the caller and has to outlive the parser.
    ControllerSource& m_Source;
    std::string m_Error;
    int m_Line = 0;
};

// Builds the records through the allocator; every name is resolved before anything is made.
class Emitter
{
public:
    Emitter(const ControllerSource& source, RuntimeBaseAllocator& allocator, CompiledAnimatorController& compiled)
        : m_Source(source), m_Allocator(allocator), m_Compiled(compiled) {}

    // Resolves every state and parameter name; false, with the error, when one is unknown or
    // used with the wrong type.
    bool Check(std::string& error)
    {
        for (const MachineSource& machine : m_Source.machines)
        {
            // The default state is a position in states, 0 when none is marked, so a machine
            // without states would have a default that does not exist.
            if (machine.states.empty())
                return Fail(error, 0, "layer \"" + machine.layer + "\" has no state");
            for (const TransitionSource& transition : machine.transitions)
            {
                // Empty names are any state and exit, not names to look up.
                if ((!transition.from.empty() && FindState(machine, transition.from) < 0) || (!transition.to.empty() && FindState(machine, transition.to) < 0))
                    return Fail(error, transition.line, "unknown state");
                if (!CheckConditions(transition.conditions, error))
                    return false;
            }
            for (const TransitionSource& route : machine.entries)
            {
                if (FindState(machine, route.to) < 0)
                    return Fail(error, route.line, "unknown state \"" + route.to + "\"");
                if (!CheckConditions(route.conditions, error))
                    return false;
            }
        }
        return m_Source.layers.empty() ? Fail(error, 0, "a controller needs a layer") : true;
    }

    // Writes the controller record first, then hangs values, layers and machines on it. Layers and
    // machines keep their order from the source, because layers refer to machines, and transitions
    // to states, by position.
    bool Emit()
    {
        ControllerConstant* constant = NewRuntimeRecord<ControllerConstant>(m_Allocator, 8);
        if (constant == nullptr)
            return false;
        m_Compiled.constant = constant;
        EmitValues(*constant);
        OffsetPtr<LayerConstant>* layers = NewSlots<LayerConstant>(m_Source.layers.size());
        constant->m_LayerCount = static_cast<uint32_t>(m_Source.layers.size());
        constant->m_LayerArray.Set(layers);
        for (size_t i = 0; i < m_Source.layers.size(); ++i)
            layers[i].Set(EmitLayer(m_Source.layers[i]));
        OffsetPtr<StateMachineConstant>* machines = NewSlots<StateMachineConstant>(m_Source.machines.size());
        constant->m_StateMachineCount = static_cast<uint32_t>(m_Source.machines.size());
        constant->m_StateMachineArray.Set(machines);
        for (size_t i = 0; i < m_Source.machines.size(); ++i)
            machines[i].Set(EmitMachine(m_Source.machines[i]));
        // In the order of the clip ids, which lets CreateAnimatorController append the clips one
        // after the other.
        m_Compiled.clipNames = m_Source.clips;
        return true;
    }

private:
    static bool Fail(std::string& error, int line, const std::string& what)
    {
        std::ostringstream text;
        if (line != 0)
            text << "line " << line << ": ";
        text << what;
        error = text.str();
        return false;
    }

    static int32_t FindState(const MachineSource& machine, const std::string& name) { return IndexByName(machine.states, name); }

    const ParameterSource* FindParameter(const std::string& name) const
    {
        const int32_t index = IndexByName(m_Source.parameters, name);
        // Points into the source's vector, which does not change while the emitter runs.
        return index < 0 ? nullptr : &m_Source.parameters[index];
    }

    bool CheckConditions(const std::vector<ConditionSource>& conditions, std::string& error) const
    {
        for (const ConditionSource& condition : conditions)
        {
            const ParameterSource* parameter = FindParameter(condition.parameter);
            if (parameter == nullptr)
                return Fail(error, condition.line, "unknown parameter \"" + condition.parameter + "\"");
            const ValueType type = parameter->type;
            bool fits = false;
            // Which tests suit which type: a bare name a bool or trigger, "!" only a bool, "<" and
            // ">" a float or int, and the default branch, "==" and "!=", only an int. So "speed ==
            // 1" is refused when speed is a float.
            switch (condition.mode)
            {
                case kConditionIf: fits = type == kBoolType || type == kTriggerType; break;
                case kConditionIfNot: fits = type == kBoolType; break;
                case kConditionGreater:
                case kConditionLess: fits = type == kFloatType || type == kIntType; break;
                default: fits = type == kIntType; break;
            }
            if (!fits)
                return Fail(error, condition.line, "parameter \"" + condition.parameter + "\" cannot be tested so");
        }
        return true;
    }

    // Gives the id for a record and notes its text in the table that ends up as the controller's
    // TOS. Ids written to records should come from here, or their text is missing from that table.
    uint32_t Name(const std::string& name)
    {
        const uint32_t id = NameID(name);
        m_Compiled.names.emplace(id, core::string(name.c_str()));
        return id;
    }

    template<class T>
    OffsetPtr<T>* NewSlots(size_t count)
    {
        // An empty array takes no room in the blob; its count is 0 and its pointer stays null.
        if (count == 0)
            return nullptr;
        OffsetPtr<T>* slots = static_cast<OffsetPtr<T>*>(m_Allocator.Allocate(sizeof(OffsetPtr<T>) * count, 8));
        // The allocator hands out raw memory, so each slot is constructed in place before Set is
        // called on it.
        for (size_t i = 0; slots != nullptr && i < count; ++i)
            new (&slots[i]) OffsetPtr<T>();
        return slots;
    }

    // Writes the parameters twice over: a table of id, type and index, then the default values
    // stored by type under those indices.
    void EmitValues(ControllerConstant& constant)
    {
        const uint32_t count = static_cast<uint32_t>(m_Source.parameters.size());
        // The type passed here is provisional, as the loop below replaces each entry with the
        // parameter's own type.
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, count, m_Allocator);
        if (values == nullptr)
            return;
        // Indices count separately by type, with triggers counted among the bools. Parameters
        // float, bool, float, trigger get the indices 0, 0, 1, 1.
        uint32_t floats = 0, ints = 0, bools = 0;
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const ParameterSource& parameter = m_Source.parameters[i];
            uint32_t& next = parameter.type == kFloatType ? floats : parameter.type == kIntType ? ints : bools;
            values->m_ValueArray[i] = ValueConstant { Name(parameter.name), parameter.type, next++ };
        }
        constant.m_Values.Set(values);
        // Comes after the loop because it is made from the finished table of types and indices.
        ValueArray* defaults = CreateValueArray(values, m_Allocator);
        if (defaults == nullptr)
            return;
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const ValueConstant& entry = values->m_ValueArray[i];
            const float value = m_Source.parameters[i].value;
            // An int default loses its fraction, 2.7 becoming 2; a bool or trigger is set for any
            // value but 0.
            if (entry.m_Type == kFloatType)
                defaults->m_FloatValues[entry.m_Index] = value;
            else if (entry.m_Type == kIntType)
                defaults->m_IntValues[entry.m_Index] = static_cast<int32_t>(value);
            else
                defaults->m_BoolValues[entry.m_Index] = value != 0.0f ? 1 : 0;
        }
        constant.m_DefaultValues.Set(defaults);
    }

    LayerConstant* EmitLayer(const LayerSource& source)
    {
        LayerConstant* layer = NewRuntimeRecord<LayerConstant>(m_Allocator, 8);
        if (layer == nullptr)
            return nullptr;
        layer->m_StateMachineIndex = source.machine;
        // The motion set: EmitState's index array has one entry for each of these numbers.
        layer->m_StateMachineSynchronizedLayerIndex = source.motionSet;
        layer->m_Binding = Name(source.name);
        layer->m_LayerBlendingMode = source.additive ? 1 : 0;
        layer->m_DefaultWeight = source.weight;
        layer->m_IKPass = source.ikPass;
        layer->m_SyncedLayerAffectsTiming = source.timing;
        // No statement of the text describes a mask, so each layer gets a newly made record that
        // nothing here fills in.
        layer->m_SkeletonMask.Set(NewRuntimeRecord<SkeletonMask>(m_Allocator, 8));
        return layer;
    }

    // Builds the states with their own transitions, then the transitions from any state, and last
    // the exit selector when one is needed.
    StateMachineConstant* EmitMachine(const MachineSource& source)
    {
        StateMachineConstant* machine = NewRuntimeRecord<StateMachineConstant>(m_Allocator, 8);
        if (machine == nullptr)
            return nullptr;
        machine->m_DefaultState = static_cast<uint32_t>(source.defaultState);
        machine->m_SynchronizedLayerCount = source.motionSets;
        OffsetPtr<StateConstant>* states = NewSlots<StateConstant>(source.states.size());
        machine->m_StateConstantCount = static_cast<uint32_t>(source.states.size());
        machine->m_StateConstantArray.Set(states);
        for (size_t i = 0; i < source.states.size(); ++i)
            states[i].Set(EmitState(source, source.states[i]));
        // Collected apart from the states, in the order of the text, as these transitions belong
        // to the machine as a whole.
        std::vector<const TransitionSource*> any;
        for (const TransitionSource& transition : source.transitions)
        {
            if (transition.from.empty())
                any.push_back(&transition);
        }
        machine->m_AnyStateTransitionConstantCount = static_cast<uint32_t>(any.size());
        machine->m_AnyStateTransitionConstantArray.Set(EmitTransitions(source, any));
        if (source.usesExit)
        {
            // One selector at most, which the machine's transitions to the exit share.
            OffsetPtr<SelectorStateConstant>* selectors = NewSlots<SelectorStateConstant>(1);
            machine->m_SelectorStateConstantCount = 1;
            machine->m_SelectorStateConstantArray.Set(selectors);
            selectors[0].Set(EmitExitSelector(source));
        }
        return machine;
    }

    StateConstant* EmitState(const MachineSource& machine, const StateSource& source)
    {
        StateConstant* state = NewRuntimeRecord<StateConstant>(m_Allocator, 8);
        if (state == nullptr)
            return nullptr;
        // The layer that owns the machine supplies the prefix, also when a synchronised layer
        // plays the state: Idle in layer Base gives "Base.Idle".
        const std::string path = machine.layer + "." + source.name;
        state->m_NameID = Name(source.name);
        state->m_PathID = Name(path);
        state->m_FullPathID = state->m_PathID;
        // A state without a tag has the id 0 and adds nothing to the table of names.
        state->m_TagID = source.tag.empty() ? 0 : Name(source.tag);
        state->m_Speed = source.speed;
        state->m_CycleOffset = source.cycleOffset;
        state->m_Mirror = source.mirror;
        state->m_Loop = source.loop;

        std::vector<const TransitionSource*> leaving;
        // Transitions from any state have an empty source and are left to EmitMachine.
        for (const TransitionSource& transition : machine.transitions)
        {
            if (transition.from == source.name)
                leaving.push_back(&transition);
        }
        state->m_TransitionConstantCount = static_cast<uint32_t>(leaving.size());
        state->m_TransitionConstantArray.Set(EmitTransitions(machine, leaving));

        // Only sets with a clip get a tree, and the index array leads from a set to its tree.
        // Clips 4, -1, 7 make two trees, for clips 4 and 7, and the indices 0, -1, 1.
        uint32_t treeCount = 0;
        for (int32_t clip : source.clips)
            treeCount += clip >= 0 ? 1 : 0;
        // Starts out as -1 throughout, which is what a set without a clip keeps.
        int32_t* treeIndices = NewRuntimeArray<int32_t>(m_Allocator, machine.motionSets, 4, -1);
        OffsetPtr<BlendTreeConstant>* trees = NewSlots<BlendTreeConstant>(treeCount);
        state->m_BlendTreeConstantIndexCount = treeIndices != nullptr ? machine.motionSets : 0;
        state->m_BlendTreeConstantIndexArray.Set(treeIndices);
        state->m_BlendTreeCount = trees != nullptr ? treeCount : 0;
        state->m_BlendTreeConstantArray.Set(trees);
        uint32_t tree = 0;
        // For a state without any clip, trees is null: the loop does not run and the indices stay
        // -1.
        for (uint32_t set = 0; set < machine.motionSets && treeIndices != nullptr && trees != nullptr; ++set)
        {
            if (source.clips[set] < 0)
                continue;
            treeIndices[set] = static_cast<int32_t>(tree);
            trees[tree++].Set(EmitClipTree(static_cast<uint32_t>(source.clips[set])));
        }
        return state;
    }

    // A tree of one leaf playing the clip at its own pace. Its empty blend data are made too, as
    // a read makes them, so that the blob's size is that of the read constant.
    BlendTreeConstant* EmitClipTree(uint32_t clip)
    {
        BlendTreeConstant* tree = NewRuntimeRecord<BlendTreeConstant>(m_Allocator, 8);
        OffsetPtr<BlendTreeNodeConstant>* nodes = NewSlots<BlendTreeNodeConstant>(1);
        BlendTreeNodeConstant* leaf = NewRuntimeRecord<BlendTreeNodeConstant>(m_Allocator, 8);
        // When memory runs out the tree is returned without nodes, or is itself null.
        if (tree == nullptr || leaf == nullptr || nodes == nullptr)
            return tree;
        leaf->m_ClipID = clip;
        leaf->m_Duration = 1.0f;
        leaf->m_Blend1dData.Set(NewRuntimeRecord<Blend1dDataConstant>(m_Allocator, 8));
        leaf->m_Blend2dData.Set(NewRuntimeRecord<Blend2dDataConstant>(m_Allocator, 8));
        leaf->m_BlendDirectData.Set(NewRuntimeRecord<BlendDirectDataConstant>(m_Allocator, 8));
        nodes[0].Set(leaf);
        tree->m_NodeCount = 1;
        tree->m_NodeArray.Set(nodes);
        return tree;
    }

    // Fills the array of the record it is called for and returns the count to store beside it;
    // without conditions that is 0 and the array is left as it was.
    uint32_t EmitConditions(const std::vector<ConditionSource>& sources, OffsetPtr<OffsetPtr<ConditionConstant> >& array)
    {
        OffsetPtr<ConditionConstant>* conditions = NewSlots<ConditionConstant>(sources.size());
        if (conditions == nullptr)
            return 0;
        for (size_t i = 0; i < sources.size(); ++i)
        {
            ConditionConstant* condition = NewRuntimeRecord<ConditionConstant>(m_Allocator, 4);
            if (condition == nullptr)
                continue;
            condition->m_ConditionMode = sources[i].mode;
            // The same hash that EmitValues stores for the parameter, which links the condition to
            // its value.
            condition->m_EventID = Name(sources[i].parameter);
            condition->m_EventThreshold = sources[i].threshold;
            conditions[i].Set(condition);
        }
        array.Set(conditions);
        return static_cast<uint32_t>(sources.size());
    }

    uint32_t Destination(const MachineSource& machine, const std::string& name) const
    {
        // Check has found every name by now. An unknown one would turn -1 into a huge unsigned
        // position.
        return name.empty() ? kSelectorStateDestination : static_cast<uint32_t>(FindState(machine, name));
    }

    OffsetPtr<TransitionConstant>* EmitTransitions(const MachineSource& machine, const std::vector<const TransitionSource*>& sources)
    {
        OffsetPtr<TransitionConstant>* slots = NewSlots<TransitionConstant>(sources.size());
        for (size_t i = 0; slots != nullptr && i < sources.size(); ++i)
        {
            const TransitionSource& source = *sources[i];
            TransitionConstant* transition = NewRuntimeRecord<TransitionConstant>(m_Allocator, 8);
            if (transition == nullptr)
                continue;
            // These words appear only in the transition's names. Idle to Walk in layer Base gets
            // the id of "Idle -> Walk" and the full path "Base.Idle -> Base.Walk"; a transition to
            // the exit ends in "Exit".
            const std::string from = source.from.empty() ? std::string("AnyState") : source.from;
            const std::string to = source.to.empty() ? std::string("Exit") : source.to;
            transition->m_ConditionConstantCount = EmitConditions(source.conditions, transition->m_ConditionConstantArray);
            transition->m_DestinationState = Destination(machine, source.to);
            transition->m_ID = Name(from + " -> " + to);
            transition->m_FullPathID = Name(machine.layer + "." + from + " -> " + machine.layer + "." + to);
            transition->m_TransitionDuration = source.duration;
            transition->m_TransitionOffset = source.offset;
            transition->m_ExitTime = source.exitTime;
            transition->m_HasExitTime = source.hasExitTime;
            transition->m_HasFixedDuration = source.fixed;
            transition->m_InterruptionSource = source.interruption;
            transition->m_OrderedInterruption = source.ordered;
            transition->m_CanTransitionToSelf = source.self;
            slots[i].Set(transition);
        }
        return slots;
    }

    // The routes back into the machine, then its default state.
    SelectorStateConstant* EmitExitSelector(const MachineSource& machine)
    {
        SelectorStateConstant* selector = NewRuntimeRecord<SelectorStateConstant>(m_Allocator, 8);
        if (selector == nullptr)
            return nullptr;
        selector->m_FullPathID = Name(machine.layer);
        // One more than the entry lines, for the route to the default state that closes the list.
        const size_t count = machine.entries.size() + 1;
        OffsetPtr<SelectorTransitionConstant>* slots = NewSlots<SelectorTransitionConstant>(count);
        if (slots == nullptr)
            return selector;
        for (size_t i = 0; i < count; ++i)
        {
            SelectorTransitionConstant* route = NewRuntimeRecord<SelectorTransitionConstant>(m_Allocator, 8);
            if (route == nullptr)
                continue;
            // Entry routes keep the order of the text; the last route goes to the default state
            // and carries no conditions.
            if (i < machine.entries.size())
            {
                route->m_Destination = Destination(machine, machine.entries[i].to);
                route->m_ConditionConstantCount = EmitConditions(machine.entries[i].conditions, route->m_ConditionConstantArray);
            }
            else
                route->m_Destination = static_cast<uint32_t>(machine.defaultState);
            slots[i].Set(route);
        }
        selector->m_TransitionConstantCount = static_cast<uint32_t>(count);
        selector->m_TransitionConstantArray.Set(slots);
        return selector;
    }

    const ControllerSource& m_Source;
    RuntimeBaseAllocator& m_Allocator;
    CompiledAnimatorController& m_Compiled;
};

// The bytes the blob's records took in the allocator's chain.
uint32_t UsedBlobBytes(const anvora::memory::ChainedAllocator& allocator)
{
    size_t used = 0;
    // Blocks that have a successor count with their full capacity, the last one only up to the
    // cursor. A full block of 4096 bytes and 100 bytes used in the next give 4196; no block gives
    // 0.
    for (const anvora::memory::ChainedAllocator::Block* block = allocator.GetFirstBlock(); block != nullptr; block = block->next)
        used += block->next != nullptr ? block->capacity : static_cast<size_t>(allocator.GetCursor() - block->dataStart);
    return static_cast<uint32_t>(used);
}
}

// Stops at the first error. On success compiled.constant points into the allocator's memory, so
// the allocator has to outlive the use of the result.
bool CompileAnimatorController(const std::string& text, RuntimeBaseAllocator& allocator, CompiledAnimatorController& compiled, std::string& error)
{
    ControllerSource source;
    Parser parser(source);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Raised before the call, so lines count from 1; blank lines and comments count as well.
        if (!parser.ParseLine(line, ++number))
        {
            error = parser.GetError();
            return false;
        }
    }
    Emitter emitter(source, allocator, compiled);
    // Must pass before Emit, which takes its names for resolved. Until then nothing has been
    // allocated, so a mistake in the text leaves no records behind.
    if (!emitter.Check(error))
        return false;
    if (!emitter.Emit())
    {
        error = "out of blob memory";
        return false;
    }
    return true;
}

// Returns a finished controller, or null with the error; a half-built one is destroyed before
// returning.
AnimatorController* CreateAnimatorController(const std::string& name, const std::string& text, const std::map<std::string, PPtr<AnimationClip> >& clips, std::string& error,
    InstanceID id)
{
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(&AnimatorController::s_TypeRecord, &AnimatorController::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (controller == nullptr)
    {
        error = "cannot make the controller";
        return nullptr;
    }
    CompiledAnimatorController compiled;
    // Uses the new controller's own allocator, so the records are built where
    // SetControllerConstant expects them and need no copying here.
    bool made = CompileAnimatorController(text, controller->GetAllocator(), compiled, error);
    // Keeps the order of the names, so that a leaf's m_ClipID is also the position in the
    // controller's list. The first name missing from the map ends the loop.
    for (size_t i = 0; made && i < compiled.clipNames.size(); ++i)
    {
        const auto found = clips.find(compiled.clipNames[i]);
        if (found == clips.end())
        {
            error = "no clip \"" + compiled.clipNames[i] + "\"";
            made = false;
        }
        else
            controller->GetMutableAnimationClips().push_back(found->second);
    }
    if (!made)
    {
        Object::DestroySingleObject(controller);
        return nullptr;
    }
    controller->SetName(name.c_str());
    // The size is measured after compiling, when the allocator holds all the records.
    controller->SetControllerConstant(compiled.constant, UsedBlobBytes(controller->GetAllocator()));
    controller->GetMutableTOS() = compiled.names;
    return controller;
}
