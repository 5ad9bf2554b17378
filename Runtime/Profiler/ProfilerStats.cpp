#include "Runtime/Profiler/ProfilerStats.h"

// Categories 22 "Internal" and 17 "Overhead"; flag 8 marks the engine's internal frame markers.
ProfilerMarker gFrameTimeMarker(22, "FrameTime", 8);
ProfilerMarker gCollectGlobalStatsMarker(17, "Profiler.CollectGlobalStats", 8);
ProfilerMarker gCollectAudioStatsMarker(17, "Profiler.CollectAudioStats", 8);
ProfilerMarker gCollectGPUSamplesMarker(17, "CollectGPUSamples", 8);
