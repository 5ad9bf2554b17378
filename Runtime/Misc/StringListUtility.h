#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

// Frees a list of strings whole: the array frees only its own block, not the strings' texts.
inline void FreeStringList(dynamic_array<core::string>& strings)
{
    for (core::string& text : strings)
        text.~basic_string();
    strings.clear_dealloc();
}
