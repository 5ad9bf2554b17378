#pragma once
// The progress slots with a meaning of their own, by the number that is their identity and the
// basis of their preference key; saved games hold these numbers, so they never change. The other
// slots hold story states (0, then 1, 2 or 3 as the story advances) that the story's tables name
// by number.
#include <cstdint>

enum StorySlot : int32_t
{
    kSlotTally = 9,               // the count shown in tally captions
    kSlotUnpaidCoins = 19,        // coins picked up and not yet paid into the harbour's box
    kSlotFirstPickupTaken = 20,   // 20 ... 25: whether pickup marker 1 ... 6 was taken
    kSlotLampStory = 36,          // 1 once the lamp story has begun, 3 once it is done
    kSlotOrchardGate = 39,        // 1: the orchard's gate is unlocked, the first of the three marks
    kSlotSecondAErrand = 40,      // the errand of the orchard's second character A; 0 until it is told of
    kSlotOrchardWell = 41,        // 1: the orchard's well is opened, the second mark
    kSlotThirdMark = 42,          // 1: the last of the three marks the hub and the cave answer to
    kSlotCaveCart = 52,           // 0 until the cave's cart rolls and its glowworm goes out
    kSlotFordNet = 54,            // 0 until the net at the ford is set
    kSlotWellFollower = 60,       // 1 once the follower at the orchard's well has been sent
    kSlotCliffsStory = 71,        // 3 once the cliffs' story is done
    kSlotErrandsOfC = 74,         // character C's errands; the lighthouse cart leaves once they are done
    kSlotLilyPicked = 98,         // 1: a lily was picked at the ford and its heron has flown
    kSlotHarbourFilled = 99,      // 0 until the first visit of the harbour fills it
    kSlotFishermanGone = 101,     // 1 once the ford's fisherman has walked off
    kSlotHubGarden = 102,         // 3 once the hub's garden has grown
    kSlotFerrymanWork = 104,      // 3 once the ferryman's work is done and character B leaves the landing
    kSlotCompanionAtSpawn = 105,  // 1: the companion waits at the scene's spawn point
    kSlotMendedBridge = 106,      // the bridge at the road's end: 1 once it can be told of, 3 once it is shown
    kSlotWalkerVariant = 107,     // the walkers' model variant, cycling 0 ... 3; 3 in a fresh run
    kSlotWalkerColour = 108,      // the walkers' material, cycling 0 ... 6
    kSlotWalkerExtra = 109,       // the extra shown on the walkers, cycling 0 ... 2
    kSlotWalkerPair = 110,        // the pair of objects shown with walker A, cycling 0 ... 5
};
