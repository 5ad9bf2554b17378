#pragma once

// The five serializers, for the .cpp files that define Transfer templates.
#include "Runtime/SerializedData/BinaryStreamRead.h"
#include "Runtime/SerializedData/BinaryStreamWrite.h"
#include "Runtime/SerializedData/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/RemapPPtr.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/SerializedData/TypeTreeBuild.h"
