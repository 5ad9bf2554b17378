#pragma once

#include <cstdint>

// The project's player settings, held in slot 0 of the manager table.
class PlayerSettings
{
public:
    // 0 gamma, 1 linear.
    int32_t GetActiveColorSpace() const { return m_ActiveColorSpace; }

private:
    int32_t m_ActiveColorSpace = 0;
};

// The loaded player settings, or null before they are loaded.
PlayerSettings* GetPlayerSettings();
