#pragma once

#include <cstdint>

#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Containers/CoreString.h"

// What a finished scene load measured, in seconds.
struct SceneLoadTimes
{
    core::string sceneName;
    int32_t buildIndex = -1;                // -1 for a scene that is not in the build
    double backgroundTime = 0.0;            // reading on the loading thread
    double integrateTime = 0.0;             // the scene's integration on the main thread
    double timeSlicedIntegrateTime = 0.0;   // integration steps spread over the frames before it
    double totalTime = 0.0;                 // from the start of the reading to the end of the integration
};

// Told of every scene load once its integration has ended; main thread.
typedef CallbackArray<const SceneLoadTimes&> SceneLoadTimingCallbacks;
SceneLoadTimingCallbacks& GetSceneLoadTimingCallbacks();
