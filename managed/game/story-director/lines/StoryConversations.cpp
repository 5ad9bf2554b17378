// Talking with the three story characters: a tap from near stops the player and runs one step of
// the conversation (open a line with its effects, closing any other character's open line, or close
// the open one, typed out or not); a tap from farther walks the player to the character's look
// target. Walking away closes an open line.
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-director/lines/StoryLines.h"
#include "managed/game/story-director/taps/StoryDirectorTaps.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"

using namespace VorelEngine;
using Game::Need;
using StoryLines::kCharacterA;
using StoryLines::kCharacterB;

namespace
{
constexpr float kNear = 4.0f;
constexpr float kClosing = 6.0f;
constexpr float kWindmillHillReach = 8.0f;   // characterB's near and closing distance on the windmill hill
constexpr int32_t kLineCue = 3;               // with every line shown

bool IsNear(StoryDirector& director, int32_t character, GameObject* object)
{
    if (character == kCharacterA && director.stage == kStageLampRoom)
        return true;
    const float near = character == kCharacterB && director.stage == kStageWindmillHill ? kWindmillHillReach : kNear;
    return director.DistanceTo(object) < near;
}

bool WalkedAway(StoryDirector& director, int32_t character, GameObject* object)
{
    if (character == kCharacterA && director.stage == kStageLampRoom)
        return false;
    const float closing = character == kCharacterB && director.stage == kStageWindmillHill ? kWindmillHillReach : kClosing;
    return director.DistanceTo(object) > closing;
}

NavCharacter* NavOf(GameObject* object)
{
    return Need(Need(object)->GetComponent<NavCharacter>());
}

// Opening a line closes the other characters' open lines, so that boxes never pile up.
void CloseOtherLines(StoryDirector& director, int32_t speaker)
{
    for (int32_t character = kCharacterA; character <= StoryLines::kCharacterC; ++character)
    {
        int32_t& open = director.*StoryLines::FieldsOf(character).openCounter;
        if (character == speaker || open != 1 || !Game::Alive(director.*StoryLines::FieldsOf(character).object))
            continue;
        NarrationOverlay* overlay = StoryLines::OverlayOf(director, character);
        if (!overlay->done && !overlay->Revealing())
            continue;
        overlay->Dismiss();
        open = 0;
    }
}

void TalkNear(StoryDirector& director, int32_t character)
{
    const StoryLines::CharacterFields& fields = StoryLines::FieldsOf(character);
    director.StopWalking();
    int32_t line = StoryLines::ChooseLine(director, character);
    NarrationOverlay* overlay = StoryLines::OverlayOf(director, character);
    int32_t& open = director.*fields.openCounter;
    // The second tap closes the open line also while it still types.
    if (overlay->done || (open == 1 && overlay->Revealing()))
    {
        NavOf(director.*fields.object)->WalkToWaypoint(0);
        const int32_t old = open;
        open = old + 1;
        if (old == 1)
            overlay->Dismiss();
        if (open == 1)
        {
            CloseOtherLines(director, character);
            StoryDirector::SetModelBool(director.*fields.model, AnimParamActionA);
            line = StoryLines::LineAtShowTime(director, character, line);
            overlay->ShowLine(line);
            director.PlayCue(kLineCue);
            StoryLines::RunLineEffects(director, character, line);
        }
    }
    if (open == 2)
        open = 0;
}

// Towards the point in front of the character, or the character itself when it has none: a walk
// that shows its feedback also moves.
void WalkToLookTarget(StoryDirector& director, GameObject* object)
{
    if (Need(director.agent)->get_isOnNavMesh())
    {
        Transform* lookTarget = NavOf(object)->currentLookTarget;
        director.agent->set_destination(Game::Alive(lookTarget) ? lookTarget->get_position() : object->get_transform()->get_position());
        Game::Hide(director.destinationMarker);
    }
    director.StartWalking();
}
}

namespace StoryTaps
{
void TalkToCharacter(StoryDirector& director, int32_t character)
{
    GameObject* object = director.*StoryLines::FieldsOf(character).object;
    director.pendingTalk = 0;
    if (IsNear(director, character, object))
        TalkNear(director, character);
    else
    {
        WalkToLookTarget(director, object);
        director.pendingTalk = character + 1;
    }
    director.tapHandled = true;
}

void TalkOnArrival(StoryDirector& director)
{
    if (director.pendingTalk == 0)
        return;
    const int32_t character = director.pendingTalk - 1;
    GameObject* object = director.*StoryLines::FieldsOf(character).object;
    if (!Game::Alive(object) || !object->get_activeInHierarchy())
    {
        director.pendingTalk = 0;
        return;
    }
    if (IsNear(director, character, object))
    {
        director.pendingTalk = 0;
        TalkNear(director, character);
    }
    else if (!director.walking)
        director.pendingTalk = 0;
}

void CloseWalkedAwayLines(StoryDirector& director)
{
    for (int32_t character = kCharacterA; character <= StoryLines::kCharacterC; ++character)
    {
        const StoryLines::CharacterFields& fields = StoryLines::FieldsOf(character);
        GameObject* object = director.*fields.object;
        if (!Game::Alive(object))
            continue;
        int32_t& open = director.*fields.openCounter;
        if (open != 1 || !WalkedAway(director, character, object))
            continue;
        NarrationOverlay* overlay = StoryLines::OverlayOf(director, character);
        if (!overlay->done)
            continue;
        overlay->Dismiss();
        open = 0;
    }
}
}
