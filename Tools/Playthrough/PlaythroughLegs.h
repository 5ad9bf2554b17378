#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The legs of a playthrough, read from a text file. One step a line; blank lines and lines
// starting with '#' are skipped; words are separated by spaces, and a word in double quotes may
// hold spaces (an object name such as "Main Camera"). A text argument is the rest of the line.
// OBJECT names an active object; "PARENT > CHILD" one named CHILD anywhere below PARENT.
//
//   launch [fresh]             a new player process over the run's sandbox; fresh empties its
//                              Library folder first (a new install). Every leg belongs to a launch.
//   preset KEY VALUE           after launch, before its first leg: the preference file holds the
//                              integer when the player starts (a saved game to resume)
//   preset-bytes TEXT          after launch, before its first leg: the preference file holds
//                              exactly these bytes when the player starts (a damaged file); TEXT
//                              is the rest of the line, with \n, \t, \\ and \xNN escapes. Does
//                              not mix with preset in one launch
//   leg NAME                   starts a leg: its journal of preference calls, captions and log
//                              begin empty (the first leg of a launch's hold the launch's own)
//   wait SECONDS               plays frames at 60 a second
//   await scene NAME SECONDS   plays frames until NAME is the active scene (its first frame has
//                              run), at most SECONDS: the legs after it count from the load
//   tap OBJECT [FX FY]         a one-finger tap at the object's screen point: its collider's centre
//                              or position through the main camera; a UI object's rect at FX FY
//                              (0 ... 1 from its bottom left, the centre by default)
//   hold OBJECT SECONDS        a finger pressed at the object's screen point, held, then lifted
//   mark OBJECT                remembers the object's world position and rotation
//   png FILE                   draws the next frame and writes it to FILE in the output folder
//   resign | terminate         the host's resign-active or terminate event; after terminate only
//                              expectations of what is on disk (pref) are meaningful
//   kill                       the player process kills itself with SIGKILL, as the system ends
//                              an app without warning; the launch ends there as expected (the
//                              expectations before it count, its events are not checked) and no
//                              step may follow it in the launch
//   expect scene NAME          the active scene
//   expect stage|area|spawn N  the story stage, the current area, the spawn index
//   expect slot N VALUE        a numbered word of the story state: 0, 1 and 3 (area, spawn,
//                              stage), the progress slots 8 ... 110 and the narration words
//                              119 ... 121
//   expect saved               every saved word in memory equals the preference file's value
//                              (a missing key as 0): slots 0, 1, 9, 11, 14, 15, 17 ... 110
//   expect pref KEY VALUE      the preference file holds the integer (VALUE "none": no such key)
//   expect journal TEXT        the leg's preference calls hold these, in this order; entries
//                              ("has KEY", "get KEY", "set KEY VALUE", "save") split by " | "
//   expect journal-only TEXT   as journal, and the leg made no other preference call
//   expect no-writes           the leg set and saved no preference
//   expect text OBJECT TEXT    the UI text of the object
//   expect font-size OBJECT N  the font size of the object's UI text
//   expect enabled|disabled OBJECT CLASS  the object's script component of that class is (not)
//                              enabled
//   expect captions TEXT       the texts the caption object showed during the leg, in order,
//                              split by " | "
//   expect sounds TEXT         the clips played as one-shots during the leg, by name, in order,
//                              split by " | "; "none" for none
//   expect near OBJECT OTHER D the two objects' positions lie less than D apart
//   expect still|moved OBJECT  the object's pose is (or is no longer) the one mark remembered
//   expect mixer NAME VALUE    the story mixer's exposed parameter, to 0.1 (a slider is tapped to
//                              the nearest pixel)
//   expect active OBJECT       an active object of that name exists
//   expect absent OBJECT       no active object of that name exists
//   expect log TEXT            the leg's log holds TEXT
//   expect no-log TEXT         the leg's log does not hold TEXT
//   expect log-once TEXT       the leg's log holds TEXT exactly once
//   expect snapshot NAMES      the mixer snapshots transitioned to during the leg, in order, split
//                              by " | "; "none" for none
//   expect walks               a ground hold beside the player walks it (no flag or busy routine
//                              keeps input away: no soft lock)
//   expect count NAME N        N active objects carry the name
//   expect mesh OBJECT V T     the mesh of the object's mesh filter has V vertices, T triangles
//   expect tag OBJECT TAG      the object's tag, as its text (a literal's text such as Spent)
//   expect event NAME [K=V]... the launch's next story event (checked when the launch ends: its
//                              custom events are exactly those its legs expect, in order)
struct PlaythroughStep
{
    enum Verb
    {
        kWait,
        kAwaitScene,
        kTap,
        kHold,
        kMark,
        kPng,
        kResign,
        kTerminate,
        kKill,
        kExpectScene,
        kExpectStage,
        kExpectArea,
        kExpectSpawn,
        kExpectSlot,
        kExpectPref,
        kExpectJournal,
        kExpectJournalOnly,
        kExpectNoWrites,
        kExpectText,
        kExpectCaptions,
        kExpectSounds,
        kExpectNear,
        kExpectStill,
        kExpectMoved,
        kExpectMixer,
        kExpectActive,
        kExpectAbsent,
        kExpectLog,
        kExpectNoLog,
        kExpectEvent,
        kExpectSnapshot,
        kExpectWalks,
        kExpectCount,
        kExpectMesh,
        kExpectTag,
        kExpectLogOnce,
        kExpectSaved,
        kExpectFontSize,
        kExpectEnabled,
        kExpectDisabled,
    };

    Verb verb;
    int32_t line;                    // in the legs file, from 1
    std::string name;                // object, scene, key, file, parameter or event name
    std::string other;               // the second object of near
    std::string text;                // the text argument
    std::vector<std::string> items;  // journal entries, captions, event parameters "K=V"
    double numbers[2] = {};          // seconds; slot and value; the tap's FX FY; a distance, count or value
    bool hasNumbers = false;         // a tap's FX FY were given; a pref value was not "none"
};

struct PlaythroughLeg
{
    std::string name;
    int32_t line;
    std::vector<PlaythroughStep> steps;
};

struct PlaythroughPreset
{
    std::string key;
    int32_t value;
};

struct PlaythroughLaunch
{
    bool fresh = false;
    int32_t line;
    std::vector<PlaythroughLeg> legs;
    std::vector<PlaythroughPreset> presets;  // preferences written before the player starts
    bool hasPresetBytes = false;             // the preference file is replaced by presetBytes
    std::string presetBytes;
    bool killed = false;                     // its last step is a kill
};

struct PlaythroughLegs
{
    std::string fileName;  // as errors name it
    std::vector<PlaythroughLaunch> launches;
};

// False on a malformed line, with error "FILE:LINE: cause"; an empty file or one without a
// launch is malformed too.
bool ParsePlaythroughLegs(const std::string& text, const std::string& fileName, PlaythroughLegs& legs, std::string& error);
// The bytes a preset-bytes text stands for; false on a malformed escape.
bool DecodePlaythroughBytes(const std::string& text, std::string& bytes);
// Reads the file first; an unreadable one fails with its name.
bool LoadPlaythroughLegs(const std::string& path, PlaythroughLegs& legs, std::string& error);

// "K=V" parameters and " | "-separated lists as the steps hold them.
std::vector<std::string> SplitPlaythroughList(const std::string& text);
