#pragma once

#include <sstream>
#include <string>

// The game's build file with its scenes replaced by one test scene, "Scenes/Sample.txt" of the
// copied content folder, so frame and harness tests play a scene of their own.
inline std::string GameWithTheTestSceneAlone(const std::string& game)
{
    std::istringstream lines(game);
    std::string kept;
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("scene ", 0) != 0 && line.rfind("objects ", 0) != 0)
            kept += line + "\n";
    }
    return kept + "scene Assets/Scenes/Sample.scene\nobjects Scenes/Sample.txt\n";
}
