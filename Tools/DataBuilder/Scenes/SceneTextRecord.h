#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What a scene description names, as written: its objects with their tags and its script
// components with the texts of their fields. The game's content checks read it across scenes.
struct SceneTextRecord
{
    struct ObjectLine
    {
        std::string name;
        std::string tag;   // the tag's name; empty when untagged
        int32_t line = 0;
    };
    struct ComponentLine
    {
        std::string className;
        std::string objectName;  // the object the component is on
        int32_t line = 0;
        std::map<std::string, std::string> fields;  // field name to its words, joined by spaces
    };

    std::vector<ObjectLine> objects;
    std::vector<ComponentLine> components;
};
