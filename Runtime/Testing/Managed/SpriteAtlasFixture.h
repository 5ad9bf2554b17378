#pragma once

// What the listeners that every ScopedFixtureMonoManager gives the engine API's
// U2D.SpriteAtlasManager record; reset by every ScopedFixtureMonoManager.
#include <cstdint>
#include <string>
#include <vector>

struct SpriteAtlasFixtureCalls
{
    // atlasRequested: the tags asked for, in order; one equal to throwingTag raises.
    std::vector<std::string> requests;
    std::string throwingTag;
    int32_t registered = 0;             // atlasRegistered calls
    bool registeredThrows = false;
};

SpriteAtlasFixtureCalls& GetSpriteAtlasFixtureCalls();
// Installs or removes both listeners; without them every atlas request goes unanswered.
void SetFixtureAtlasListening(bool listening);
