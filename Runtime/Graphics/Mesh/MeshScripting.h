#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Mesh;

// The native side of the managed VorelEngine.Mesh: creation, vertex channels as managed arrays
// and submesh indices. Channels are numbered as the vertex channels (0 position ... 11 the
// eighth texture-coordinate set); the element format 0 is floats, 2 packed 8-bit colours.
namespace MeshScripting
{
// A new mesh bound to the managed object and awoken.
Mesh* CreateMesh(ScriptingObjectPtr self);
// The submesh's indices as a new managed int array, the base vertex added when asked.
ScriptingArrayPtr GetIndices(Mesh& mesh, int32_t subMesh, bool applyBaseVertex);
bool HasChannel(Mesh& mesh, int32_t channel);
// Logs that the channel of an unreadable mesh cannot be reached from scripts.
void PrintErrorCantAccessChannel(Mesh& mesh, int32_t channel);
}

// count elements of the managed array (null clears the channel) into the channel. A count the
// array cannot hold is refused with an error.
void SetMeshComponentFromArrayFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension, ScriptingArrayPtr array, int32_t count);
// A new managed array of the channel in the format and dimension; null for a dimension that has
// no managed vector type.
ScriptingArrayPtr AllocExtractMeshComponentFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension);
// The first count elements of the managed int array become the submesh's indices; submesh -1
// first reduces the mesh to one submesh.
void SetMeshIndicesFromScript(Mesh& mesh, int32_t subMesh, int32_t topology, ScriptingArrayPtr array, int32_t count, bool calculateBounds, int32_t baseVertex);

// Registers the "VorelEngine.Mesh" calls and "VorelEngine.MeshFilter::set_mesh".
void RegisterMeshScriptingBindings();
