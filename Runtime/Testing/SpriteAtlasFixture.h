#pragma once

// What the fixture's U2D.SpriteAtlasManager records and answers; reset by every
// ScopedFixtureMonoManager.
#include <cstdint>
#include <string>
#include <vector>

struct SpriteAtlasFixtureCalls
{
    // RequestAtlas: the tags asked for, in order; a tag listed in refused answers false, one
    // equal to throwingTag raises.
    std::vector<std::string> requests;
    std::vector<std::string> refused;
    std::string throwingTag;
    int32_t registered = 0;             // PostRegisteredAtlas calls
    bool registeredThrows = false;
};

SpriteAtlasFixtureCalls& GetSpriteAtlasFixtureCalls();
