/*
 * Keeps the story's global words, copies them to and from integer preferences, and plays numbered
 * sound cues from a fixed table. Saving and loading both go through Slot, which turns a slot
 * number into a word, and PrefKey, which turns the same number into a preference key. StoreSlot
 * writes one word at once, while SaveProgress writes a fixed group and flushes. SetUp makes one
 * component the lasting manager, caches the audio source that PlaySoundCue plays on, and fills the
 * narration table; the class constructor has to run before that, because it allocates the table.
 */
#include "managed/game/story-director/StoryGlobals.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "managed/engine-api/audio/AudioClip.h"
#include "managed/engine-api/audio/AudioMixer.h"
#include "managed/engine-api/audio/AudioMixerSnapshot.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/services/application/PlayerPrefs.h"
#include "managed/game/story-director/StorySlot.h"
#include "managed/game/story-director/StoryStage.h"

using namespace VorelEngine;
using VorelEngine::Audio::AudioMixerSnapshot;

// Constant-initialised as a fresh run has them, so they hold before the class constructor runs.
int32_t StoryGlobals::currentArea = 0;
int32_t StoryGlobals::spawnIndex = 0;
bool StoryGlobals::transitionFlag = false;
bool StoryGlobals::placementFlag = false;
int32_t StoryGlobals::storyStage = 0;
// Null until StaticInit allocates it, as is narrationLines, so neither can be indexed before the
// class constructor has run.
OrvaneArrayOf<int32_t>* StoryGlobals::stageVisitCounts = nullptr;
float StoryGlobals::cameraFieldOfView = 0.0f;
bool StoryGlobals::triggerLatch = false;
int32_t StoryGlobals::progress[kLastProgressSlot - kFirstProgressSlot + 1] = {};
OrvaneArrayOf<OrvaneString*>* StoryGlobals::narrationLines = nullptr;
bool StoryGlobals::captionPending = false;
OrvaneString* StoryGlobals::pendingCaption = nullptr;
int32_t StoryGlobals::lastLine = 0;
int32_t StoryGlobals::lastPick = 0;
int32_t StoryGlobals::priorityLine = 0;
StoryGlobals* StoryGlobals::persistent = nullptr;

