/*
 * Checks which program class the GPU program factory makes for a renderer and a type number, when
 * it reports a type as unrecognised, and what a new program or creation record holds. The factory
 * test pins the OpenGL ES type list first, so its results don't depend on the machine, then runs a
 * table of cases and sorts the results by dynamic type. The other tests cover the input layout
 * copied from the creation record, default values, destruction through a device, and creation for
 * the renderer in use. Programs made here belong to the test, which deletes them or hands them to
 * a device.
 */
#include "Runtime/GfxDevice/Programs/GpuProgram.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
const char kUnrecognised[] = "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Vorel version.";

// Gives the OpenGL ES device's GLSL type list for one test.
class ScopedGLSLTypes
{
public:
    // The list goes into the process-wide caps, so it is in force until this object is destroyed.
    // It may hold at most kMaxAcceptedProgramKinds types, the capacity of the array it fills.
    explicit ScopedGLSLTypes(std::initializer_list<int32_t> types)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // The whole array is saved, not just the entries in use, so the destructor can put it back
        // without looking at the old count.
        memcpy(m_Types, caps.gles.acceptedProgramKinds, sizeof(m_Types));
        m_Count = caps.gles.acceptedProgramKindCount;
        caps.gles.acceptedProgramKindCount = 0;
        for (int32_t type : types)
            caps.gles.acceptedProgramKinds[caps.gles.acceptedProgramKindCount++] = type;
    }
    ~ScopedGLSLTypes()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        memcpy(caps.gles.acceptedProgramKinds, m_Types, sizeof(m_Types));
        caps.gles.acceptedProgramKindCount = m_Count;
    }

private:
    int32_t m_Types[GraphicsCapsGLES::kMaxAcceptedProgramKinds];
    int32_t m_Count;
};

enum Made { kNone, kGLSL, kMetal, kDummyMetal };

// A null program and a program of a class not tested here both come back as kNone, so kNone alone
// doesn't prove that the factory returned null.
Made WhatWasMade(const GpuProgram* program)
{
    if (program == nullptr)
        return kNone;
    if (dynamic_cast<const GlslGpuProgramGLES*>(program) != nullptr)
        return kGLSL;
    if (dynamic_cast<const GpuProgramMetal*>(program) != nullptr)
        return kMetal;
    return dynamic_cast<const GpuProgramDummyMetal*>(program) != nullptr ? kDummyMetal : kNone;
}

// Adds one to the caller's counter on destruction, which makes a delete through a GpuProgram
// pointer visible. The counter is held by reference and must outlive the program.
class CountedProgram : public GpuProgram
{
public:
    explicit CountedProgram(int& destroyed) : m_Destroyed(destroyed) {}
    ~CountedProgram() override { ++m_Destroyed; }

private:
    int& m_Destroyed;
};
}

TEST(GpuProgram, FactoryMakesTheProgramOfTheRenderer)
{
    ScopedGLSLTypes glsl({ 3, 5 });
    struct Case
    {
        int32_t renderer;
        int32_t type;
        // The blob matters for Metal type 23: empty gives the dummy program, one byte gives a real
        // one. Type 24 gives a real program even when the blob is empty.
        bool emptyBlob;
        Made made;
        bool logged;
        // Skipping and logging are independent. On Metal, type 0 is logged but not skipped, type
        // 13 is both, and type 1 is skipped silently.
        int32_t skip;
    };
    const Case cases[] = {
        { kGfxRendererOpenGLES3x, 5, false, kGLSL, false, 0 },
        { kGfxRendererOpenGLES20, 3, false, kGLSL, false, 0 },
        { kGfxRendererOpenGLCore, 5, false, kGLSL, false, 0 },
        { kGfxRendererOpenGLES3x, 4, false, kNone, false, 1 },     // not in the device's list
        { kGfxRendererMetal, 5, false, kNone, false, 1 },
        { kGfxRendererMetal, 23, true, kDummyMetal, false, 0 },
        { kGfxRendererMetal, 23, false, kMetal, false, 0 },
        { kGfxRendererMetal, 24, true, kMetal, false, 0 },
        { kGfxRendererOpenGLES3x, 24, false, kNone, false, 1 },
        { kGfxRendererMetal, 0, false, kNone, true, 0 },
        { kGfxRendererMetal, 13, false, kNone, true, 1 },
        { kGfxRendererOpenGLES3x, 14, false, kNone, true, 1 },
        { kGfxRendererMetal, 26, false, kNone, true, 0 },
        { kGfxRendererMetal, -3, false, kNone, true, 0 },
        { kGfxRendererMetal, 1, false, kNone, false, 1 },
        { kGfxRendererMetal, 9, false, kNone, false, 1 },
        { kGfxRendererMetal, 12, false, kNone, false, 1 },
        { kGfxRendererMetal, 15, false, kNone, false, 1 },
        { kGfxRendererOpenGLES3x, 22, false, kNone, false, 1 },
        { kGfxRendererMetal, 25, false, kNone, false, 1 },
        { kGfxRendererNull, 22, false, kNone, false, 0 },
        { kGfxRendererNull, 5, false, kNone, false, 0 },
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> source(kMemDynamicArray);
        if (!c.emptyBlob)
            source.push_back(1);
        GpuProgramCreationParams params;
        // A new capture for each case keeps a message logged by one row from satisfying the next.
        ConsoleCapture console;
        GpuProgram* program = CreateGpuProgramForRenderer(c.renderer, c.type, source, params);
        EXPECT_EQ(WhatWasMade(program), c.made) << c.renderer << " " << c.type;
        EXPECT_EQ(console.Contains(kUnrecognised), c.logged) << c.renderer << " " << c.type;
        EXPECT_EQ(ShouldSkipGpuProgramTypeForRenderer(c.renderer, c.type), c.skip) << c.renderer << " " << c.type;
        // The record starts without parameters, and the factory is expected to add them for GLSL
        // programs alone. Metal rows that do make a program must leave the pointer null.
        EXPECT_EQ(params.parameters != nullptr, c.made == kGLSL);
        delete program;
    }
}

