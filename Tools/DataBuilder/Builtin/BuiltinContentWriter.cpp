/*
 * Makes the built-in objects of the default resources and adds the objects of scene descriptions
 * to a level. The shader list is read first, because the references by name and the default sprite
 * material depend on it. Objects that get a stored local id go into the object list, while those
 * this class must destroy go into a separate list. Scene descriptions then resolve names through
 * the collected references, and their sample and texture data is written to files beside the
 * level.
 */
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

namespace
{
const int64_t kDefaultSpriteMaterialID = 20111;
// "Soft.psd", the spot lights' default cookie that the render settings ask the default resources for.
const int64_t kSpotCookieID = 10001;
const int32_t kSpotCookieSize = 64;
const int32_t kClampWrapMode = 1;
}

BuiltinContent::BuiltinContent()
{
    m_References.defaultResourcesPath = kBuiltinResourcesBindingPath;
}

// Destroys just the objects recorded in m_Made. The shaders taken from m_Shaders are not entered
// there by this class.
BuiltinContent::~BuiltinContent()
{
    for (Object* object : m_Made)
        Object::DestroySingleObject(object);
}

// Only an unreadable shader list or a missing shader registry makes this fail. The sprite material
// and the cookie may be absent and the result is still true.
bool BuiltinContent::Make(const std::string& contentFolder, std::string& error)
{
    std::vector<BuiltinShaderDescription> shaders;
    if (!ReadBuiltinShaderList(contentFolder + "/Shaders", "BuiltinShaders.txt", shaders, error))
        return false;
    m_Shaders.Add(shaders, kBuiltinResourcesBindingPath);
    for (const BuiltinShaderDescription& shader : shaders)
        m_References.shaders[shader.name] = shader.localID;
    AddSceneTextTags(contentFolder + "/GameLiterals.txt", m_References, m_UserTags);
    // This assignment replaces the whole list, so it has to come before the meshes, material and
    // cookie are appended.
    m_Objects = m_Shaders.GetObjects();
    MakePrimitiveMeshes(kBuiltinResourcesBindingPath, m_Objects, m_Made);
    MakeDefaultSpriteMaterial();
    MakeSpotCookie();

    m_ScriptMapper = static_cast<ScriptMapper*>(Object::Produce(&ScriptMapper::s_TypeRecord, &ScriptMapper::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (m_ScriptMapper == nullptr)
    {
        error = "cannot make the shader registry";
        return false;
    }
    // The registry is destroyed with the rest but is not put in m_Objects, as it doesn't belong to
    // the default resources.
    m_Made.push_back(m_ScriptMapper);
    m_Shaders.RegisterNames(*m_ScriptMapper);
    return true;
}

// Turns the name into a local id through the references, then into an instance id for the built-in
// resources path. It gives 0 for any name until Make has filled the references.
InstanceID BuiltinContent::GetShaderID(const std::string& name) const
{
    const auto shader = m_References.shaders.find(name);
    if (shader == m_References.shaders.end())
        return 0;
    return GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, shader->second);
}

void BuiltinContent::MakeDefaultSpriteMaterial()
{
    // Needs the shader references filled in. Without that shader no material is made and
    // m_DefaultSpriteMaterial stays 0.
    const InstanceID shader = GetShaderID("Sprites/Default");
    if (shader == 0)
        return;
    PersistentManager& files = GetPersistentManager();
    // The instance id is derived from the path and the fixed local id, so references by that pair
    // reach this very object.
    const InstanceID id = files.GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, kDefaultSpriteMaterialID);
    Material* material = static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (material == nullptr)
        return;
    material->Reset();
    material->SetName("Sprites-Default");
    SetStoredColor(*material, "_Color", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetShader(PPtr<Shader>(shader));
    m_Objects.push_back({ kDefaultSpriteMaterialID, material });
    m_Made.push_back(material);
    m_DefaultSpriteMaterial = id;
}

// White with an alpha that falls smoothly from 1 at the centre to 0 at the inscribed circle.
void BuiltinContent::MakeSpotCookie()
{
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, kSpotCookieID);
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return;
    // Recorded before the texture is initialised, so it is still destroyed if that fails; it joins
    // m_Objects only once its pixels are set.
    m_Made.push_back(texture);
    texture->Reset();
    if (!texture->InitTexture(kSpotCookieSize, kSpotCookieSize, kTexFormatRGBA32))
        return;
    texture->SetName("Soft");
    texture->SetWrapMode(kClampWrapMode);
    std::vector<PackedColorRGBA> pixels(size_t(kSpotCookieSize) * kSpotCookieSize);
    const float half = kSpotCookieSize * 0.5f;
    for (int32_t y = 0; y < kSpotCookieSize; ++y)
    {
        for (int32_t x = 0; x < kSpotCookieSize; ++x)
        {
            // Adding 0.5 samples the pixel's centre, and dividing by half scales the offset so
            // that the inscribed circle has radius 1. For x = 0 this is -31.5 / 32, about -0.98.
            const float dx = (x + 0.5f - half) / half;
            const float dy = (y + 0.5f - half) / half;
            // The clamp makes everything outside the circle 0: the corner pixel lies about 1.39
            // from the centre.
            const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // The cubic is level at both ends, so neither the centre nor the rim shows an edge.
            // Halfway out t is 0.5 and alpha 0.5, which rounds to 128.
            const float alpha = t * t * (3.0f - 2.0f * t);
            pixels[size_t(y) * kSpotCookieSize + x] = PackedColorRGBA(255, 255, 255, static_cast<uint8_t>(alpha * 255.0f + 0.5f));
        }
    }
    texture->SetPixels32(0, pixels.data(), static_cast<int32_t>(pixels.size()));
    m_Objects.push_back({ kSpotCookieID, texture });
}

