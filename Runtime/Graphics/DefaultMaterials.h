#pragma once

#include <cstdint>

class Material;

// Which engine default the render pipeline asset is asked for.
enum BuiltinDefaultMaterialKind : int32_t
{
    kDefaultMaterial = 0,              // "GetDefaultMaterial"
    kDefaultParticleMaterial = 1,      // "GetDefaultParticleMaterial"
    kDefaultLineMaterial = 2,          // "GetDefaultLineMaterial"
    kDefaultTerrainMaterial = 3,       // "GetDefaultTerrainMaterial"
    kDefaultUIMaterial = 4,            // "GetDefaultUIMaterial"
    kDefaultUIOverdrawMaterial = 5,    // "GetDefaultUIOverdrawMaterial"
    kDefaultUIETC1SupportedMaterial = 6, // "GetDefaultUIETC1SupportedMaterial"
    kDefault2DMaterial = 7,            // "GetDefault2DMaterial"
    kBuiltinDefaultMaterialKindCount = 8,
};

// The pipeline asset's answer for the kind: its method of that name called without arguments,
// the native material of the managed object it returns. Null for a kind outside the table,
// without a pipeline asset or a live one, when its class lacks the method, when the method throws
// (logged) or answers anything but a material. Main thread only.
Material* GetBuiltinDefaultMaterial(int32_t kind);