TEST(GpuProgram, MetalProgramsTakeTheInputLayoutOfTheRecord)
{
    GpuProgramCreationParams params;
    params.channelMask = 0x13;
    // Slot n gets 20 + n, so a shifted or partial copy shows up: slot 0 must read 20 and slot 13
    // must read 33.
    for (int32_t channel = 0; channel < kGpuProgramAttributeCount; ++channel)
        params.attributeIndices[channel] = 20 + channel;
    dynamic_array<uint8_t> empty(kMemDynamicArray);
    // The older blob form: the source offset, then the entry name, then the source.
    const uint8_t bytes[] = {12, 0, 0, 0, 'f', 's', 0, 0, 0, 0, 0, 0, 'f', 'r', 'a', 'g', 'm', 'e', 'n', 't'};
    // The first four bytes are a little-endian 12: four bytes of offset plus eight of zero-padded
    // name, which puts the source at byte 12.
    dynamic_array<uint8_t> blob(kMemDynamicArray);
    for (uint8_t byte : bytes)
        blob.push_back(byte);

    GpuProgram* dummy = CreateGpuProgramForRenderer(kGfxRendererMetal, 23, empty, params);
    GpuProgram* fragment = CreateGpuProgramForRenderer(kGfxRendererMetal, 24, blob, params);
    // These stop the test on null, since the checks below dereference both programs.
    ASSERT_NE(dummy, nullptr);
    ASSERT_NE(fragment, nullptr);
    for (GpuProgram* program : { dummy, fragment })
    {
        EXPECT_EQ(program->channelMask, 0x13);
        EXPECT_EQ(program->attributeIndices[0], 20);
        EXPECT_EQ(program->attributeIndices[13], 33);
    }
    EXPECT_TRUE(dummy->IsSupported());
    // The dummy keeps the base class's kind and stage, the same defaults a plain GpuProgram
    // subclass shows in the next test.
    EXPECT_EQ(dummy->kind, kGpuProgramKindBase);
    EXPECT_EQ(dummy->stage, -1);
    EXPECT_EQ(fragment->kind, kGpuProgramKindMetal);
    EXPECT_EQ(fragment->stage, 2);
    delete dummy;
    delete fragment;
}

TEST(GpuProgram, RecordsStartEmptyAndOwnTheirParameters)
{
    GpuProgramCreationParams params;
    EXPECT_EQ(params.parameters, nullptr);
    EXPECT_EQ(params.channelMask, -1);
    EXPECT_EQ(params.callerFlag, 0);
    GpuProgramParameters* first = params.CreateParameters();
    ASSERT_NE(first, nullptr);
    // The record keeps the same pointer it returned, and the test doesn't delete it.
    EXPECT_EQ(params.parameters, first);
    EXPECT_EQ(first->values.size(), 0u);
    EXPECT_EQ(first->builtinMatrixSlots[kBuiltinSlotMatrixVP].index, -1);

    int destroyed = 0;
    CountedProgram* program = new CountedProgram(destroyed);
    EXPECT_EQ(program->stage, -1);
    EXPECT_EQ(program->channelMask, -1);
    EXPECT_EQ(program->attributeIndices[7], -1);
    EXPECT_EQ(program->kind, kGpuProgramKindBase);
    EXPECT_TRUE(program->IsSupported());
    program->unsupported = 1;
    EXPECT_FALSE(program->IsSupported());

    GfxDeviceNull device;
    // Null must be accepted and leave the counter alone, so the 1 expected below comes from the
    // second call.
    device.DestroyGpuProgram(nullptr);
    device.DestroyGpuProgram(program);
    EXPECT_EQ(destroyed, 1);
}

TEST(GpuProgram, DeviceCreatesForTheCurrentRenderer)
{
    // With no device, or the null one, every known type may be loaded and none is made.
    dynamic_array<uint8_t> source(kMemDynamicArray);
    GpuProgramCreationParams params;
    GfxDeviceNull device;
    // The renderer is asked for only when a device exists. Under a real renderer type 23 could be
    // skipped or made, so these two expectations are left out there.
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        EXPECT_EQ(ShouldSkipGpuProgramType(23), 0);
        EXPECT_EQ(device.CreateGpuProgram(23, source, params), nullptr);
    }
    // Starts after the type 23 call, so the message found below belongs to type 0, which is
    // expected to be reported whatever the renderer.
    ConsoleCapture console;
    EXPECT_EQ(device.CreateGpuProgram(0, source, params), nullptr);
    EXPECT_TRUE(console.Contains(kUnrecognised));
}