// Objects read before a failure are still handed over through the lists, so the caller must take
// care of made even when the result is false.
bool AddSceneText(const DataFolderWriter& writer, int32_t buildIndex, const std::string& descriptionPath, const BuiltinContent& builtin,
    std::vector<DataFolderObject>& level, std::vector<Object*>& made, std::string& error, std::vector<DataFolderObject>* shared,
    SceneTextSharedAssets* earlier, SceneTextRecord* record, const std::string& scenePath)
{
    SceneTextFile file;
    // The player finds a scene's GI data in the scene's GI folder under its Data folder.
    if (!scenePath.empty())
        file.giFolder = std::filesystem::absolute(writer.PathOf(GetSceneGIFolder(core::string(scenePath.c_str())).c_str())).string();
    file.levelPath = writer.PathOf(DataFolderWriter::LevelName(buildIndex));
    if (shared != nullptr)
        file.sharedAssetsPath = writer.PathOf(DataFolderWriter::SharedAssetsName(buildIndex));
    file.earlier = earlier;
    // The player opens it relative to its Data folder.
    const std::string owner = shared != nullptr ? DataFolderWriter::SharedAssetsName(buildIndex) : DataFolderWriter::LevelName(buildIndex);
    // Cuts the name at its first dot: "sharedassets0.assets" would give "sharedassets0.resource".
    // A name without a dot is kept whole, since substr then runs to the end.
    file.resourceName = owner.substr(0, owner.find('.')) + ".resource";
    file.streamedName = DataFolderWriter::LevelName(buildIndex) + ".resS";
    SceneTextObjects objects;
    const bool read = ReadSceneText(descriptionPath, builtin.GetReferences(), file, objects, error);
    level.insert(level.end(), objects.level.begin(), objects.level.end());
    if (shared != nullptr)
        shared->insert(shared->end(), objects.shared.begin(), objects.shared.end());
    made.insert(made.end(), objects.made.begin(), objects.made.end());
    // Assets are offered to later scenes only after a complete read, with the shared-assets file
    // name they are found under.
    if (read && earlier != nullptr)
    {
        for (const auto& [name, asset] : objects.sharedByName)
            earlier->byName.emplace(name, SceneTextSharedAssets::Entry { asset, DataFolderWriter::SharedAssetsName(buildIndex) });
    }
    // Moves only the record out; the sample and texture bytes used below stay untouched.
    if (record != nullptr)
        *record = std::move(objects.record);
    // The level's companions: the clips' samples and the textures' streamed mips.
    for (const auto& [name, bytes] : { std::make_pair(file.resourceName, &objects.resource), std::make_pair(file.streamedName, &objects.streamed) })
    {
        // Nothing is written for a failed read, and empty data makes no file.
        if (!read || bytes->empty())
            continue;
        std::ofstream companion(writer.PathOf(name), std::ios::binary);
        companion.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
        // A file that could not be opened also ends up here, as writing to it leaves the stream
        // failed.
        if (!companion)
        {
            error = "cannot write " + writer.PathOf(name);
            return false;
        }
    }
    return read;
}
