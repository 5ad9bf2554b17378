// The director's work of every frame without a tap: the idle count and the idle gestures of the
// player models, the respawn of wanderers that crowd a standing player, the region switches by
// the player's position, and the arrival that ends the player's walk.
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-director/taps/StoryDirectorTaps.h"
#include "managed/game/story-world/StoryActions.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"

using namespace VorelEngine;
using Game::Hide;
using Game::Need;

namespace
{
constexpr int32_t kIdleGestureFrames = 501;
constexpr float kCrowdingDistance = 3.5f;
constexpr float kInactiveWandererDistance = 4.0f;  // never counts as crowding
// The count must exceed this, so the respawn comes on frame 251.
constexpr int32_t kRespawnFrames = 250;
constexpr int32_t kRespawnCue = 26;
constexpr float kArrivalDistance = 0.1f;
constexpr float kRegionARim = 21.0f;
constexpr float kRegionBEdge = -55.0f;
constexpr float kRegionBFloor = -10.0f;

// Entering a region shows the middle object alone; leaving it shows the other two.
void SetRegionObjects(GameObject* first, GameObject* middle, GameObject* last, bool entered)
{
    Need(first)->SetActive(!entered);
    Need(middle)->SetActive(entered);
    Need(last)->SetActive(!entered);
}

bool KeepsFootsteps(int32_t stage)
{
    return stage == kStageLampRoom || stage == kStageGalleryWalk;
}
}

namespace StoryTaps
{
void CountIdleFrame(StoryDirector& director)
{
    // Walking holds the count without clearing it; a gesture or a respawn sets it back to 0.
    if (!director.walking)
        director.idleFrames += 1;
}

void RespawnCrowdingWanderers(StoryDirector& d)
{
    if (d.stage != kStageFord && d.stage != kStageHarbour && d.stage != kStageFerryLanding && d.stage != kStageFordRaftMoored)
        return;
    GameObject* const wanderers[] = { d.wandererA, d.wandererB, d.wandererC, d.wandererD };
    float distances[4];
    bool crowded = false;
    for (int n = 0; n < 4; ++n)
    {
        // All four wanderers must be set, since a null one raises here. An inactive one gets 4.0,
        // above the 3.5 limit, so it neither starts the count nor is sent home.
        distances[n] = Need(wanderers[n])->get_activeSelf() ? d.DistanceTo(wanderers[n]) : kInactiveWandererDistance;
        crowded = crowded || distances[n] < kCrowdingDistance;
    }
    // Leaving here does not clear the count, so 200 crowded frames, a walk and 51 more crowded
    // ones add up to a respawn if nothing else resets it.
    if (!crowded || d.walking)
        return;
    d.respawnCheckFrames += 1;
    if (d.respawnCheckFrames <= kRespawnFrames)
        return;
    d.idleFrames = 0;
    if (Game::Alive(d.walkerModelA))
    {
        ModelAnimator(d.walkerModelA)->SetFloat(GameText(AnimParamGestureB), 1.0f);
        d.StartCoroutine(d.ResetAnimatorFloats());
    }
    for (int n = 0; n < 4; ++n)
    {
        if (distances[n] >= kCrowdingDistance)
            continue;
        // Must come before the warp, as the copy is placed at the wanderer and has to appear where
        // it stood.
        SpawnAt(d.respawnPrefab, wanderers[n]);
        Need(wanderers[n]->GetComponent<NavCharacter>())->WarpToWaypoint();
    }
    d.PlayCue(kRespawnCue);
    // Cleared last, so if a step above raises, the count stays above 250 and the next crowded
    // frame tries again.
    d.respawnCheckFrames = 0;
}

void SwitchRegions(StoryDirector& d)
{
    if (d.stage == kStageCliffs)
    {
        Vector3 player = d.get_transform()->get_position();
        if (player.z > kRegionARim && !d.inRegionA)
        {
            // Set before the rest, so a missing model that raises below does not make the entry
            // repeat every frame.
            d.inRegionA = true;
            SetRegionObjects(d.altCharacterAModel, d.altCharacterBModel, d.altCharacterCModel, true);
            d.PostCaption(CaptionRegionA);
        }
        player = d.get_transform()->get_position();
        // Both comparisons with the rim are strict, so z = 21 changes nothing. Leaving also needs
        // a height between 1 and 3: at z = 20 a player at y = 2 leaves, one at y = 3 stays inside.
        if (player.z < kRegionARim && d.inRegionA && player.y > 1.0f && player.y < 3.0f)
        {
            d.inRegionA = false;
            SetRegionObjects(d.altCharacterAModel, d.altCharacterBModel, d.altCharacterCModel, false);
        }
    }
    // SceneStageOf lets several stages share the cave; the tests see the switch in 9, 22 and 23
    // but not in 10.
    if (SceneStageOf(d.stage) == kStageCave)
    {
        Vector3 player = d.get_transform()->get_position();
        if (player.x > kRegionBEdge && !d.inRegionB && player.y < kRegionBFloor)
        {
            d.inRegionB = true;
            SetRegionObjects(d.wandererA, d.wandererB, d.wandererC, true);
            d.PostCaption(CaptionRegionB);
        }
        player = d.get_transform()->get_position();
        if (player.x < kRegionBEdge && d.inRegionB && player.y < kRegionBFloor)
        {
            d.inRegionB = false;
            SetRegionObjects(d.wandererA, d.wandererB, d.wandererC, false);
        }
    }
}

void CheckArrival(StoryDirector& d)
{
    AI::NavMeshAgent* agent = Need(d.agent);
    if (!agent->get_isOnNavMesh())
        return;
    d.remainingDistance = agent->get_remainingDistance();
    // A short remaining distance counts only while walking, but the transition flag forces these
    // steps, even at a standstill and again each frame it stays set.
    if (!((d.remainingDistance < kArrivalDistance && d.walking) || StoryGlobals::transitionFlag))
        return;
    d.walking = false;
    if (!KeepsFootsteps(d.stage))
        Need(d.footstepSource)->Stop();
    d.SetPlayerModelsFloat(AnimParamSpeed, 0.0f);
    // The player's own position as the goal drops the rest of the path, so a forced arrival does
    // not walk on.
    agent->set_destination(d.get_transform()->get_position());
    Hide(d.destinationMarker);
}

void PlayIdleGesture(StoryDirector& d)
{
    if (d.idleFrames < kIdleGestureFrames)
        return;
    if (d.idleVariant == 0)
        d.SetPlayerModelsBool(AnimParamActionA);
    if (d.idleVariant == 1)
    {
        d.SetPlayerModelsFloat(AnimParamGestureB, 1.0f);
        d.StartCoroutine(d.ResetAnimatorFloats());
    }
    // Alternates 0, 1, 0; a higher value falls back to 0.
    d.idleVariant = d.idleVariant + 1 >= 2 ? 0 : d.idleVariant + 1;
    d.idleFrames = 0;
}
}