namespace
{
// The slots of the bulk save after the area, the spawn index and the stage, in their order.
constexpr int32_t kBulkSlots[] = { 9, 19, 11, 14, 15, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 107, 108, 109, 110 };
// The slots the load reads before 28 ... 106 (89 is read again there).
constexpr int32_t kLoadedFirst[] = { 0, 1, 9, 19, 11, 14, 15, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 89 };
// LoadProgress leaves out the walker slots, so until LoadLateProgress runs they keep the values
// they had. Slot 78 lies within 28 ... 106 and is read by both.
constexpr int32_t kLoadedLate[] = { kSlotWalkerVariant, kSlotWalkerColour, kSlotWalkerExtra, kSlotWalkerPair, 78 };

enum CueKind : uint8_t
{
    kOneClip,
    kAlternate,     // the cue's toggle picks the first clip, then the second, and so on
    kRandomClip,    // one of `count` clips, drawn
    kRandomVolume,  // one clip at a volume drawn between volume and volumeMax
};

// One row of the cue table. The kind decides which of the other fields PlaySoundCue reads.
struct CueEntry
{
    CueKind kind;
    // Clip numbers as Clip takes them, not indexes; places left out of a row are 0, which is no
    // clip.
    uint8_t clips[4];
    // Read only for kRandomClip, as the bound of the draw; kAlternate uses the first two clips
    // whatever it says.
    uint8_t count;
    // The volume itself, or for kRandomVolume the lower end of the draw.
    float volume;
    float volumeMax;
};

// A row's position is its cue number, so a row inserted in the middle would renumber the cues
// after it. The array size is fixed by kCueCount: a missing row at the end would compile as zeros,
// a kOneClip with clip 0.
constexpr CueEntry kCues[StoryGlobals::kCueCount] = {
    { kAlternate, { 39, 40 }, 2, 1.0f, 0.0f },             // 0
    { kRandomClip, { 5, 6, 7, 8 }, 4, 1.0f, 0.0f },        // 1
    { kRandomClip, { 21, 22, 23, 24 }, 4, 0.25f, 0.0f },   // 2
    { kOneClip, { 41 }, 1, 0.5f, 0.0f },                   // 3
    { kOneClip, { 10 }, 1, 1.0f, 0.0f },                   // 4
    { kOneClip, { 1 }, 1, 1.0f, 0.0f },                    // 5
    { kOneClip, { 2 }, 1, 1.0f, 0.0f },                    // 6
    { kRandomVolume, { 4 }, 1, 0.4f, 1.0f },               // 7
    { kOneClip, { 11 }, 1, 0.5f, 0.0f },                   // 8
    { kOneClip, { 12 }, 1, 1.0f, 0.0f },                   // 9
    { kOneClip, { 14 }, 1, 1.0f, 0.0f },                   // 10
    { kOneClip, { 15 }, 1, 1.0f, 0.0f },                   // 11
    { kOneClip, { 17 }, 1, 1.0f, 0.0f },                   // 12
    { kOneClip, { 18 }, 1, 1.0f, 0.0f },                   // 13
    { kOneClip, { 19 }, 1, 1.0f, 0.0f },                   // 14
    { kRandomVolume, { 20 }, 1, 0.4f, 1.0f },              // 15
    { kOneClip, { 21 }, 1, 1.0f, 0.0f },                   // 16
    { kOneClip, { 22 }, 1, 1.0f, 0.0f },                   // 17
    { kOneClip, { 23 }, 1, 1.0f, 0.0f },                   // 18
    { kOneClip, { 24 }, 1, 1.0f, 0.0f },                   // 19
    { kOneClip, { 25 }, 1, 1.0f, 0.0f },                   // 20
    { kOneClip, { 26 }, 1, 1.0f, 0.0f },                   // 21
    { kOneClip, { 27 }, 1, 1.0f, 0.0f },                   // 22
    { kOneClip, { 28 }, 1, 1.0f, 0.0f },                   // 23
    { kRandomVolume, { 29 }, 1, 0.4f, 1.0f },              // 24
    { kOneClip, { 30 }, 1, 0.5f, 0.0f },                   // 25
    { kAlternate, { 31, 32 }, 2, 1.0f, 0.0f },             // 26
    { kOneClip, { 33 }, 1, 1.0f, 0.0f },                   // 27
    { kOneClip, { 34 }, 1, 1.0f, 0.0f },                   // 28
    { kRandomClip, { 35, 36, 37 }, 3, 1.0f, 0.0f },        // 29
    { kOneClip, { 38 }, 1, 1.0f, 0.0f },                   // 30
    { kOneClip, { 42 }, 1, 1.0f, 0.0f },                   // 31
    { kOneClip, { 43 }, 1, 1.0f, 0.0f },                   // 32
    { kOneClip, { 16 }, 1, 0.75f, 0.0f },                  // 33
    { kOneClip, { 13 }, 1, 0.5f, 0.0f },                   // 34
    { kOneClip, { 3 }, 1, 0.5f, 0.0f },                    // 35
    { kRandomVolume, { 20 }, 1, 0.1f, 0.4f },              // 36
    { kRandomVolume, { 29 }, 1, 0.1f, 0.4f },              // 37
};

bool Contains(std::initializer_list<int32_t> set, int32_t value)
{
    for (int32_t member : set)
    {
        if (member == value)
            return true;
    }
    return false;
}

int32_t ReadSlot(int32_t n)
{
    // A missing key reads as 0, so a load replaces the word even when that slot was never saved.
    return PlayerPrefs::GetInt(StoryGlobals::PrefKey(n), 0);
}
}

