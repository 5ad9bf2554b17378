#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

// The names of the connected game controllers, in the platform's order, replacing what names held.
void ListJoystickNames(dynamic_array<core::string>& names);
