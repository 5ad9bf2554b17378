#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"

enum { kGpuProgramAttributeCount = 14 };

// The kind of object behind a GpuProgram.
enum GpuProgramKind : int32_t
{
    kGpuProgramKindBase = 1,
    kGpuProgramKindMetal = 2,
    kGpuProgramKindGLSL = 6,
};

// One shader stage program as a back end built it. Made by CreateGpuProgramForType and deleted
// by GfxDevice::DestroyGpuProgram.
class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram() {}
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual bool IsSupported() const { return unsupported == 0; }

    int32_t stage = -1;              // 1 vertex, 2 fragment; -1 until the back end sets it
    uint8_t unsupported = 0;         // the back end could not build the program
    uint8_t secondFlag = 0;
    int32_t kind = kGpuProgramKindBase;
    int32_t channelMask = -1;        // vertex channels the program reads
    int32_t attributeIndices[kGpuProgramAttributeCount];  // per vertex channel, -1 none
};

// What the caller of a program creation hands to the back end, and what it receives back.
struct GpuProgramCreationParams
{
    GpuProgramCreationParams();
    ~GpuProgramCreationParams();
    GpuProgramCreationParams(const GpuProgramCreationParams&) = delete;
    GpuProgramCreationParams& operator=(const GpuProgramCreationParams&) = delete;

    // A new empty parameter set owned by this record, replacing an earlier one.
    GpuProgramParameters* CreateParameters();

    GpuProgramParameters* parameters = nullptr;   // owned; made on request by back ends that reflect
    const dynamic_array<uint8_t>* callerBytes = nullptr;
    const core::string* programName = nullptr;
    const core::string* passName = nullptr;       // the pass the program belongs to, for messages; may be null
    int32_t channelMask = -1;
    int32_t attributeIndices[kGpuProgramAttributeCount];
    GpuProgramParameters embeddedParameters;
    uint8_t callerData[32] = {};
    uint8_t callerFlag = 0;
};

// Program type codes of serialized sub-programs this factory knows.
enum GpuProgramType : int32_t
{
    kGpuProgramUnknown = 0,
    kGpuProgramGLSLFirst = 2,
    kGpuProgramGLSLLast = 8,
    kGpuProgramMetalVertex = 23,
    kGpuProgramMetalFragment = 24,
};

// The program for the current device's renderer, or null: silently for types of other devices,
// with a logged error for types no device knows.
GpuProgram* CreateGpuProgramForType(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params);
GpuProgram* CreateGpuProgramForRenderer(int32_t renderer, int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params);

// 1 when programs of the type belong to another device than the current one, 0 when they may be
// created here (or are unknown, so that the factory reports them).
int32_t ShouldSkipGpuProgramType(int32_t type);
int32_t ShouldSkipGpuProgramTypeForRenderer(int32_t renderer, int32_t type);
