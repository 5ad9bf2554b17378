#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferPoolGLES.h"

GfxDeviceGLES::GfxDeviceGLES(MemLabelId label)
    : GfxThreadableDevice(label)
    , m_TextureUnits(m_Api)
{
    m_ConstantBuffers = NewObjectWithLabel<ConstantBuffersGLES>(kMemGfxDevice, DataBufferPoolGLES::Get());
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    DeleteObjectWithLabel(m_ConstantBuffers, kMemGfxDevice);
    m_VertexDeclarations.DestroyAll();
}

template<class State>
const State* GfxDeviceGLES::Intern(GLStateObjectSet<State>& set, const State& state)
{
    return &*set.insert(state).first;
}

void VertexDeclarationCacheGLES::DestroyAll()
{
    Clear();
    for (VertexDeclaration* declaration : m_Created)
        DestroyVertexDeclaration(declaration);
    m_Created.clear_dealloc();
}

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    VertexDeclaration* declaration = NewObjectWithLabel<VertexDeclarationGLES>(kMemGfxDevice, channels);
    m_Created.push_back(declaration);
    return declaration;
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    DeleteObjectWithLabel(static_cast<VertexDeclarationGLES*>(declaration), kMemGfxDevice);
}
