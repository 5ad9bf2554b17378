#include "Tools/DataBuilder/Builtin/BuiltinFontWriter.h"

#include <algorithm>
#include <cstdio>

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/DataBuilder/Files/ProduceStored.h"

namespace
{
// The default resources' local ids of the built-in font, its material, its texture and the text
// shader the material draws with (written from the built-in shader list).
const int64_t kBuiltinFontMaterialID = 10100;
const int64_t kBuiltinFontShaderID = 10101;
const int64_t kBuiltinFontID = 10102;
const int64_t kBuiltinFontTextureID = 10103;
const char* const kBuiltinFontFamily = "Arial";
const int32_t kBuiltinFontSize = 16;

// False on any read error (a folder, an unreadable file).
bool ReadWholeFile(const std::string& path, std::vector<char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}
}

int64_t BuiltinFontLocalID()
{
    return kBuiltinFontID;
}

BuiltinFontObjects MakeBuiltinFont(const DataFolderWriter& writer, const std::string& fontFilePath)
{
    BuiltinFontObjects built;
    std::vector<char> bytes;
    if (!ReadWholeFile(fontFilePath, bytes) || bytes.empty())
        return built;

    const std::string path = writer.PathOf(DataFolderWriter::kDefaultResourcesName);
    Texture2D* texture = ProduceStored<Texture2D>(path, kBuiltinFontTextureID);
    TextRendering::Font* font = ProduceStored<TextRendering::Font>(path, kBuiltinFontID);
    Material* material = ProduceStored<Material>(path, kBuiltinFontMaterialID);
    if (texture == nullptr || font == nullptr || material == nullptr)
    {
        for (Object* object : { static_cast<Object*>(texture), static_cast<Object*>(font), static_cast<Object*>(material) })
            Object::DestroySingleObject(object);
        return built;
    }
    texture->SetName(kBuiltinFontFamily);
    font->SetName(kBuiltinFontFamily);
    material->SetName(kBuiltinFontFamily);
    // The shader is written into the same file from the shader list, so it is referred to by its
    // local id there; the texture is saved, as the shader is not loaded to declare it.
    material->SetShaderReference(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), kBuiltinFontShaderID));
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    material->GetSavedProperties().m_TexEnvs[mainTexture.index].m_Texture = texture;
    TextRendering::FontCore& core = font->GetCore();
    core.convertCase = -2;
    core.fontData.resize_uninitialized(bytes.size());
    std::copy(bytes.begin(), bytes.end(), core.fontData.data());
    // Awake puts the embedded face's own family first; "Arial" stays as the name asked for.
    core.fontNames.push_back(core::string(kBuiltinFontFamily));
    font->SetFontSize(kBuiltinFontSize);
    font->SetTexture(texture->GetInstanceID());
    font->SetDefaultMaterial(material->GetInstanceID());
    built.objects = { { kBuiltinFontMaterialID, material }, { kBuiltinFontID, font }, { kBuiltinFontTextureID, texture } };
    built.made = { font, material, texture };
    built.font = font->GetInstanceID();
    return built;
}
