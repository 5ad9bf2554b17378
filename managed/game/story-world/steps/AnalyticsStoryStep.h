#pragma once
// A collectible: picked up when the player comes within 2 units. A pick-up may mark a story
// milestone (a progress slot saved at once, some also reported as an analytics event), start a
// tagging mover and an animation elsewhere, count the item in a tally slot, show its caption and
// play a cue; the item then disappears. At set-up it hides items taken in an earlier visit and
// re-tags the openable of a milestone already reached.
#include "managed/game/GameScript.h"

struct AnalyticsStoryStep : VorelEngine::MonoBehaviour
{
    int32_t itemType;                        // 1 to 15: tally and caption; others make the item inert
    int32_t kind;                            // 1 to 14: the milestone slot; others mark nothing
    VorelEngine::GameObject* moverObject;    // optional; carries a TaggingMoverStep
    VorelEngine::GameObject* animatedObject; // optional; carries an AmbientAnimator
    int32_t marker;                          // 1 to 6: the item's own taken slot, the marker-th from kSlotFirstPickupTaken
    float playerDistance;                    // last measured distance to the player
    VorelEngine::GameObject* playerObject;   // found by name at set-up
    bool collected;                          // the pick-up has run
    bool progressSaved;                      // this item saved its milestone; never cleared

    void SetUp();
    void Tick();
    // Waits 1 s and lets a locked item be picked up again.
    System::Collections::IEnumerator* Routine1();

private:
    void PickUp();
};
