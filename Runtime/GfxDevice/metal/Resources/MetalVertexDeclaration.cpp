/*
 * Creates and destroys the vertex declarations of the Metal device, listing each in m_Created so
 * that the destructor can delete those still left.
 */
#include "Runtime/GfxDevice/metal/Resources/MetalVertexDeclaration.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"

VertexDeclarationCacheMetal::~VertexDeclarationCacheMetal()
{
    // Clear runs here because a virtual call from the base destructor would no longer reach this
    // class's overrides.
    Clear();
    for (VertexDeclaration* declaration : m_Created)
        DeleteObjectWithLabel(static_cast<VertexDeclarationMetal*>(declaration), kMemGfxDevice);
}

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    VertexDeclarationMetal* declaration = NewObjectWithLabel<VertexDeclarationMetal>(kMemGfxDevice, channels);
    m_Created.push_back(declaration);
    return declaration;
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    // A declaration absent from the list is ignored.
    auto found = std::find(m_Created.begin(), m_Created.end(), declaration);
    if (found == m_Created.end())
        return;
    m_Created.erase(found);
    DeleteObjectWithLabel(static_cast<VertexDeclarationMetal*>(declaration), kMemGfxDevice);
}
