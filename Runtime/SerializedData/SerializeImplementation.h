#pragma once

// The five serializers, for the .cpp files that define Transfer templates.
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

// Instantiates the transfer template `Function` (the serializer its first parameter, the types
// after `Function` its others) for each of the five serializers, in the .cpp file that defines it.
#define VOREL_INSTANTIATE_TRANSFER_FUNCTION(Function, ...) \
    template void Function(BinaryStreamWrite& __VA_OPT__(, ) __VA_ARGS__); \
    template void Function(BinaryStreamRead& __VA_OPT__(, ) __VA_ARGS__); \
    template void Function(RemapPPtr& __VA_OPT__(, ) __VA_ARGS__); \
    template void Function(TypeTreeBuild& __VA_OPT__(, ) __VA_ARGS__); \
    template void Function(ConvertingBinaryRead& __VA_OPT__(, ) __VA_ARGS__)

// Type::Transfer for each of the five serializers.
#define VOREL_INSTANTIATE_TRANSFERS(Type) VOREL_INSTANTIATE_TRANSFER_FUNCTION(Type::Transfer)
