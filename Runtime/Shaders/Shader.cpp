#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <string_view>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/GpuPrograms/ShaderProgramBlob.h"
#include "Runtime/Shaders/SerializedShader.h"

namespace
{
const char* const kErrorShaderName = "Hidden/InternalErrorShader";
const char* const kErrorShaderResourceName = "Internal-ErrorShader.shader";
const uint32_t kHideAndDontSave = 61;

PPtr<Shader> s_ErrorShader;

Shader* LoadOrCreateErrorShader()
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (resources.GetResourceInstanceID(&Shader::s_TypeRecord, kErrorShaderResourceName) != 0)
    {
        if (Object* builtin = resources.GetResource(&Shader::s_TypeRecord, kErrorShaderResourceName))
            return static_cast<Shader*>(builtin);
    }
    Object* produced = Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault);
    if (produced == nullptr)
        return nullptr;
    produced->SetName(kErrorShaderName);
    produced->SetHideFlags(kHideAndDontSave);
    return static_cast<Shader*>(produced);
}
}

TypeRecord Shader::s_TypeRecord {};

template<class TransferFunction>
void ShaderNonModifiableTexture::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

template void ShaderNonModifiableTexture::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);

namespace
{
bool TextureNameLess(const ShaderNonModifiableTexture& a, const ShaderNonModifiableTexture& b)
{
    return std::string_view(a.first.data(), a.first.size()) < std::string_view(b.first.data(), b.first.size());
}

bool TextureNameEqual(const ShaderNonModifiableTexture& a, const ShaderNonModifiableTexture& b)
{
    return std::string_view(a.first.data(), a.first.size()) == std::string_view(b.first.data(), b.first.size());
}

int32_t GetDeviceRenderer()
{
    return IsRealGfxDevice() ? GetRealGfxDevice().GetRenderer() : static_cast<int32_t>(kGfxRendererNull);
}
}

Shader::Shader(MemLabelId label)
    : NamedObject(label)
    , m_ParsedForm(NewObjectWithLabel<SerializedShader>(kMemShader))
    , m_ProgramBlob(kMemDynamicArray)
    , m_Dependencies(kMemShader)
    , m_NonModifiableTextures(kMemShader)
    , m_ShaderIsBaked(false)
{
}

Shader::~Shader()
{
    DeleteObjectWithLabel(m_ParsedForm, kMemShader);
}

void Shader::CleanupBeforeDestroy()
{
    ScriptMapper::RemoveShader(GetInstanceID());
    Super::CleanupBeforeDestroy();
}

bool Shader::GetSubProgramData(uint32_t index, const uint8_t*& data, uint32_t& size) const
{
    return GetProgramBlobEntry(m_ProgramBlob, index, data, size);
}

void Shader::ReleaseSourceData()
{
    DeleteObjectWithLabel(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
    m_ProgramBlob.clear_dealloc();
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        if (m_ParsedForm == nullptr)
        {
            if constexpr (TransferFunction::IsWriting())
            {
                LogFormatted(kLogModeError, GetInstanceID(), __LINE__,
                    "Trying to clone shader (%s) at runtime.\nAs we unload shader source data after loading it, we cannot create a copy, so error shader will be used instead.",
                    GetName());
            }
            m_ParsedForm = NewObjectWithLabel<SerializedShader>(kMemShader);
        }
        transfer.Transfer(*m_ParsedForm, "m_ParsedForm");
    }

    // Compiled programs are kept only as the device platform's decompressed blob, so a written
    // shader carries none.
    ShaderCompressedBlobs stored(kMemTempAlloc);
    stored.TransferFields(transfer);
    if constexpr (TransferFunction::IsReading())
        DecompressDevicePlatformBlob(GetDeviceRenderer(), stored, m_ProgramBlob);

    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
    TransferMap(transfer, m_NonModifiableTextures, "m_NonModifiableTextures");
    if constexpr (TransferFunction::IsReading())
    {
        // Kept in name order; a repeated name keeps its first texture.
        std::stable_sort(m_NonModifiableTextures.begin(), m_NonModifiableTextures.end(), TextureNameLess);
        auto last = std::unique(m_NonModifiableTextures.begin(), m_NonModifiableTextures.end(), TextureNameEqual);
        m_NonModifiableTextures.erase(last, m_NonModifiableTextures.end());
    }

    bool baked = TransferFunction::IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        m_ShaderIsBaked = baked;
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

void RegisterShaderType()
{
    RegisterObjectClass<Shader>({ "Shader", "", "Core", 48, kConcreteClass });
}

Shader* GetErrorShader()
{
    Shader* shader = s_ErrorShader;
    if (shader != nullptr)
        return shader;
    shader = LoadOrCreateErrorShader();
    s_ErrorShader = shader;
    return shader;
}
