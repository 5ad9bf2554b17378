/*
 * Registers the RenderSettings class with the object system and, in a separate free function,
 * writes texture bindings into shader property records.
 */
#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

TypeRecord RenderSettings::s_TypeRecord {};

void RegisterRenderSettingsType()
{
    RegisterObjectClass<RenderSettings>({ "RenderSettings", "", "Core", 104, kConcreteClass });
}

void SetTexturePropertyChecked(ShaderTextureRecord& record, int32_t textureID, int32_t dimension, int32_t secondHandle, int32_t flag, int32_t propertyName)
{
    static const char* const kDimensionNames[] = { "NONE", "any", "2D", "3D", "cubemap", "texarray", "cubearray" };
    record.textureID = textureID;
    record.dimension = dimension;
    // Clearing a binding, with texture 0 and dimension 0, passes without a report. Dimension 3 on
    // a property declared as 2 logs "Error assigning 3D texture to 2D texture property".
    if ((textureID != 0 || dimension != 0) && record.declaredDimension != 1 && record.declaredDimension != dimension)
    {
        // The range test keeps a value such as 7 or -1 from indexing outside the seven names.
        const auto name = [](int32_t value) { return value >= 0 && value < 7 ? kDimensionNames[value] : "unknown"; };
        LogFormatted(kLogModeError, 0, __LINE__, "Error assigning %s texture to %s texture property '%s': Dimensions must match", name(dimension),
            name(record.declaredDimension), FastPropertyName::GetName(propertyName));
    }
    record.secondHandle = secondHandle;
    record.multiSampled = flag == 1 ? 1 : 0;
}