// Runs once as the class constructor and sets the words again, so a value written directly to a
// static before that would be lost. The arrays are allocated here because they need the managed
// runtime.
void StoryGlobals::StaticInit()
{
    currentArea = 0;
    spawnIndex = 0;
    transitionFlag = false;
    placementFlag = false;
    storyStage = 0;
    stageVisitCounts = OrvaneNewArrayOf<int32_t>(kStageCount);
    cameraFieldOfView = 0.0f;
    triggerLatch = false;
    for (int32_t& slot : progress)
        slot = 0;
    // Slot 107 sits at index 107 - 8 = 99. It is the one word that does not start at zero, so this
    // must follow the loop.
    progress[kSlotWalkerVariant - kFirstProgressSlot] = 3;
    narrationLines = OrvaneNewArrayOf<OrvaneString*>(kNarrationEntries);
    captionPending = false;
    pendingCaption = nullptr;
    lastLine = 0;
    lastPick = 0;
    priorityLine = 0;
    persistent = nullptr;
}

int32_t& StoryGlobals::Slot(int32_t n)
{
    // A first use of the block runs the class constructor, as a static field access does.
    OrvaneEnsureClassInitialized(OrvaneClassOf<StoryGlobals>());
    // Slot 8 maps to index 0 and slot 110 to index 102. The result is a reference, so callers use
    // it for reading and for writing.
    if (n >= kFirstProgressSlot && n <= kLastProgressSlot)
        return progress[n - kFirstProgressSlot];
    switch (n)
    {
    case 0: return currentArea;
    case 1: return spawnIndex;
    case 3: return storyStage;
    case 119: return lastLine;
    case 120: return lastPick;
    case 121: return priorityLine;
    default: System::RaiseNew<System::IndexOutOfRangeException>("No story word has that slot number.");
    }
}

void StoryGlobals::StoreSlot(int32_t n, int32_t value)
{
    // Slot raises on an unknown number before the preference is touched, so no stray key is
    // written. Nothing is flushed here; SaveProgress does that.
    Slot(n) = value;
    PlayerPrefs::SetInt(PrefKey(n), value);
}

OrvaneString* StoryGlobals::PrefKey(int32_t n)
{
    // The key is a fixed prefix followed by the slot number in decimal. Changing either would cut
    // existing saves off from their words.
    return System::String_Concat(GameText(PrefKeySlot), System::Number_ToString(n));
}

void StoryGlobals::PostCaption(OrvaneString* text)
{
    // There is room for one request: a second caption posted before the first is taken replaces
    // it.
    pendingCaption = text;
    captionPending = true;
}

void StoryGlobals::SaveProgress(int32_t sceneStage)
{
    if (currentArea <= 0)
        return;
    // This key is also the mark of a saved game that HasSavedGame looks for.
    PlayerPrefs::SetInt(PrefKey(0), currentArea);
    PlayerPrefs::SetInt(PrefKey(1), spawnIndex);
    // The stage passed in is saved under a key of its own; the storyStage word is not what gets
    // written.
    PlayerPrefs::SetInt(GameText(PrefKeyStage), sceneStage);
    // Slots 28 ... 106 are not in this list. They reach the preferences through StoreSlot when
    // they change.
    for (int32_t n : kBulkSlots)
        PlayerPrefs::SetInt(PrefKey(n), Slot(n));
    // The flush covers values that StoreSlot set earlier as well as those written here.
    PlayerPrefs::Save();
}

bool StoryGlobals::HasSavedGame()
{
    // Tests that the key exists, not what it holds.
    return PlayerPrefs::HasKey(PrefKey(0));
}

