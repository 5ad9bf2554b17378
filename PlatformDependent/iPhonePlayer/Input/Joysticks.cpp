/*
 * Builds the name list by asking for each index below the controller count, with each name cut to
 * 127 characters.
 */
#include "PlatformDependent/iPhonePlayer/Input/Joysticks.h"

#include "PlatformDependent/iPhonePlayer/Input/GameControllers.h"

void ListJoystickNames(dynamic_array<core::string>& names)
{
    names.clear();
    const int32_t count = CountGameControllers();
    for (int32_t index = 0; index < count; ++index)
    {
        char name[128] = {};
        GameControllerName(index, name, sizeof(name));
        names.push_back(core::string(name));
    }
}
