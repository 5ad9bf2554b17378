#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Bindings/TOSMap.h"
#include "Runtime/BaseClasses/PPtr.h"

class AnimationClip;
class AnimatorController;
class RuntimeBaseAllocator;
struct ControllerConstant;

// Compiles a plain description of an animator controller into its ControllerConstant and the
// names of the constant's ids, for fixtures and the sample game. One statement per line; "#"
// starts a comment; a name holding blanks is written in double quotes.
//
//   parameter <name> float|int|bool|trigger [<default>]
//   layer <name> [weight=<w>] [additive] [sync=<layer>] [timing] [noik]
//   state <name> clip=<clip> [speed=<s>] [tag=<tag>] [cycle=<offset>] [mirror] [loop] [default]
//   motion <state> clip=<clip>
//   transition <state>|any <state>|exit [duration=<seconds or fraction>] [offset=<o>]
//       [exit=<normalized time>] [fixed] [self] [unordered]
//       [interrupt=none|source|destination|source-destination|destination-source]
//       [when <condition> [and <condition>]...]
//   entry <state> [when <condition> [and <condition>]...]
//
// A layer runs its own state machine unless it names a layer to synchronise with; then its
// "motion" lines give the states of that machine their motions in this layer (a state without
// one plays nothing there). The first state, or the one marked default, is where a machine
// starts. "exit" leads through the layer's exit selector: its "entry" routes are tried in order,
// then the default state. A condition is <parameter> (a bool that is true or a trigger that is
// set), !<parameter> (a bool that is false), or <parameter> >, <, == or != <number> (== and !=
// for ints only). Every layer's weight is 1 unless given.
//
// Ids are CRC-32s of names: a parameter's name, a state's name ("m_NameID"), its "<layer>.<state>"
// path ("m_PathID", "m_FullPathID"), its tag, a layer's name ("m_Binding"), a transition's
// "<source> -> <destination>" ("m_ID"; with layer paths "m_FullPathID").
struct CompiledAnimatorController
{
    ControllerConstant* constant = nullptr;   // made in the allocator handed to the compiler
    TOSMap names;                             // every id the constant uses, with its name
    std::vector<std::string> clipNames;       // the clip of each clip index, in first-use order
};

// False, with the line and what is wrong in error, for text that does not compile; nothing is
// allocated then.
bool CompileAnimatorController(const std::string& text, RuntimeBaseAllocator& allocator, CompiledAnimatorController& compiled, std::string& error);

// A new controller object named name holding the compiled text, its clips looked up by name in
// clips; null with error when the text does not compile or names a clip that clips lacks. The
// controller, made with instance id id (0: a new one), is not awoken; the caller adds it to a file
// or awakes it, and destroys it.
AnimatorController* CreateAnimatorController(const std::string& name, const std::string& text, const std::map<std::string, PPtr<AnimationClip> >& clips, std::string& error,
    InstanceID id = 0);
