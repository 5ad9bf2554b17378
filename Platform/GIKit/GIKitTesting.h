#pragma once

// Test hooks of the kit: each refusal applies to the next call of its kind only.
enum GIKitRefusal : int
{
    kRefuseSystemCreation = 0,
    kRefuseSystemAddition = 1,
    kRefuseSolutionSpace = 2,
    kRefuseProbeSetCreation = 3,
    kRefuseProbeSetAddition = 4,
    kGIKitRefusalCount = 5,
};

void GIKitRefuseNext(GIKitRefusal what);
// True once for each refusal asked for.
bool GIKitTakeRefusal(GIKitRefusal what);
