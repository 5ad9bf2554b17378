#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

// Appends the names of the connected joysticks, in the platform's order.
void ListJoystickNames(dynamic_array<core::string>& names);