int32_t StoryGlobals::LoadProgress()
{
    if (!HasSavedGame())
        return 0;
    for (int32_t n : kLoadedFirst)
        Slot(n) = ReadSlot(n);
    // The 79 slots of this range are read in one run, whether or not each was ever stored; slots
    // 8, 10, 12, 13 and 16 are not loaded at all.
    for (int32_t n = 28; n <= 106; ++n)
        Slot(n) = ReadSlot(n);
    // The stage is only returned: slot 3 is in neither list, so storyStage is unchanged by a load.
    // A save without this key gives 0, the same answer as no save.
    return PlayerPrefs::GetInt(GameText(PrefKeyStage), 0);
}

void StoryGlobals::LoadLateProgress()
{
    if (!HasSavedGame())
        return;
    // The words are overwritten, so a change made since start-up and not yet stored is lost.
    for (int32_t n : kLoadedLate)
        Slot(n) = ReadSlot(n);
}

GameObject* StoryGlobals::FindObject()
{
    return GameObject::Find(GameText(ObjectGlobals));
}

void StoryGlobals::SetUp()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<StoryGlobals>());
    // The title scene loaded again brings a second manager: the first one keeps the game's sound.
    if (Game::Alive(persistent) && persistent != this)
    {
        // The whole object goes, and the return leaves persistent, the cached source and the table
        // as the first manager set them.
        Object::Destroy(get_gameObject());
        return;
    }
    persistent = this;
    audioSource = GetComponent<AudioSource>();
    Object::DontDestroyOnLoad(this);
    // The lines are read as one run of the literal table.
    static_assert(LineNarration1 + kNarrationLines - 1 == LineNarration206, "the narration literals are not one run");
    OrvaneString** lines = narrationLines->Elements();
    lines[0] = System::String_FromView(u"");
    for (int32_t line = 1; line <= kNarrationLines; ++line)
        lines[line] = GameText(static_cast<GameLiteral>(LineNarration1 + line - 1));
    // Entries 207 ... 210 share the string object of entry 0, so reading them gives a string and
    // not null.
    for (int32_t entry = kNarrationLines + 1; entry <= 210; ++entry)
        lines[entry] = lines[0];
}

AudioClip* StoryGlobals::Clip(int32_t number)
{
    switch (number)
    {
// The clip numbers are written with a leading zero, and 08 or 09 would be invalid octal literals.
// Putting a 1 in front and subtracting 100 avoids that: 08 becomes 108 - 100 = 8, and 43 becomes
// 143 - 100 = 43.
#define STORY_CLIP_CASE(n) \
    case 1##n - 100: return clip##n;
        STORY_CLIP_NUMBERS(STORY_CLIP_CASE)
#undef STORY_CLIP_CASE
    default: return nullptr;
    }
}

void StoryGlobals::PlaySoundCue(int32_t cue)
{
    // An unknown cue is ignored without a sound or an error, and the check keeps the table index
    // in range.
    if (cue < 0 || cue >= kCueCount)
        return;
    const CueEntry& entry = kCues[cue];
    int32_t clip = entry.clips[0];
    float volume = entry.volume;
    switch (entry.kind)
    {
    case kOneClip:
        break;
    case kAlternate:
    {
        // Each alternating cue has its own toggle, kept in the component. Cue 0 plays clip 39
        // while its toggle is false, then 40, then 39 again. A third kAlternate row would share
        // the toggle of cue 26 unless this choice is extended.
        bool& toggle = cue == 0 ? cue0Toggle : cue26Toggle;
        clip = entry.clips[toggle ? 1 : 0];
        toggle = !toggle;
        break;
    }
    case kRandomClip:
        // The upper bound is exclusive for integers: a count of 4 draws index 0 ... 3.
        clip = entry.clips[Random::Range(0, static_cast<int32_t>(entry.count))];
        break;
    case kRandomVolume:
        // For cue 7 this draws a volume between 0.4 and 1.0; the clip stays the same.
        volume = Random::Range(entry.volume, entry.volumeMax);
        break;
    }
    Game::Need(audioSource)->PlayOneShot(Clip(clip), volume);
}

