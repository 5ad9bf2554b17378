#pragma once

#include <string>

#include "Tools/DataBuilder/Animation/AnimatorControllerSource.h"

namespace ControllerText
{
// Reads the text into source, line by line; false, with the line and what is wrong in error, at
// the first line that does not parse.
bool ParseController(const std::string& text, ControllerSource& source, std::string& error);
}
