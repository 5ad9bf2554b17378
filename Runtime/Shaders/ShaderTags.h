#pragma once

#include <cstdint>

// Id of an interned shader tag text; texts that differ only in letter case share one id. 0 is the
// empty text. Thread-safe.
struct ShaderTagID
{
    int32_t id = 0;

    bool operator==(ShaderTagID other) const { return id == other.id; }
    bool operator<(ShaderTagID other) const { return id < other.id; }

    static ShaderTagID Intern(const char* text);
    // "" for 0; "<unknown tag>" for an id never handed out.
    static const char* GetName(ShaderTagID tag);
};
