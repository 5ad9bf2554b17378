#pragma once
// Sorting layers as scripts name them.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct SortingLayer
{
    int32_t m_Id;  // the layer's unique id

    // The layer's value in the drawing order.
    static int32_t GetLayerValueFromID(int32_t id);
};
}
