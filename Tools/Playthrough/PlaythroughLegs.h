#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The lines of a playthrough's legs file are described in Content/Playthrough/README.md.

struct PlaythroughStep
{
    enum Verb
    {
        kWait,
        kAwaitScene,
        kTap,
        kHold,
        kMark,
        kShade,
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
        kExpectParticles,
        kExpectSwings,
        kExpectDarker,
        kExpectLighter,
        kRotate,
        kExpectNoBackground,
        kExpectOnScreen,
        kExpectApart,
        kExpectShown,
        kExpectShows,
        kExpectTouching,
        kExpectNoSeam,
        kExpectLit,
    };

    Verb verb;
    int32_t line;                    // in the legs file, from 1
    std::string name;                // object, scene, key, file, parameter or event name
    std::string other;               // the second object of near, apart and touching
    std::string text;                // the text argument
    std::vector<std::string> items;  // journal entries, captions, event parameters "K=V", lit's objects
    double numbers[3] = {};          // seconds; slot and value; the tap's FX FY; a hold's seconds, FX and FY; a distance, count or value; a distance and seconds; an orientation or a row
    bool hasNumbers = false;         // a tap's FX FY or a no-background row were given; a pref value was not "none"
    std::vector<double> offsets;     // darker's and no-seam's two ground points beside the object, X Z each, empty: its shade; a tap's world offset DX DY DZ, empty: none
    int32_t taps = 1;                // a tap's run of quick taps at one point (taps); the k-th carries tap count k
    int32_t tapFrames = 0;           // frames from one press of the run to the next, 2 or more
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
    bool metal = false;        // the player runs on the Metal device (its "-metal")
    std::string gfxThreading;  // a boot switch of the device threading ("force-gfx-mt"); empty: the default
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
