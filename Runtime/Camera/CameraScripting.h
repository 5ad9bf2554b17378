#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class Object;

// The render manager's cameras as scripts enumerate them.
namespace CameraScripting
{
// On-screen plus off-screen cameras.
int32_t GetAllCamerasCount();
// Writes the on-screen cameras, then the off-screen ones, from index 0 and returns how many were
// written; a shorter array gets only as many as it holds.
int32_t GetAllCameras(dynamic_array<Object*>& cameras);
}
