#pragma once
// The story's stages: the number each play scene gives its director, and the variant stages the
// director's set-up switches a scene to as the story moves on. The numbers are stored (the saved
// stage, the index of the visit counters) and never change; the names are the places the scene
// descriptions call them.
#include <cstdint>

enum StoryStage : int32_t
{
    kStageOrchard = 2,          // the first place past the hub
    kStageHub = 3,              // where a new game begins
    kStageMill = 4,
    kStageEpilogue = 5,
    kStageFord = 6,
    kStageHarbour = 7,
    kStageCliffs = 8,           // the rim, the pit and the plateau
    kStageCave = 9,             // the tunnel and the cave
    kStageWalledOrchard = 11,   // the second orchard, entered from the cave or the windmill hill
    kStageWindmillHill = 12,
    kStageBellField = 14,
    kStageFerryLanding = 16,
    kStageLighthouseSteps = 17,
    kStageLampRoom = 18,
    kStageGalleryWalk = 19,
    kStageCliffPath = 27,
    kStageRoadsEnd = 28,        // the last place before the end

    // The variants, each played in the scene of the stage it comes from.
    kStageOrchardGateOpen = 20,   // the orchard once its gate is unlocked
    kStageFordRaftMoored = 21,    // the ford with the bridge mended and the lamp lit, the gate still shut
    kStageCaveOtherC = 22,        // the cave with character C's other self
    kStageCaveSidePassage = 23,   // the cave with the way to the side passage shown
    kStageOrchardWellOpen = 24,   // the orchard once its well is opened
    kStageHubWellOpen = 25,       // the hub once the orchard's well is opened
    kStageHubGateOpen = 26,       // the hub once the orchard's gate is unlocked
};

// The stage of the scene a stage is played in: a variant's own scene stage, any other stage itself.
constexpr int32_t SceneStageOf(int32_t stage)
{
    switch (stage)
    {
    case kStageOrchardGateOpen:
    case kStageOrchardWellOpen:
        return kStageOrchard;
    case kStageFordRaftMoored:
        return kStageFord;
    case kStageCaveOtherC:
    case kStageCaveSidePassage:
        return kStageCave;
    case kStageHubWellOpen:
    case kStageHubGateOpen:
        return kStageHub;
    default:
        return stage;
    }
}
