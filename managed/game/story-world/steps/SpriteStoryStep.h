#pragma once
// On the player object in the sprite stretch of the story: shows one of five variant sprites at
// a time, tints those still locked, counts the player's actions and gives the current variant's
// reward on every third one when a token is there (a reward object, a composed caption, a saved
// slot, a spent token and a short effect). Each action also spawns a prefab; the toggle sends one
// of two followers off. Tokens: slot 26 for variants 1 to 4, slot 27 for variant 5; slots 29, 35
// and 34 unlock variants 3, 4 and 5.
#include "managed/engine-api/color/Color.h"
#include "managed/game/GameScript.h"

struct SpriteStoryStep : VorelEngine::MonoBehaviour
{
    static constexpr int32_t kVariantCount = 5;

    VorelEngine::Color unlockedColor;
    VorelEngine::Color lockedColor;
    int32_t variant;                         // 1 ... 5; 0 before set-up
    VorelEngine::GameObject* variantObject1; // each carries a SpriteRenderer
    VorelEngine::GameObject* variantObject2;
    VorelEngine::GameObject* variantObject3;
    VorelEngine::GameObject* variantObject4;
    VorelEngine::GameObject* variantObject5;
    int32_t tapCount;                        // actions since the last reward or variant change
    VorelEngine::GameObject* effectObject;   // carries a TimedDestroyer; shown for 6 s at each reward
    VorelEngine::GameObject* effectAnchor;
    VorelEngine::GameObject* rewardObject1;
    VorelEngine::GameObject* rewardObject2;
    VorelEngine::GameObject* rewardObject3;
    VorelEngine::GameObject* rewardObject4;
    VorelEngine::GameObject* rewardObject5;
    VorelEngine::GameObject* toggleObjectA;
    VorelEngine::GameObject* toggleObjectB;
    OrvaneString* namePart;                  // the middle of the composed captions; null reads as empty
    bool toggled;
    VorelEngine::GameObject* followerA;      // each carries a NamedTargetFollower
    VorelEngine::GameObject* followerB;
    VorelEngine::Transform* spawnPointA;
    VorelEngine::Transform* spawnPointB;
    VorelEngine::GameObject* spawnPrefab;
    VorelEngine::GameObject* playerObject;   // found by name at set-up

    void SetUp();
    void Tick() {}
    // The next variant (after 5 comes 1), shown alone; the action count starts again.
    void ShowNextVariant();
    // One action of kind 0 or 1; every third one on a variant gives its reward.
    void Advance(int32_t kind);
    void ToggleAndFollow();
    // Half a second after an action: its cue and a copy of the prefab at the kind's spawn point.
    System::Collections::IEnumerator* Routine1(int32_t kind);

    VorelEngine::GameObject* VariantObject(int32_t n);
    VorelEngine::GameObject* RewardObject(int32_t n);
};
