#pragma once

#include <cstdint>
#include <string>

class QualitySettings;

// The game's "shadows hard|soft CASCADES DISTANCE [RESOLUTION]" line: how every quality level draws
// real-time shadows (Content/SampleGame.txt).
struct QualityShadows
{
    int32_t shadows = 0;        // 1 hard only, 2 hard and soft
    int32_t cascades = 1;       // 1, 2 or 4
    float distance = 0.0f;      // from the camera, above 0
    int32_t resolution = -1;    // 0 low to 3 very high; -1 keeps each level's
};

// The words after "shadows"; false, with the cause, when they do not read as the line's form.
bool ReadQualityShadows(const std::string& value, QualityShadows& shadows, std::string& cause);
// Every level of the settings takes the shadows; an empty list first gets the level the player
// would make of none.
void ApplyQualityShadows(const QualityShadows& shadows, QualitySettings& quality);
