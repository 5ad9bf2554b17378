#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/Compression/PackedBitVector.h"

class Mesh;

// A mesh's vertices and indices quantised into bit streams, as meshes with a compression level
// other than 0 are stored. Positions, texture coordinates, normal and tangent x and y, and float
// colours are quantised floats; normal and tangent z (and tangent w) keep only their signs; the
// skin keeps weights in 31ths with their bone indices; the index buffer travels as 16-bit items,
// two per index of a 32-bit buffer.
struct CompressedMesh
{
    PackedBitVectorOfFloats m_Vertices;
    PackedBitVectorOfFloats m_UV;
    PackedBitVectorOfFloats m_Normals;
    PackedBitVectorOfFloats m_Tangents;
    PackedBitVectorOfInts m_Weights;
    PackedBitVectorOfInts m_NormalSigns;
    PackedBitVectorOfInts m_TangentSigns;
    PackedBitVectorOfFloats m_FloatColors;
    PackedBitVectorOfInts m_BoneIndices;
    PackedBitVectorOfInts m_Triangles;
    // 4 bits per texture-coordinate set i at bits 4i..4i+3: bit 2 present, bits 0-1 dimension - 1.
    uint32_t m_UVInfo = 0;

    // Levels 1 (low) to 3 (high); level 0 and others store nothing.
    static bool IsCompressionLevel(int32_t level) { return level >= 1 && level <= 3; }

    bool IsEmpty() const { return m_Vertices.m_NumItems == 0 && m_Triangles.m_NumItems == 0; }
    // Whether decoding stays inside every stream and yields consistent data for an index buffer of
    // that format: stream sizes agree with the vertex count, bit sizes and byte counts agree, every
    // index names a vertex, a zero-bit index list holds at most one triangle and the skin streams
    // cover every vertex exactly.
    bool IsValid(uint32_t indexFormat) const;
    // The mesh's vertices and indices at the level's bit widths.
    void Compress(const Mesh& mesh, int32_t level);
    // Replaces the mesh's vertices, index buffer and skin, keeping its index format; a stream
    // that fails IsValid logs "Corrupt compressed mesh", leaves the mesh unchanged and gives false.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }
};
