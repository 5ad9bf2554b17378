#pragma once
// The persistent manager of the story. Its class-wide block is the whole global story state: the
// play area, the next spawn index, the input-blocking flags, the running stage, visit counters,
// the kept field of view, 103 progress slots, the narration table, the caption request and the
// narration selection words. Story components read and write it directly; the saved game is
// these integers mirrored into integer preferences, one key per saved word.
//
// The component itself is the game's sound board (numbered cues played as one-shots on its own
// audio source) and owns the mixer: a snapshot per story stage and two exposed parameters.
#include <cstdint>

#include "managed/game/GameScript.h"

namespace VorelEngine
{
struct AudioClip;
struct AudioSource;
}
namespace VorelEngine::Audio
{
struct AudioMixer;
struct AudioMixerSnapshot;
}

#define STORY_CLIP_NUMBERS(X)                                                                                     \
    X(01) X(02) X(03) X(04) X(05) X(06) X(07) X(08) X(09) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) \
    X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) X(35) X(36) \
    X(37) X(38) X(39) X(40) X(41) X(42) X(43)

struct StoryGlobals : VorelEngine::MonoBehaviour
{
    static constexpr int32_t kFirstProgressSlot = 8;
    static constexpr int32_t kLastProgressSlot = 110;
    static constexpr int32_t kStageCount = 30;
    static constexpr int32_t kNarrationEntries = 220;
    static constexpr int32_t kNarrationLines = 206;   // entries 1 ... 206 hold the lines
    static constexpr int32_t kCueCount = 38;

    // The static block, in slot order. Slot numbers name the words and their preference keys.
    static int32_t currentArea;       // slot 0; the bulk save runs only while it is above 0
    static int32_t spawnIndex;        // slot 1; spawn point of the next scene, 1 ... 7
    static bool transitionFlag;       // a scene change began; the director ignores taps
    static bool placementFlag;        // the player is being placed; the director ignores taps
    static int32_t storyStage;        // slot 3; a StoryStage, written by the director's set-up only
    static OrvaneArrayOf<int32_t>* stageVisitCounts;  // kStageCount visits, by director stage
    static float cameraFieldOfView;   // 0 until the pinch zoom stores one
    static bool triggerLatch;
    static int32_t progress[kLastProgressSlot - kFirstProgressSlot + 1];  // slots 8 ... 110; StorySlot names some
    static OrvaneArrayOf<OrvaneString*>* narrationLines;  // kNarrationEntries; 211 ... 219 null
    static bool captionPending;
    static OrvaneString* pendingCaption;
    static int32_t lastLine;          // slot 119
    static int32_t lastPick;          // slot 120
    static int32_t priorityLine;      // slot 121

    // The first manager set up in this run; a later one removes itself.
    static StoryGlobals* persistent;

    // Sound bank and mixer, assigned in the title scene.
#define STORY_CLIP_FIELD(n) VorelEngine::AudioClip* clip##n;
    STORY_CLIP_NUMBERS(STORY_CLIP_FIELD)
#undef STORY_CLIP_FIELD
    VorelEngine::Audio::AudioMixerSnapshot* snapshotA;
    VorelEngine::Audio::AudioMixerSnapshot* snapshotB;
    VorelEngine::Audio::AudioMixerSnapshot* snapshotC;
    VorelEngine::Audio::AudioMixerSnapshot* snapshotD;
    VorelEngine::Audio::AudioMixer* mixer;
    VorelEngine::AudioSource* audioSource;  // the manager's own, cached at set-up
    bool cue26Toggle;
    bool cue0Toggle;

    // The block as a fresh run has it: every word 0, false or null but slot 107, which is 3.
    static void StaticInit();
    // The word of slot n: 0, 1, 3, 8 ... 110 or 119 ... 121; another number raises an index error.
    static int32_t& Slot(int32_t n);
    // Stores a progress slot and writes its preference at once (slots that save on change).
    static void StoreSlot(int32_t n, int32_t value);
    // The preference key of slot n.
    static OrvaneString* PrefKey(int32_t n);
    // Asks the running caption fader to show the text.
    static void PostCaption(OrvaneString* text);

    // The bulk save of every scene start: nothing while currentArea is 0, else the area, the spawn
    // index, the director's scene stage and the bulk slots, then the one flush of the game.
    static void SaveProgress(int32_t sceneStage);
    // Loads every saved slot when a saved game exists and answers the stage to resume (0 without).
    static int32_t LoadProgress();
    // The slots the title reads a moment after it starts: 107 ... 110 and 78, when a game is saved.
    static void LoadLateProgress();
    static bool HasSavedGame();

    // The manager's object, found by name; null when there is none.
    static VorelEngine::GameObject* FindObject();

    void SetUp();
    void SetUp2() {}
    void PlaySoundCue(int32_t cue);
    void TransitionToSnapshot();
    void SetMixerFloatA(float value);
    void SetMixerFloatB(float value);

    VorelEngine::AudioClip* Clip(int32_t number);
};

// Plays the cue on the manager found through the object; nothing when the object is gone.
void PlayStoryCue(VorelEngine::GameObject* globalsObject, int32_t cue);
