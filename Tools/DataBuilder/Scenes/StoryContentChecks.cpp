/*
 * Compares the text records of a list of scenes with tables of what the story code uses, and
 * answers the problems found as text messages. CheckStoryContent gives one SceneChecker the
 * scenes, the rules and a shared failure list, then runs it over the scenes in order. For each
 * scene it first checks the director, if there is one, and then each component line. The helpers
 * between the tables and the class turn text fields into values and decide whether a table row
 * applies. The order of the scenes matters, because the first one is taken as the title.
 */
#include "Tools/DataBuilder/Scenes/StoryContentChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <sstream>

namespace
{
using ComponentLine = SceneTextRecord::ComponentLine;

// A script component the tapped object carries, with a field of a value; the object lacks the
// class when value is null.
struct TapHolder
{
    // Null means the use has no holder condition, so an object with a fitting tag is enough.
    const char* className = nullptr;
    // Read only when value is set, so a row that asks for a missing class can leave it out.
    const char* field = nullptr;
    // "1" is matched as a flag, so a field holding "true" fits too. Other values must match the
    // field's text exactly: "5" does not match "05".
    const char* value = nullptr;
};

// Where a director field is used. A use happens in the stages listed (every stage when none is);
// a tap happens only in a scene with an object of one of its tags that has the holder named.
struct StageFieldUse
{
    // The order here has no effect, since UsingStage walks the scene's own stages. An
    // initializer_list does not own its elements, so a row has to be written in place in the
    // static table; one assigned later can be left pointing at a dead temporary.
    std::initializer_list<int32_t> stages;
    // Spell each name as the scene text does: a name the director line does not hold reads as an
    // empty field and is reported.
    const char* fields;   // director fields, separated by spaces
    // Stands between "which" and "uses in stage" in the message, so it has to read as a singular
    // noun: "which restore rule 1 uses in stage 16".
    const char* use;      // what uses them, for the message
    // Null marks a use that needs no tap; the holder is then not looked at.
    const char* tags = nullptr;  // separated by spaces
    TapHolder holder = {};
};

// The variant stages the set-up may switch a scene's stage to: a scene of a base stage can run
// the rules, lines and taps of each.
struct StageVariants
{
    // Only a director's own stage is looked up here. A scene that starts in stage 20 finds no row
    // and is checked for stage 20 alone.
    int32_t base;
    // Appended after the base in this order, which decides the stage a message names when a use
    // fits several.
    std::initializer_list<int32_t> variants;
};

// The space closing the first literal keeps TagReaction07 and TagReaction08 apart once the two
// literals are joined; without it Words would read them as one tag.
constexpr const char* kAllReactionTags = "TagReaction01 TagReaction02 TagReaction03 TagReaction04 TagReaction05 TagReaction06 TagReaction07 "
                                          "TagReaction08 TagReaction09 TagReaction10 TagReaction11 TagReaction12 TagReaction13";

// StageSet adds the variants of every row with a matching base and does not follow a variant to
// variants of its own. Base 2 gives 2, 20, 24.
const StageVariants kVariants[] = {
    { 2, { 20, 24 } },
    { 3, { 25, 26 } },
    { 6, { 21 } },
    { 9, { 22, 23 } },
};

// Every use of a director object field that would end the set-up, a line, a tap or a frame with a
// missing object. A tap names its tags and, where the use hangs on what the tapped object carries
// (a launcher's kind, a choice's flags, a reaction's markers), that holder. Fields tested before
// use are left out, as are uses that hang on a roll or on where an object stands, but for the
// stage 16 follower start, whose reveal needs only a high enough object.
const StageFieldUse kFieldUses[] = {
    // Set-up and every frame.
    { {}, "destinationMarker menuPanel mixerPanel mixerSliderA mixerSliderB", "the set-up and the per-frame step" },

    // Restore rules, in order; a rule switching to a variant lists the objects of its swap.
    { { 16 }, "characterB", "restore rule 1" },
    { { 28 }, "stageProp3 stageProp4", "restore rule 2" },
    { { 17 }, "routeProp altCharacterA altCharacterB altCharacterC animatedProp", "restore rule 3" },
    { { 14 }, "stageProp3 wandererA wandererB", "restore rule 4" },
    { { 6 }, "altCharacterAModel characterB altCharacterB stageProp3 stageProp4", "restore rule 5" },
    { { 6 }, "stageProp4 routeProp", "restore rule 6" },
    { { 21, 6 }, "characterB altCharacterA spawnPoint3 spawnPoint4 spawnPoint5 spawnPoint6 animatedProp", "restore rule 7" },
    { { 8 }, "wandererD stageProp3 characterB animatedProp", "restore rule 8" },
    { { 2 }, "characterA altCharacterA stageProp3 wandererD stageProp4", "restore rule 9" },
    { { 2 }, "stageProp3 wandererD stageProp4", "restore rule 10" },
    { { 11 }, "wandererC wandererD stageProp4 characterC altCharacterCModel altCharacterAModel", "restore rule 11" },
    { { 7 },
        "altCharacterA wandererA wandererB wandererC wandererD spawnPoint5 altCharacterB characterA altCharacterC characterC routeProp stageProp4 "
        "stageProp3 altCharacterAModel spawnPoint7",
        "restore rule 12" },
    { { 3 }, "stageProp4 stageProp2", "restore rule 13" },
    { { 3 }, "stageProp3 stageProp4 wandererD characterB", "restore rule 14" },
    { { 2, 20, 24 }, "stageProp5 stageProp6", "restore rule 15" },
    // stageProp7 takes TagTappableA here, whose stage 9 tap shows stageProp6.
    { { 9 }, "stageProp5 stageProp7 stageProp6 characterA altCharacterA stageProp3 stageProp4 wandererD spawnPoint2 characterC altCharacterC",
        "restore rule 16" },
    { { 22, 9 }, "stageProp4 characterA", "restore rule 17" },
    { { 2 }, "characterC wandererD altCharacterB", "restore rule 18" },
    { { 3 }, "altCharacterC characterA characterB stageProp4 wandererD", "restore rule 19" },
    { { 3 }, "altCharacterB stageProp4 wandererD", "restore rule 20" },
    { { 12 }, "stageProp3 characterA animatedProp stageProp4 altCharacterA", "restore rule 21" },

    // Closing steps of the set-up.
    { { 9, 22, 23 }, "animatedProp routeProp", "closing step 25" },
    { { 2, 20, 24 }, "switchObject wandererC", "closing step 26" },
    { { 3, 25, 26 }, "switchObject", "closing step 27" },
    { { 3 }, "wandererC routeProp altCharacterAModel altCharacterBModel altCharacterCModel", "closing step 28" },
    { { 4 }, "characterA animatedProp routeProp", "closing step 29" },

    // Effects of the lines each stage's line choice can give.
    { { 6 }, "altCharacterAModel", "characterA's line 21" },
    { { 11 }, "wandererB characterB spawnPoint7", "characterA's lines of stage 11" },
    { { 24, 2 }, "switchObject wandererC", "characterA's lines 18, 98, 130 and 131" },
    { { 20 }, "wandererA wandererB", "characterA's lines of stage 20" },
    { { 7 }, "characterB altCharacterAModel", "characterA's line 97" },
    { { 9 }, "spawnPoint6", "characterA's line 58" },
    { { 23 }, "spawnPoint5", "characterB's line 48" },
    { { 8 }, "animatedProp spawnPoint3 characterB", "characterB's lines 28 and 95" },
    { { 6 }, "switchObject", "characterB's line 36" },
    { { 7 }, "altCharacterAModel spawnPoint7", "characterB's lines 97 and 102" },
    { { 12 }, "altCharacterB altCharacterC stageProp3", "characterB's lines 12, 78, 105 and 133" },
    { { 24, 2 }, "switchObject", "characterB's line 129" },
    { { 17 }, "switchObject altCharacterA altCharacterB altCharacterC animatedProp", "characterB's lines 115 to 120 and 137" },
    { { 16 }, "stageProp5", "characterB's line 204" },
    { { 28 }, "stageProp3 stageProp4 animatedProp", "characterB's line 205" },
    { { 9 }, "altCharacterB", "characterC's line 106" },
    { { 21, 6 }, "stageProp5", "characterC's line 203" },
    { { 11 }, "wandererA", "characterC's line 110" },
    { { 17 }, "switchObject wandererA routeProp altCharacterA", "characterC's lines 122 to 124 and 136" },

    // Checks of every frame.
    { { 6, 7, 16, 21 }, "wandererA wandererB wandererC wandererD respawnPrefab", "the respawn of the wanderers" },
    { { 8 }, "altCharacterAModel altCharacterBModel altCharacterCModel", "the region switch" },
    { { 9, 22, 23 }, "wandererA wandererB wandererC", "the region switch" },

    // Taps of stage objects.
    { { 2, 20, 24 }, "switchObject", "a TagTappableA tap", "TagTappableA" },
    { { 11 }, "altCharacterCModel spawnPoint3", "a TagTappableA tap", "TagTappableA" },
    { { 12 }, "wandererA wandererB", "a TagTappableA tap", "TagTappableA" },
    { { 7 }, "spawnPoint4", "a TagTappableA tap", "TagTappableA" },
    { { 9, 22, 23 }, "stageProp6", "a TagTappableA tap", "TagTappableA" },
    { { 21, 6, 16 }, "switchObject", "a TagTappableA tap", "TagTappableA" },
    { { 3, 25, 26 }, "revealObject1 wandererB", "a TagTappableA tap", "TagTappableA" },
    { { 14 }, "revealObject1 wandererC", "a TagTappableA tap", "TagTappableA" },
    { { 23 }, "spawnPoint7", "a TagTappableB tap", "TagTappableB" },
    { { 11 }, "stageProp4 stageProp3", "a TagTappableB tap", "TagTappableB" },
    { { 11 }, "wandererC wandererD spawnPoint2", "a TagTappableC tap", "TagTappableC" },
    { { 20 }, "animatedProp routeProp", "a TagTappableC tap", "TagTappableC" },
    { { 9, 22, 23 }, "altCharacterBModel", "a TagTappableC tap", "TagTappableC" },
    { { 21, 6 }, "switchObject", "a TagTappableC tap", "TagTappableC" },
    { { 16 }, "animatedProp switchObject", "a TagTappableC tap", "TagTappableC" },
    { { 17 }, "altCharacterCModel", "a TagTappableC tap", "TagTappableC" },
    { { 11 }, "wandererC wandererD spawnPoint2", "a TagTappableD tap", "TagTappableD" },
    { { 8, 12 }, "animatedProp", "a TagTappableD tap", "TagTappableD" },
    { { 9, 22, 23 }, "characterA switchObject stageProp1 revealObject1 stageProp2 revealObject2 spawnPoint3 revealObject3 spawnPrefab wandererD",
        "a TagTappableD tap", "TagTappableD" },
    { { 16 }, "switchObject", "a TagTappableD tap", "TagTappableD" },
    { { 3, 25, 26 }, "routeProp", "a TagTappableD tap", "TagTappableD" },
    { { 17 }, "wandererB", "a TagTappableD tap", "TagTappableD" },
    { { 17, 8 }, "switchObject", "a TagTappableE tap", "TagTappableE" },
    { { 16, 14 }, "revealObject2", "a TagFollowerStart tap", "TagFollowerStart" },

    // Taps of characters, stand points and reactions.
    { {}, "characterA", "a TagCharacterA tap", "TagCharacterA" },
    { {}, "characterB", "a TagCharacterB tap", "TagCharacterB" },
    { {}, "characterC", "a TagCharacterC tap", "TagCharacterC" },
    { { 3, 25, 26 }, "wandererA", "a TagStandUse tap", "TagStandUse" },
    { { 2, 20, 24 }, "switchObject", "a TagStandUse tap of a kind 5 launcher", "TagStandUse", { "FollowerLauncher", "kind", "5" } },
    { { 11 }, "spawnPoint6", "a TagStandUse tap of a kind 5 launcher", "TagStandUse", { "FollowerLauncher", "kind", "5" } },
    { { 9, 22, 23, 11 }, "animatedProp routeProp", "a TagStandUse tap of a kind 6 launcher", "TagStandUse", { "FollowerLauncher", "kind", "6" } },
    { { 11 }, "altCharacterA altCharacterB altCharacterC altCharacterAModel characterB", "a TagStandUse tap of a kind 7 launcher", "TagStandUse",
        { "FollowerLauncher", "kind", "7" } },
    { { 8 }, "revealObject1 wandererC altCharacterB", "a TagChoice tap of a first choice", "TagChoice", { "TapChoiceMarker", "choice1", "1" } },
    { { 8 }, "revealObject2 altCharacterA", "a TagChoice tap of a second choice", "TagChoice", { "TapChoiceMarker", "choice2", "1" } },
    { { 8 }, "revealObject3 wandererB", "a TagChoice tap of a third choice", "TagChoice", { "TapChoiceMarker", "choice3", "1" } },
    { {}, "randomFollowUp0 randomFollowUp1 randomFollowUp2 randomFollowUp3 randomFollowUp4 randomFollowUp5 randomFollowUp6 randomFollowUp7",
        "the follow-up of a reaction without a ReactionVariantMarker", "TagReaction05 TagReaction06 TagReaction07 TagReaction08 TagReaction09",
        { "ReactionVariantMarker" } },
    { {}, "flaggedFollowUpA", "the follow-up of a reaction marked useFollowUpA", "TagReaction05 TagReaction06 TagReaction07 TagReaction08 TagReaction09",
        { "ReactionVariantMarker", "useFollowUpA", "1" } },
    { {}, "flaggedFollowUpB", "the follow-up of a reaction marked useFollowUpB", "TagReaction05 TagReaction06 TagReaction07 TagReaction08 TagReaction09",
        { "ReactionVariantMarker", "useFollowUpB", "1" } },
    { {}, "randomFollowUp3", "the follow-up of a TagReaction10 reaction", "TagReaction10" },
    { { 11 }, "altCharacterBModel spawnPoint4", "a reaction at home of a character marked homeAction", kAllReactionTags,
        { "TapChoiceMarker", "homeAction", "1" } },
    { { 20 }, "switchObject altCharacterBModel", "a reaction at home of a character marked homeAction", kAllReactionTags,
        { "TapChoiceMarker", "homeAction", "1" } },
};

// The template the reaction of each tag copies; the first row whose stages the scene can run
// holds, a row without stages in every stage.
struct ReactionTemplate
{
    // May occur in several rows. CheckReactionTemplates takes the first that fits the scene's
    // stages and passes over the rest.
    const char* tag;
    const char* field;
    std::initializer_list<int32_t> stages = {};
};

// A row limited to stages must stand before the general row of its tag. With base stage 6,
// TagReaction09 needs revealObject1; with base stage 7 the first row does not fit and
// reactionTemplate09 is needed. In the opposite order the general row would win in every stage.
const ReactionTemplate kReactionTemplates[] = {
    { "TagReaction09", "revealObject1", { 6, 21 } },
    { "TagReaction01", "revealObject2" },
    { "TagReaction02", "respawnPrefab" },
    { "TagReaction03", "reactionTemplate03" },
    { "TagReaction04", "reactionTemplate04" },
    { "TagReaction05", "reactionTemplate05" },
    { "TagReaction06", "reactionTemplate06" },
    { "TagReaction07", "spawnPrefab" },
    { "TagReaction08", "reactionTemplate08" },
    { "TagReaction09", "reactionTemplate09" },
    { "TagReaction10", "reactionTemplate10" },
    { "TagReaction11", "reactionTemplate11" },
    { "TagReaction12", "reactionTemplate12" },
    { "TagReaction13", "reactionTemplate13" },
};

// The objects each route of a scaling step uses.
const std::pair<const char*, const char*> kScalingRoutes[] = {
    { "routeA", "character propObject propPrefab revealObject scaledSource scaledPrefab walkTarget walkPointA walkPointB" },
    { "routeB", "character revealObject spawnPoint spawnPrefab showB hideB walkTarget walkPointA rotatorObject" },
    { "routeC", "character walkTarget walkPointA walkPointB walkPointC hideC finalMover moverC1 moverC2 moverC3 moverC4 moverC5" },
};

// Components that look the player up by name when they set up.
const char* const kPlayerFinders[] = {
    "ActivatingFollower",
    "AnalyticsStoryStep",
    "NamedTargetFollower",
    "NavAgentPlacer",
    "NavCharacter",
    "ProgressSwitchStep",
    "ProximityAnimatedStep",
    "ProximityAnimatorStep",
    "ProximityFlagStep",
    "ProximityRandomTrigger",
    "ProximityRoutineTrigger",
    "ProximityStep",
    "ProximityTagStep",
    "ScalingStoryStep",
    "SceneExitTrigger",
    "SpriteStoryStep",
    "TaggingStoryStep",
};

// Splits at any run of whitespace, so doubled or trailing spaces give no empty words. The text
// must not be null; for a use's tags the caller tests that first.
std::vector<std::string> Words(const char* text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// A field that is missing and one with empty text give the same answer. The result is a copy, so
// it does not depend on the record.
std::string FieldText(const ComponentLine& component, const std::string& field)
{
    const auto found = component.fields.find(field);
    return found == component.fields.end() ? std::string() : found->second;
}

// A reference field left out or set to none.
bool IsEmpty(const ComponentLine& component, const std::string& field)
{
    // The match is exact: "None" with a capital counts as a set reference.
    const std::string text = FieldText(component, field);
    return text.empty() || text == "none";
}

// Only these two spellings count as set; a missing field, "0" or "True" is false.
bool IsSet(const ComponentLine& component, const std::string& field)
{
    const std::string text = FieldText(component, field);
    return text == "1" || text == "true";
}

// strtol stops at the first character that is no digit and gives 0 when there is no number. A
// missing stage therefore becomes stage 0, which fits only the rows without stages, and a missing
// exitCode is looked up as exit 0.
int32_t IntField(const ComponentLine& component, const std::string& field)
{
    return int32_t(std::strtol(FieldText(component, field).c_str(), nullptr, 10));
}

std::string Lower(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Answers the first match in the order of the record. An empty objectName matches a component on
// any object, so a caller looking for a particular object must rule out an empty name first. The
// pointer leads into the record and holds only while its component list is unchanged.
const ComponentLine* FindComponent(const SceneTextRecord& record, const std::string& className, const std::string& objectName = std::string())
{
    for (const ComponentLine& component : record.components)
    {
        if (component.className == className && (objectName.empty() || component.objectName == objectName))
            return &component;
    }
    return nullptr;
}

bool HasObject(const SceneTextRecord& record, const std::string& name)
{
    return std::any_of(record.objects.begin(), record.objects.end(), [&name](const SceneTextRecord::ObjectLine& object) { return object.name == name; });
}

// Decides a holder condition for one object. { "FollowerLauncher", "kind", "5" } needs a
// FollowerLauncher on the object whose kind is 5, while { "ReactionVariantMarker" } needs the
// object to have no such component. className must not be null here; HasTapped tests it
// beforehand.
bool Carries(const SceneTextRecord& record, const std::string& objectName, const TapHolder& holder)
{
    const ComponentLine* component = FindComponent(record, holder.className, objectName);
    // Must come before the test for a missing component, because here the missing component is the
    // wanted result.
    if (holder.value == nullptr)
        return component == nullptr;
    if (component == nullptr)
        return false;
    // A flag may be written "1" or "true", so a wanted "1" goes through IsSet instead of a plain
    // text comparison.
    return std::string(holder.value) == "1" ? IsSet(*component, holder.field) : FieldText(*component, holder.field) == holder.value;
}

// Whether an object of one of the tags, carrying the holder when one is named, can be tapped.
bool HasTapped(const SceneTextRecord& record, const char* tags, const TapHolder& holder)
{
    // Split into whole tags, so that TagReaction1 could not match within TagReaction10 as it would
    // in a substring search.
    const std::vector<std::string> names = Words(tags);
    return std::any_of(record.objects.begin(), record.objects.end(), [&](const SceneTextRecord::ObjectLine& object) {
        // Tag and holder have to meet on the same object; a fitting tag on one object and a
        // fitting component on another do not make a tap.
        return std::find(names.begin(), names.end(), object.tag) != names.end() && (holder.className == nullptr || Carries(record, object.name, holder));
    });
}

// The base stage and the variants the set-up may switch it to.
std::vector<int32_t> StageSet(int32_t base)
{
    // The base is put in first, so the set is never empty and UsingStage can take its front as the
    // base.
    std::vector<int32_t> stages { base };
    for (const StageVariants& entry : kVariants)
    {
        if (entry.base == base)
            stages.insert(stages.end(), entry.variants.begin(), entry.variants.end());
    }
    return stages;
}

// The stage of the set in which the use happens; -1 when it happens in none. A use of every
// stage answers the base.
int32_t UsingStage(std::initializer_list<int32_t> stages, const std::vector<int32_t>& stageSet)
{
    // An empty list means every stage, so it must be handled before the search, which would find
    // nothing in it and answer -1.
    if (stages.size() == 0)
        return stageSet.front();
    // Walks the scene's stages and not the row's list, so the base wins over a variant. For the
    // row { 24, 2 } and the set 2, 20, 24 the answer is 2, although the row names 24 first.
    for (int32_t stage : stageSet)
    {
        if (std::find(stages.begin(), stages.end(), stage) != stages.end())
            return stage;
    }
    return -1;
}

// Keeps references to the scenes, the rules and the failure list, so all three must outlive it.
// The list of scenes must not be empty, because the title checks read its first entry. One object
// serves all scenes in turn; m_Scene is the only state that changes between them.
class SceneChecker
{
public:
    SceneChecker(const std::vector<StoryScene>& scenes, const StoryContentRules& rules, std::vector<std::string>& failures)
        : m_Scenes(scenes)
        , m_Rules(rules)
        , m_Failures(failures)
    {
    }

    void Check(const StoryScene& scene)
    {
        // Has to be set before any check runs, since Fail and the checks read the current scene
        // through it.
        m_Scene = &scene;
        // Takes the first StoryDirector on any object. A scene without one skips these three
        // checks but still has its components checked below.
        if (const ComponentLine* director = FindComponent(scene.record, "StoryDirector"))
        {
            CheckDirectorFields(*director);
            CheckReactionTemplates(*director);
            CheckLift(*director);
        }
        // Runs with or without a director, because players, exits and scaling steps can be wrong
        // in either case.
        for (const ComponentLine& component : scene.record.components)
        {
            CheckPlayerFinder(component);
            CheckTitleLoads(component);
            if (component.className == "SceneExitTrigger")
                CheckExit(component);
            if (component.className == "ScalingStoryStep")
                CheckScalingStep(component);
        }
    }

private:
    // Gives "path:line: cause", for instance "path:42: exit code 9 leads to no scene". The line
    // must belong to the current scene, as the path is always that scene's.
    void Fail(int32_t line, const std::string& cause) { m_Failures.push_back(m_Scene->path + ":" + std::to_string(line) + ": " + cause); }

    void CheckDirectorFields(const ComponentLine& director)
    {
        const int32_t base = IntField(director, "stage");
        const std::vector<int32_t> stageSet = StageSet(base);
        // Keeps each empty field to one message per scene, given for the first table row that uses
        // it. With characterB empty in stage 16, restore rule 1 is named, and a later row such as
        // the TagCharacterB tap adds nothing.
        std::vector<std::string> reported;
        for (const StageFieldUse& use : kFieldUses)
        {
            const int32_t stage = UsingStage(use.stages, stageSet);
            // The tags are tested for null before HasTapped, which splits them and could not take
            // a null.
            if (stage < 0 || (use.tags != nullptr && !HasTapped(m_Scene->record, use.tags, use.holder)))
                continue;
            for (const std::string& field : Words(use.fields))
            {
                if (!IsEmpty(director, field) || std::find(reported.begin(), reported.end(), field) != reported.end())
                    continue;
                reported.push_back(field);
                // The stage named is the one UsingStage chose. For a scene of base 9, a row for 9,
                // 22 and 23 says stage 9, and a row for 23 alone says stage 23, though the scene
                // text itself only says 9.
                Fail(director.line, "StoryDirector." + field + " is empty, which " + use.use + " uses in stage " + std::to_string(stage));
            }
        }
    }

    void CheckReactionTemplates(const ComponentLine& director)
    {
        const std::vector<int32_t> stageSet = StageSet(IntField(director, "stage"));
        std::vector<std::string> checked;
        for (const ReactionTemplate& entry : kReactionTemplates)
        {
            // A tag is settled by its first fitting row; without this a stage 6 scene would also
            // be asked for the general template of TagReaction09.
            if (std::find(checked.begin(), checked.end(), entry.tag) != checked.end())
                continue;
            if (UsingStage(entry.stages, stageSet) < 0)
                continue;
            // Recorded before the objects are searched, so the row counts as chosen even when its
            // template is set or no object has the tag.
            checked.push_back(entry.tag);
            // Finds only the first object of the tag, which gives one message per tag however many
            // objects share it.
            const auto object = std::find_if(m_Scene->record.objects.begin(), m_Scene->record.objects.end(),
                [&entry](const SceneTextRecord::ObjectLine& line) { return line.tag == entry.tag; });
            if (object != m_Scene->record.objects.end() && IsEmpty(director, entry.field))
                Fail(object->line, object->name + " is tagged " + entry.tag + ", whose reaction copies StoryDirector." + entry.field + ", which is empty");
        }
    }

    // Line 28 of stage 8 blocks the player's input until the navigation agent placer under
    // characterB's line object lifts the player out of the pit.
    void CheckLift(const ComponentLine& director)
    {
        // Tests the director's own stage; no row of kVariants leads to stage 8 from another base.
        if (IntField(director, "stage") != 8)
            return;
        const std::string characterB = FieldText(director, "characterB");
        // Follows the chain from the director to characterB, to its overlay, to the line object.
        // An empty characterB must end it here, since FindComponent would take an empty name as
        // any object and could answer someone else's overlay.
        const ComponentLine* overlay = IsEmpty(director, "characterB") ? nullptr : FindComponent(m_Scene->record, "NarrationOverlay", characterB);
        const std::string lineObject = overlay != nullptr ? FieldText(*overlay, "lineObject") : std::string();
        // lineObject is tested for the same reason: an empty one would match a NavAgentPlacer
        // anywhere in the scene.
        if (overlay != nullptr && !IsEmpty(*overlay, "lineObject") && FindComponent(m_Scene->record, "NavAgentPlacer", lineObject) != nullptr)
            return;
        // Points at the overlay when the chain got that far, otherwise at the director, so the
        // message lands on the line nearest the gap.
        Fail(overlay != nullptr ? overlay->line : director.line,
            "stage 8 has no lift: line 28 shows characterB's NarrationOverlay.lineObject, which needs a NavAgentPlacer");
    }

    void CheckPlayerFinder(const ComponentLine& component)
    {
        const bool finds = std::find_if(std::begin(kPlayerFinders), std::end(kPlayerFinders),
                               [&component](const char* name) { return component.className == name; }) != std::end(kPlayerFinders);
        // Runs per component, so a scene without the player gets one message for each component
        // that looks for it.
        if (finds && !HasObject(m_Scene->record, m_Rules.playerName))
            Fail(component.line, component.className + " finds the player " + m_Rules.playerName + " at set-up, but the scene has none");
    }

    // Only start-up loads the title: a second load would make another persistent story object.
    void CheckTitleLoads(const ComponentLine& component)
    {
        // The title is known only by its place as the first scene, so reordering the list changes
        // which loads are reported.
        const std::string& title = m_Scenes.front().name;
        for (const auto& [field, text] : component.fields)
        {
            // Covers any component class: a field counts when its name contains "scene" in any
            // case, such as nextScene, and its text equals the title's name exactly.
            if (Lower(field).find("scene") != std::string::npos && text == title)
                Fail(component.line, component.className + "." + field + " loads the title scene " + title + ", which only start-up loads");
        }
    }

    // Stops at the first cause, because each later step needs what the one before found: the row,
    // then the destination scene, then its director.
    void CheckExit(const ComponentLine& component)
    {
        const int32_t code = IntField(component, "exitCode");
        // When several rows share a code, the first one decides.
        const auto row = std::find_if(m_Rules.exits.begin(), m_Rules.exits.end(), [code](const StoryExit& exit) { return exit.code == code; });
        if (row == m_Rules.exits.end())
            return Fail(component.line, "exit code " + std::to_string(code) + " leads to no scene");
        const std::string exitName = "exit " + std::to_string(code);
        // Must come before the search for the destination: the title is among the scenes, so that
        // search would find it and raise no objection.
        if (row->scene == m_Scenes.front().name)
            return Fail(component.line, exitName + " loads the title scene " + row->scene + ", which only start-up loads");
        const auto destination = std::find_if(m_Scenes.begin(), m_Scenes.end(), [&row](const StoryScene& scene) { return scene.name == row->scene; });
        if (destination == m_Scenes.end())
            return Fail(component.line, exitName + " leads to " + row->scene + ", which the build does not hold");
        const ComponentLine* director = FindComponent(destination->record, "StoryDirector");
        // Builds the field name from the index: 3 gives spawnPoint3.
        const std::string spawnPoint = "spawnPoint" + std::to_string(row->spawnIndex);
        // A destination without a StoryDirector passes, as there is no field to test. The failure
        // is reported at the exit in the current scene, not in the destination.
        if (director != nullptr && IsEmpty(*director, spawnPoint))
            Fail(component.line, exitName + " leads to " + row->scene + " at spawn point " + std::to_string(row->spawnIndex) + ", but its StoryDirector." +
                    spawnPoint + " is empty");
    }

    void CheckScalingStep(const ComponentLine& step)
    {
        bool anyRoute = false;
        for (const auto& [route, fields] : kScalingRoutes)
        {
            // Routes are not exclusive. With routeA and routeB both set, an empty walkTarget is
            // reported once for each, since both list it.
            if (!IsSet(step, route))
                continue;
            anyRoute = true;
            for (const std::string& field : Words(fields))
            {
                if (IsEmpty(step, field))
                    Fail(step.line, "ScalingStoryStep." + field + " is empty, which its " + route + " uses");
            }
        }
        if (!anyRoute)
            Fail(step.line, "ScalingStoryStep plays no route: set routeA, routeB or routeC");
        // A missing or unreadable triggerDistance reads as 0, so the object is demanded only when
        // the step waits for proximity and has a positive distance.
        if (IsSet(step, "waitForProximity") && std::strtof(FieldText(step, "triggerDistance").c_str(), nullptr) > 0.0f && IsEmpty(step, "triggerObject"))
            Fail(step.line, "ScalingStoryStep.triggerObject is empty, which its trigger uses");
        // Route A shows the companion of the player's director.
        const ComponentLine* director = FindComponent(m_Scene->record, "StoryDirector", m_Rules.playerName);
        // Looks only at a director on the player object; one on another object does not count, and
        // a player without a director fails as an empty field does.
        if (IsSet(step, "routeA") && (director == nullptr || IsEmpty(*director, "spawnCompanion")))
            Fail(step.line, "ScalingStoryStep's routeA shows StoryDirector.spawnCompanion of the player, which is empty");
    }

    const std::vector<StoryScene>& m_Scenes;
    const StoryContentRules& m_Rules;
    // Belongs to the caller; the checks only append to it, so messages stay in the order of the
    // scenes.
    std::vector<std::string>& m_Failures;
    // Null until the first Check, so Fail must not be called before then.
    const StoryScene* m_Scene = nullptr;
};
}

std::vector<std::string> CheckStoryContent(const std::vector<StoryScene>& scenes, const StoryContentRules& rules)
{
    std::vector<std::string> failures;
    // An empty list has no title, and calling front() on an empty vector is undefined.
    if (scenes.empty())
        return failures;
    // Gets the whole list, not one scene at a time, because an exit may lead to a scene that comes
    // earlier or later than its own.
    SceneChecker checker(scenes, rules, failures);
    for (const StoryScene& scene : scenes)
        checker.Check(scene);
    return failures;
}
