#pragma once

#include "Runtime/Profiler/ProfilerMarker.h"

// Markers of the profiler's own frame work, declared at start-up.
extern ProfilerMarker gFrameTimeMarker;
extern ProfilerMarker gCollectGlobalStatsMarker;
extern ProfilerMarker gCollectAudioStatsMarker;
extern ProfilerMarker gCollectGPUSamplesMarker;