void StoryGlobals::TransitionToSnapshot()
{
    // The choice follows the global storyStage, so that word must be set before the call. The four
    // groups do not overlap, and a stage in none of them leaves the current mix alone.
    const int32_t stage = storyStage;
    AudioMixerSnapshot* snapshot = nullptr;
    if (Contains({ kStageHub, kStageFord, kStageHubWellOpen, kStageHubGateOpen, kStageCliffPath }, stage))
        snapshot = snapshotA;
    else if (Contains({ kStageHarbour, kStageCave, kStageWindmillHill, kStageLighthouseSteps, kStageCaveOtherC,
                          kStageCaveSidePassage, kStageRoadsEnd }, stage))
        snapshot = snapshotB;
    else if (Contains({ kStageOrchard, kStageMill, kStageCliffs, kStageWalledOrchard, kStageBellField,
                          kStageFerryLanding, kStageOrchardWellOpen }, stage))
        snapshot = snapshotC;
    else if (Contains({ kStageLampRoom, kStageGalleryWalk }, stage))
        snapshot = snapshotD;
    else
        return;
    // All four snapshots blend in over the same 4 seconds.
    Game::Need(snapshot)->TransitionTo(4.0f);
}

void StoryGlobals::SetMixerFloatA(float value)
{
    // The value is passed on unchanged: it is neither clamped nor stored in a slot.
    Game::Need(mixer)->SetFloat(GameText(TextMixerParamA), value);
}

void StoryGlobals::SetMixerFloatB(float value)
{
    Game::Need(mixer)->SetFloat(GameText(TextMixerParamB), value);
}

void PlayStoryCue(GameObject* globalsObject, int32_t cue)
{
    if (!Game::Alive(globalsObject))
        return;
    // The component is looked up on each call, so callers need to keep only the object.
    Game::Need(globalsObject->GetComponent<StoryGlobals>())->PlaySoundCue(cue);
}

ORVANE_CLASS(StoryGlobals, "", "StoryGlobals", Game::kGameImage, VorelEngine::MonoBehaviour)
{
#define STORY_CLIP_REGISTRATION(n) ORVANE_FIELD(clip##n, kOrvaneFieldPublic);
    STORY_CLIP_NUMBERS(STORY_CLIP_REGISTRATION)
#undef STORY_CLIP_REGISTRATION
    ORVANE_FIELD(snapshotA, kOrvaneFieldPublic);
    ORVANE_FIELD(snapshotB, kOrvaneFieldPublic);
    ORVANE_FIELD(snapshotC, kOrvaneFieldPublic);
    ORVANE_FIELD(snapshotD, kOrvaneFieldPublic);
    ORVANE_FIELD(mixer, kOrvaneFieldPublic);
    ORVANE_FIELD(audioSource, kOrvaneFieldPublic);
    ORVANE_FIELD(cue26Toggle, kOrvaneFieldPublic);
    ORVANE_FIELD(cue0Toggle, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(currentArea, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(spawnIndex, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(transitionFlag, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(placementFlag, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(storyStage, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(stageVisitCounts, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(cameraFieldOfView, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(triggerLatch, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(narrationLines, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(captionPending, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(pendingCaption, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(lastLine, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(lastPick, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(priorityLine, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(persistent, kOrvaneFieldPrivate);
    // This makes StaticInit the class constructor that OrvaneEnsureClassInitialized triggers in
    // Slot and SetUp.
    ORVANE_STATIC_CONSTRUCTOR(&StoryGlobals::StaticInit);
    // The engine finds SetUp by the registered name Awake, so the C++ name can change but this
    // string cannot.
    ORVANE_METHOD("Awake", &StoryGlobals::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlaySoundCue", &StoryGlobals::PlaySoundCue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TransitionToSnapshot", &StoryGlobals::TransitionToSnapshot, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMixerFloatA", &StoryGlobals::SetMixerFloatA, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMixerFloatB", &StoryGlobals::SetMixerFloatB, kOrvaneInstance, kOrvaneNotVirtual);
}
