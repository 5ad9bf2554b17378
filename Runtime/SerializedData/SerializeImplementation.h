#pragma once

// The five serializers, for the .cpp files that define Transfer templates.
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"
