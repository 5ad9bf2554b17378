#include "Runtime/Shaders/Tintrix/PassState.h"

namespace Tintrix
{
StateValue StateValue::FromSerialized(const SerializedShaderFloatValue&) { return StateValue(); }
StencilOpValues StencilOpValues::FromSerialized(const SerializedStencilOp&) { return StencilOpValues(); }
bool StencilOpValues::IsDefault() const { return true; }

PassState::PassState() : m_DeviceStates(kMemDynamicArray), m_StateProperties(kMemDynamicArray), m_UnsupportedVariants(kMemDynamicArray) {}
PassState::~PassState() {}
void PassState::SetValuesFromSerialized(const SerializedShaderState&) {}
void PassState::BuildDeviceStates(GfxDevice&, const ShaderPropertySheet*, const ShaderPropertySheet*, DeviceStateSet&) const {}
bool PassState::AddDeviceStates(int32_t, const ShaderPropertySheet*, const ShaderPropertySheet*) { return false; }
const DeviceStateSet* PassState::FindDeviceStates(int32_t) const { return nullptr; }
void PassState::CollectStateProperties(const ShaderPropertySheet&, GpuProgramParameters::NameSet&) {}
void PassState::SetStageProgram(int32_t, Program*) {}
void PassState::MergeUnsupported(const Program&) {}
bool PassState::HasUnsupportedVariants() const { return false; }
void PassState::RemoveUnsupportedVariants() {}
void PassState::AddUnsupportedVariant(const ShaderKeywordSet&) {}
int32_t PassState::GetUnsupportedVariantCount() const { return 0; }
int32_t EvaluateStateValue(const StateValue&, const ShaderPropertySheet*, const ShaderPropertySheet*) { return 0; }
float EvaluateStateFloat(const StateValue&, const ShaderPropertySheet*, const ShaderPropertySheet*) { return 0.0f; }
}
