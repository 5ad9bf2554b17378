#pragma once

#include <cstdint>

// Provider interfaces of the XR camera, example and input subsystems. With no XR plug-in, the
// engine holds one null provider of each kind for the whole run, and nothing calls them.
class IVorelXRCameraProvider
{
public:
    virtual bool TryGetFrame(void* frame) = 0;
    virtual void SetLightEstimationRequested(bool requested) = 0;
    virtual bool TryGetShaderName(void* name) = 0;
    virtual ~IVorelXRCameraProvider() = default;
};

class IXRExampleProvider
{
public:
    virtual void Start() = 0;
    virtual ~IXRExampleProvider() = default;
    virtual const char* GetName() = 0;
};

class IVorelXRInputProvider
{
public:
    virtual void Update() = 0;
    virtual bool TryGetDeviceState(uint64_t deviceId, void* state) = 0;
    virtual bool HandleEvent(uint32_t eventType, uint64_t deviceId, void* buffer, uint32_t size) = 0;
    virtual ~IVorelXRInputProvider() = default;
};

class DefaultXRCameraProvider : public IVorelXRCameraProvider
{
public:
    bool TryGetFrame(void*) override { return false; }
    void SetLightEstimationRequested(bool) override {}
    bool TryGetShaderName(void*) override { return false; }
};

class DefaultXRExampleProvider : public IXRExampleProvider
{
public:
    void Start() override {}
    const char* GetName() override { return ""; }
};

class DefaultXRInputProvider : public IVorelXRInputProvider
{
public:
    void Update() override {}
    bool TryGetDeviceState(uint64_t, void*) override { return false; }
    bool HandleEvent(uint32_t, uint64_t, void*, uint32_t) override { return false; }
};

struct XRDefaultProviders
{
    DefaultXRCameraProvider camera;
    DefaultXRExampleProvider example;
    DefaultXRInputProvider input;
};

XRDefaultProviders& GetXRDefaultProviders();
