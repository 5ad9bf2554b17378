#pragma once

class SharedMeshData;

// Why loaded mesh data cannot be drawn safely (index format, layout, submesh ranges, indices
// past the last vertex), or null when it is consistent. Meshes and sprite meshes check with it.
const char* FindSharedMeshDataProblem(const SharedMeshData& data);
