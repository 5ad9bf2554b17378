#include "PlatformDependent/iPhonePlayer/Joysticks.h"

void ListJoystickNames(dynamic_array<core::string>& names)
{
    // The platform layer has no game controller service: nothing is ever connected.
    (void)names;
}
