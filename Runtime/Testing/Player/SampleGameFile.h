#pragma once

#include <sstream>
#include <string>

// The game's build file with its scenes replaced by one test scene, "Scenes/Sample.txt" of the
// copied content folder, so frame and harness tests play a scene of their own under the quality
// levels' default shadows.
inline std::string GameWithTheTestSceneAlone(const std::string& game)
{
    std::istringstream lines(game);
    std::string kept;
    std::string line;
    while (std::getline(lines, line))
    {
        // The test scene's shadows follow the quality levels' defaults, not the game's choice.
        if (line.rfind("scene ", 0) != 0 && line.rfind("objects ", 0) != 0 && line.rfind("shadows ", 0) != 0)
            kept += line + "\n";
    }
    return kept + "scene Assets/Scenes/Sample.scene\nobjects Scenes/Sample.txt\n";
}
