#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tools/DataBuilder/Scenes/SceneTextRecord.h"

// One scene of the build as the content checks see it.
struct StoryScene
{
    std::string name;         // the name scenes are loaded by ("Stage03")
    std::string path;         // its description file, for messages
    SceneTextRecord record;
};

// A row of the game's exit table: the scene an exit code loads and the spawn index it sets.
struct StoryExit
{
    int32_t code;
    int32_t spawnIndex;
    std::string scene;
};

// The game's texts and tables the checks compare the scenes with.
struct StoryContentRules
{
    std::string playerName;        // the text of ObjectPlayer: the object that carries the director
    std::vector<StoryExit> exits;
};

// The checks of the game's story content across the scenes of a build, the first of which is
// the title (only start-up loads it). Each failure is "path:line: cause"; none when it passes:
// - a StoryDirector field that a restore rule, closing step, line effect, tap or per-frame check
//   of its stage or the stage's variants uses is empty, as is a reaction tag's template field;
// - an exit whose code has no row, or whose destination's director lacks the spawn point;
// - a ScalingStoryStep without a route, or without an object its routes use;
// - stage 8 without the lift under characterB's line object (a NavAgentPlacer);
// - a component that finds the player at set-up in a scene without it;
// - a component or exit that loads the title scene.
std::vector<std::string> CheckStoryContent(const std::vector<StoryScene>& scenes, const StoryContentRules& rules);
