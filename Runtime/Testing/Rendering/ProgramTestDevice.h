/*
 * Records what program and state code asks of the graphics device, so a test can check it
 * afterwards. Engine code reaches the device as the current one, while the test reads its public
 * counters and lists through the scope object that installed it. Calls that create states or
 * destroy programs are noted first and then passed to the null device, whereas programs are made
 * here. The records grow for as long as the device lives, so a test interested in later calls must
 * clear them or remember their sizes.
 */
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

// A null device reporting a chosen renderer that makes plain GPU programs (refusing the program
// types it is told to) and keeps what program and state code asked of it, states set included.
// Current for its scope.
class ProgramTestDevice : public GfxDeviceNull
{
public:
    // Assigned in the body because an inherited member cannot appear in the initializer list.
    explicit ProgramTestDevice(int32_t renderer) { m_Renderer = renderer; }

    GpuProgram* CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params) override
    {
        (void)source;
        ++programsCreated;
        GpuProgram* program = new GpuProgram();
        // A refused type still yields a program and still counts as created; only its flag
        // differs.
        program->unsupported = refusedTypes.count(type) != 0 ? 1 : 0;
        // Unnamed programs add no entry, so three creations with one unnamed leave two names, and
        // indices need not match creation order.
        if (params.programName != nullptr)
            creationNames.push_back(params.programName->c_str());
        return program;
    }
    void SetGpuProgramName(GpuProgram* program, const char* name) override
    {
        (void)program;
        debugNames.push_back(name);
    }
    void DestroySubProgram(Tintrix::SubProgram* subProgram) override
    {
        ++subProgramsDestroyed;
        GfxDeviceNull::DestroySubProgram(subProgram);
    }
    void DestroyGpuProgram(GpuProgram* program) override
    {
        ++programsDestroyed;
        GfxDeviceNull::DestroyGpuProgram(program);
    }
    void SetConstantBufferData(uint64_t cbKey, const void* data, size_t size) override
    {
        (void)data;
        (void)size;
        // Only the key is kept; the data pointer is not held past the call.
        constantBufferKeys.push_back(cbKey);
    }
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override
    {
        // The shared list keeps the order across kinds, the typed list the details: blend, raster,
        // blend gives three entries here and two in blends.
        stateCalls.push_back("blend");
        blends.push_back(desc);
        return GfxDeviceNull::CreateBlendState(desc);
    }
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override
    {
        stateCalls.push_back("depth");
        depths.push_back(desc);
        return GfxDeviceNull::CreateDepthState(desc);
    }
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override
    {
        stateCalls.push_back("stencil");
        stencils.push_back(desc);
        return GfxDeviceNull::CreateStencilState(desc);
    }
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override
    {
        stateCalls.push_back("raster");
        rasters.push_back(desc);
        return GfxDeviceNull::CreateRasterState(desc);
    }

    void SetBlendState(const DeviceBlendState* state) override
    {
        setStateCalls.push_back("blend");
        // Holds just the latest state, without passing it to the null device.
        blendSet = state;
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        (void)state;
        setStateCalls.push_back("depth");
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        (void)state;
        setStateCalls.push_back("raster");
    }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override
    {
        setStateCalls.push_back("stencil " + std::to_string(stencilRef));
        stencilSet = state;
    }
    void SetStencilRef(int32_t stencilRef) override
    {
        GfxDeviceNull::SetStencilRef(stencilRef);
        // The prefix tells a lone reference change from a full state set: "reference 3" against
        // "stencil 3".
        setStateCalls.push_back("reference " + std::to_string(stencilRef));
    }

    // Read at creation, so fill it before the programs are made.
    std::set<int32_t> refusedTypes;
    int programsCreated = 0;
    int subProgramsDestroyed = 0;
    int programsDestroyed = 0;
    std::vector<std::string> creationNames;
    std::vector<std::string> debugNames;
    std::vector<uint64_t> constantBufferKeys;
    std::vector<std::string> stateCalls;
    std::vector<std::string> setStateCalls;
    // Null both before a first set and after setting null; setStateCalls tells these apart.
    const DeviceBlendState* blendSet = nullptr;
    const DeviceStencilState* stencilSet = nullptr;
    std::vector<BlendStateDesc> blends;
    std::vector<DepthStateDesc> depths;
    std::vector<StencilStateDesc> stencils;
    std::vector<RasterStateDesc> rasters;
};

// Installs a ProgramTestDevice as the current device for the scope.
class ScopedProgramTestDevice
{
public:
    explicit ScopedProgramTestDevice(int32_t renderer)
        : m_Device(NewObjectWithLabel<ProgramTestDevice>(kMemGfxDevice, renderer))
    {
        InitializeGfxDevice(m_Device);
    }
    // The device and its records end here, so copy out whatever must outlive the scope.
    ~ScopedProgramTestDevice() { DestroyGfxDevice(); }
    // A copy would tear down the current device a second time.
    ScopedProgramTestDevice(const ScopedProgramTestDevice&) = delete;
    ScopedProgramTestDevice& operator=(const ScopedProgramTestDevice&) = delete;

    ProgramTestDevice& operator*() const { return *m_Device; }
    ProgramTestDevice* operator->() const { return m_Device; }

private:
    ProgramTestDevice* m_Device;
};
