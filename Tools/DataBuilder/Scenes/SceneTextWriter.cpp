#include "Tools/DataBuilder/Scenes/SceneTextWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshSettings.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/mixer/AudioMixerSnapshot.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Tools/DataBuilder/Images/StreamedTextureWriter.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Tools/DataBuilder/Audio/AudioClipWriter.h"
#include "Tools/DataBuilder/Audio/AudioMixerWriter.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Tools/DataBuilder/Animation/ActorControllerWriter.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Tools/DataBuilder/Builtin/BuiltinFontWriter.h"
#include "Tools/DataBuilder/GameLiteralTable.h"
#include "Tools/DataBuilder/Lighting/SceneLightingText.h"
#include "Tools/DataBuilder/Navigation/NavMeshDataWriter.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/Scenes/CharacterRigText.h"
#include "Tools/DataBuilder/Scenes/ParticleSystemText.h"
#include "Tools/DataBuilder/Scenes/ScriptComponentWriter.h"
#include "Tools/DataBuilder/SourceLineReader.h"
#include "Tools/DataBuilder/Images/SpriteWriter.h"

namespace
{
const float kDegreesToRadians = kPi / 180.0f;
const int32_t kNavTileQuads = 8;  // quads of one unit along a navigation tile's side
const int32_t kMaxNavTiles = 4096;  // tiles of one navmesh line: a ground of 512 by 512 units
// Prefabs' objects take the shared assets' ids from this on. A file is read in id order and a
// behaviour binds its script as it is read, so every script, handed out among the clips and
// mixers below, comes before the objects that use it.
const int64_t kFirstPrefabID = int64_t(1) << 32;

// Hands out local ids of one file and binds new objects to them.
class StoredFile
{
public:
    StoredFile(const std::string& path, int64_t firstID, std::vector<DataFolderObject>& objects, std::vector<Object*>& made)
        : m_Path(path), m_NextID(firstID), m_Objects(objects), m_Made(made) {}

    template<class T>
    T* Produce()
    {
        int64_t localID = 0;
        Object* object = ProduceUnlisted(&T::s_TypeRecord, localID);
        if (object != nullptr)
            m_Objects.push_back({ localID, object });
        return static_cast<T*>(object);
    }

    // An object the caller lists with what its entry needs, at localID or, for 0, at the next id.
    Object* ProduceUnlisted(const TypeRecord* type, int64_t& localID)
    {
        if (localID == 0)
            localID = m_NextID++;
        const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_Path.c_str(), localID);
        Object* object = Object::Produce(type, type, id, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        object->Reset();
        m_Made.push_back(object);
        return object;
    }

    const std::string& GetPath() const { return m_Path; }
    // An object made elsewhere that goes with the file's objects once it is written.
    void Keep(Object* object) { m_Made.push_back(object); }
    // Lists an object of the file under its local id.
    void List(int64_t localID, Object* object) { m_Objects.push_back({ localID, object }); }
    // The instance id bound to the file's next local id, for an object made elsewhere.
    InstanceID NextBinding(int64_t& localID)
    {
        localID = m_NextID++;
        return GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_Path.c_str(), localID);
    }

private:
    std::string m_Path;
    int64_t m_NextID;
    std::vector<DataFolderObject>& m_Objects;
    std::vector<Object*>& m_Made;
};

// Reads count floats after a key; false when fewer follow.
bool ReadFloats(std::istringstream& words, float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!(words >> values[i]))
            return false;
    }
    return true;
}

// Where a line puts its object, as its keys give it.
struct Placement
{
    Vector3f position { 0, 0, 0 };
    Quaternionf rotation { 0, 0, 0, 1 };
    Vector3f scale { 1, 1, 1 };
};

// One placement key ("position", "rotation" in degrees, "scale") and its three values; false for
// any other key or when the values are missing.
bool ReadPlacement(const std::string& key, std::istringstream& words, Placement& placement)
{
    float values[3];
    if (key != "position" && key != "rotation" && key != "scale")
        return false;
    if (!ReadFloats(words, values, 3))
        return false;
    if (key == "position")
        placement.position = Vector3f(values[0], values[1], values[2]);
    else if (key == "scale")
        placement.scale = Vector3f(values[0], values[1], values[2]);
    else
        placement.rotation = EulerToQuaternion(Vector3f(values[0], values[1], values[2]) * kDegreesToRadians, kEulerOrderZXY);
    return true;
}

// The placement keys every object takes, into the stored pose of a transform that is not yet
// live; false for any other key.
bool ReadPlacement(const std::string& key, std::istringstream& words, Transform& transform)
{
    Placement placement { transform.m_LocalPosition, transform.m_LocalRotation, transform.m_LocalScale };
    if (!ReadPlacement(key, words, placement))
        return false;
    transform.m_LocalPosition = placement.position;
    transform.m_LocalRotation = placement.rotation;
    transform.m_LocalScale = placement.scale;
    return true;
}

// The rest of a line as words, quotes removed.
DescriptionWords ReadWords(std::istringstream& words)
{
    DescriptionWords rest;
    std::string word;
    while (words >> std::quoted(word))
        rest.words.push_back(word);
    return rest;
}

// The words from first up to end, one space between each.
std::string JoinWords(const std::vector<std::string>& words, size_t first, size_t end)
{
    std::string joined;
    for (size_t index = first; index < end && index < words.size(); ++index)
        joined += (joined.empty() ? "" : " ") + words[index];
    return joined;
}

class SceneTextReader
{
public:
    SceneTextReader(const SceneTextReferences& references, const SceneTextFile& file, SceneTextObjects& objects)
        : m_References(references)
        , m_Level(file.levelPath, file.firstID, objects.level, objects.made)
        , m_Scripts([this](const TypeRecord* type, int64_t& localID) { return m_Level.ProduceUnlisted(type, localID); }, objects.level)
        , m_Shared(file.sharedAssetsPath.empty() ? file.levelPath : file.sharedAssetsPath, file.sharedAssetsPath.empty() ? 0 : 2,
              file.sharedAssetsPath.empty() ? objects.level : objects.shared, objects.made)
        , m_Assets(file.sharedAssetsPath.empty() ? m_Level : m_Shared)
        , m_Prefabs(m_Shared.GetPath(), kFirstPrefabID, objects.shared, objects.made)
        , m_SharedScripts([this](const TypeRecord* type, int64_t& localID) {
            return type == &MonoScript::s_TypeRecord ? m_Shared.ProduceUnlisted(type, localID) : m_Prefabs.ProduceUnlisted(type, localID);
        }, objects.shared, 0)
        , m_HasSharedFile(!file.sharedAssetsPath.empty())
        , m_Earlier(file.earlier)
        , m_SharedByName(objects.sharedByName)
        , m_ResourceName(file.resourceName)
        , m_Resource(objects.resource)
        , m_StreamedName(file.streamedName)
        , m_Streamed(objects.streamed)
        , m_Record(objects.record)
        , m_Particles(ParticleScene())
        , m_Lighting({ [this](const std::function<Object*(InstanceID)>& make) { return ProduceLevelObject(make); }, [this]() { return m_Current; }, &objects.level,
              file.giFolder, DefaultResourceID(FindPrimitiveMeshID("Cube.fbx")) })
    {
    }

    // Why the last line failed; empty when only the line as a whole can be blamed.
    const std::string& GetError() const { return m_Error; }
    // The line the failure lies at when it is not the line read last; 0 for that line.
    int32_t GetErrorLine() const { return m_ErrorLine; }

    bool ReadLine(const std::string& kind, std::istringstream& words)
    {
        if (kind == "particles" || m_Particles.IsOpen())
            return m_Block == nullptr ? m_Particles.ReadLine(kind, words, m_LineNumber, m_Error) : Fail("a prefab block holds no particles block");
        if (m_Rigs.IsOpen() || kind == "rig")
            return ReadRigLine(kind, words);
        if (kind == "prefab" || kind == "end")
            return kind == "prefab" ? OpenPrefab(words) : ClosePrefab(words);
        if (m_Block != nullptr && kind != "object" && kind != "empty" && kind != "ui" && kind != "camera" && kind != "light" && kind != "material"
            && !IsAddition(kind))
            return Fail("a prefab block holds objects, the lines that add to them and materials, not " + kind);
        if (IsAddition(kind))
            return ReadAddition(kind, words);
        if (SceneLightingText::Reads(kind))
            return m_Lighting.ReadLine(kind, words, m_LineNumber, m_Error);
        std::string name;
        if (!(words >> std::quoted(name)))
            return false;
        if (kind == "material")
            return ReadMaterial(name, words);
        if (kind == "camera")
            return ReadCamera(name, words);
        if (kind == "light")
            return ReadLight(name, words);
        if (kind == "object")
            return ReadObject(name, words);
        if (kind == "sprite")
            return ReadSprite(name, words);
        if (kind == "texture")
            return ReadTexture(name, words);
        if (kind == "empty")
            return ReadEmpty(name, words);
        if (kind == "ui")
            return ReadUIElement(name, words);
        if (kind == "navmesh")
            return ReadNavMesh(name, words);
        if (kind == "clip")
            return ReadClip(name, words);
        if (kind == "mixer")
            return ReadMixer(name, words);
        if (kind == "skybox")
            return ReadSkybox(name, words);
        if (kind == "ambient")
            return ReadAmbient(name, words);
        if (kind == "character")
            return ReadCharacter(name, words);
        return Fail("unknown line " + kind);
    }

    // Once every line is read: references of script components find their objects, then the
    // game's build checks run. error is "line: cause".
    bool Finish(std::string& error)
    {
        if (m_Block != nullptr)
        {
            error = std::to_string(m_Block->line) + ": prefab " + m_Block->name + " has no end";
            return false;
        }
        if (!m_Particles.Finish(error))
            return false;
        if (!(error = m_Rigs.CheckClosed()).empty())
            return false;
        if (!m_Scripts.ResolveReferences([this](const std::string& name, std::string& cause) { return FindOnly(name, cause); },
                [this](const std::string& name, std::string& cause) { return FindAsset(name, cause); }, error))
            return false;
        for (const auto& [gameObject, line] : m_ObjectLines)
        {
            // The story's taps find tagged objects by casting rays, which only colliders stop.
            if (gameObject->GetTag() >= TagManager::kFirstUserTag && gameObject->QueryComponentByType(&Collider::s_TypeRecord) == nullptr)
            {
                error = std::to_string(line) + ": " + gameObject->GetName() + " is tagged " + TagName(gameObject->GetTag()) + " but has no collider";
                return false;
            }
        }
        if (!m_Lighting.Finish(error))
            return false;
        for (const auto& [gameObject, line] : m_ObjectLines)
            m_Record.objects.push_back({ gameObject->GetName(), gameObject->GetTag() == 0 ? std::string() : TagName(gameObject->GetTag()), line });
        for (const auto& [component, line] : m_Components)
        {
            std::string cause = CheckComponent(*component);
            if (!cause.empty())
            {
                error = std::to_string(line) + ": " + cause;
                return false;
            }
        }
        return true;
    }

private:
    // The lines that add to the object of the line before them.
    static bool IsAddition(const std::string& kind)
    {
        return kind == "box" || kind == "sphere" || kind == "rigidbody" || kind == "agent" || kind == "audio" || kind == "component" || kind == "canvas"
            || kind == "canvasgroup" || kind == "animator" || kind == "listener";
    }

    // A prefab block's objects go to the shared assets with their scripts, their names known only
    // inside the block.
    struct PrefabBlock
    {
        std::string name;
        int32_t line = 0;
        std::multimap<std::string, GameObject*> names;
        std::vector<GameObject*> objects;  // in line order: the first is the root
    };

    bool OpenPrefab(std::istringstream& words)
    {
        std::string name;
        if (!(words >> std::quoted(name)) || !AtLineEnd(words))
            return Fail("a prefab line takes its NAME alone");
        if (m_Block != nullptr)
            return Fail("prefab " + name + " inside prefab " + m_Block->name + ": blocks do not nest");
        if (!m_HasSharedFile)
            return Fail("prefab " + name + " needs the scene's shared assets");
        if (!AddAsset(name, nullptr))
            return false;
        m_Block = std::make_unique<PrefabBlock>();
        m_Block->name = name;
        m_Block->line = m_LineNumber;
        m_Current = nullptr;
        return true;
    }

    // The block's objects make one hierarchy, whose references are resolved among them.
    bool ClosePrefab(std::istringstream& words)
    {
        if (m_Block == nullptr)
            return Fail("end without a prefab block");
        if (!AtLineEnd(words))
            return Fail("an end line takes nothing");
        std::unique_ptr<PrefabBlock> block = std::move(m_Block);
        m_Current = nullptr;
        if (block->objects.empty())
            return Fail("prefab " + block->name + " holds no object");
        GameObject* root = block->objects.front();
        for (GameObject* gameObject : block->objects)
        {
            if (gameObject != root && gameObject->QueryTransform()->m_Father == nullptr)
                return Fail("prefab " + block->name + " has one root: " + gameObject->GetName() + " needs a parent in the block");
        }
        std::string error;
        const bool resolved = m_SharedScripts.ResolveReferences(
            [&block](const std::string& name, std::string& cause) { return FindOnly(block->names, name, cause); },
            [this](const std::string& name, std::string& cause) { return FindSharedAsset(name, cause); }, error);
        if (!resolved)
            return FailAt(error);
        m_AssetsByName[block->name] = root;
        m_SharedByName.emplace_back(block->name, root);
        return true;
    }

    // An object of the level that make produces under the binding of its next local id.
    Object* ProduceLevelObject(const std::function<Object*(InstanceID)>& make)
    {
        int64_t localID = 0;
        Object* made = make(m_Level.NextBinding(localID));
        if (made == nullptr)
            return nullptr;
        m_Level.Keep(made);
        m_Level.List(localID, made);
        return made;
    }

    // The objects and components of the lines being read: the level's, or a prefab's in the
    // shared assets.
    StoredFile& Objects() { return m_Block != nullptr ? m_Prefabs : m_Level; }
    ScriptComponentWriter& Scripts() { return m_Block != nullptr ? m_SharedScripts : m_Scripts; }
    std::multimap<std::string, GameObject*>& Names() { return m_Block != nullptr ? m_Block->names : m_ByName; }

    bool ReadMaterial(const std::string& name, std::istringstream& words)
    {
        std::string shaderName;
        float color[4];
        if (!(words >> std::quoted(shaderName)) || !ReadFloats(words, color, 4))
            return false;
        const auto shader = m_References.shaders.find(shaderName);
        if (shader == m_References.shaders.end())
            return false;
        Material* material = Objects().Produce<Material>();
        if (material == nullptr)
            return false;
        if (m_Block != nullptr)
            m_SharedMaterials.insert(material);
        material->SetName(name.c_str());
        material->SetShader(PPtr<Shader>(DefaultResourceID(shader->second)));
        SetStoredColor(*material, "_Color", ColorRGBAf(color[0], color[1], color[2], color[3]));
        // Then float properties by name and value ("_Rotation 20"), or textures by name ("_MainTex @Grid").
        std::string property, value;
        while (words >> property)
        {
            FastPropertyName id;
            id.Init(property.c_str());
            if (!(words >> value))
                return Fail("a material's float " + property + " takes a value");
            if (value[0] == '@')
            {
                const auto texture = m_Textures.find(value.substr(1));
                if (texture == m_Textures.end())
                    return Fail("no texture " + value.substr(1) + " is described before the material");
                material->GetSavedProperties().m_TexEnvs[id.index].m_Texture = texture->second;
                continue;
            }
            std::istringstream number(value);
            float amount = 0.0f;
            if (!(number >> amount) || !number.eof())
                return Fail("a material's float " + property + " takes a number");
            material->GetSavedProperties().m_Floats[id.index] = amount;
        }
        m_Materials[name] = material;
        return true;
    }

    // "texture NAME SIZE R G B [R G B]...", streamed flat mips, or "texture NAME SIZE round", the
    // soft round sprite kept in the level.
    bool ReadTexture(const std::string& name, std::istringstream& words)
    {
        int32_t size = 0;
        if (!(words >> size) || m_Textures.count(name) != 0)
            return false;
        const std::streampos colours = words.tellg();
        std::string form;
        if (words >> form && form == "round")
            return ReadRoundTexture(name, size, words);
        words.clear();
        words.seekg(colours);
        return ReadStreamedTexture(name, size, words);
    }

    bool ReadRoundTexture(const std::string& name, int32_t size, std::istringstream& words)
    {
        std::string extra;
        Texture2D* texture = m_Level.Produce<Texture2D>();
        if (texture == nullptr || (words >> extra) || !FillRoundSpriteTexture(*texture, size))
            return Fail("a round texture takes a power-of-two size from 4 to 1024 and nothing after round");
        texture->SetName(name.c_str());
        m_Textures[name] = texture;
        return true;
    }

    bool ReadStreamedTexture(const std::string& name, int32_t size, std::istringstream& words)
    {
        std::vector<float> channels;
        float channel = 0.0f;
        while (words >> channel)
            channels.push_back(std::clamp(channel, 0.0f, 255.0f));
        std::vector<PackedColorRGBA> levels;
        for (size_t i = 0; i + 2 < channels.size(); i += 3)
            levels.push_back(PackedColorRGBA(uint8_t(channels[i]), uint8_t(channels[i + 1]), uint8_t(channels[i + 2]), 255));
        Texture2D* texture = m_Level.Produce<Texture2D>();
        if (texture == nullptr || !words.eof() || channels.size() % 3 != 0 || m_StreamedName.empty()
            || !FillStreamedFlatMipTexture(*texture, size, levels, m_StreamedName, m_Streamed))
            return Fail("a texture takes a power-of-two size and at least one colour");
        texture->SetName(name.c_str());
        m_Textures[name] = texture;
        return true;
    }

    bool ReadCamera(const std::string& name, std::istringstream& words)
    {
        GameObject* gameObject = MakeGameObject(name);
        Camera* camera = AddComponent<Camera>(*gameObject);
        if (camera == nullptr)
            return false;
        std::string key;
        while (words >> key)
        {
            float values[4];
            bool read = ReadObjectKey(key, words, *gameObject);
            if (key == "background" && (read = ReadFloats(words, values, 4)))
                camera->SetBackgroundColor(ColorRGBAf(values[0], values[1], values[2], values[3]));
            else if (key == "fov" && (read = ReadFloats(words, values, 1)))
                camera->SetFov(values[0]);
            else if (key == "near" && (read = ReadFloats(words, values, 1)))
                camera->SetNear(values[0]);
            else if (key == "far" && (read = ReadFloats(words, values, 1)))
                camera->SetFar(values[0]);
            else if (key == "clear")
                read = ReadClearFlags(words, *camera);
            else if (key == "path")
                read = ReadRenderingPath(words, *camera);
            if (!read)
                return false;
        }
        return Activate(*gameObject);
    }

    // "clear skybox|color|depth|nothing": what the camera clears its view to before drawing.
    static bool ReadClearFlags(std::istringstream& words, Camera& camera)
    {
        static const char* const kClearKinds[] = { "skybox", "color", "depth", "nothing" };
        std::string kind;
        if (!(words >> kind))
            return false;
        for (uint32_t index = 0; index < 4; ++index)
        {
            if (kind == kClearKinds[index])
            {
                camera.SetClearFlags(Camera::kClearSkybox + index);
                return true;
            }
        }
        return false;
    }

    // "path N": the camera's rendering path, 0 vertex lit, 1 forward, 2 light pre-pass, 3 deferred
    // shading; without it the graphics tier's.
    bool ReadRenderingPath(std::istringstream& words, Camera& camera)
    {
        int32_t path = -1;
        if (!(words >> path) || path < 0 || path > 3)
            return Fail("a camera's path is 0 to 3");
        camera.SetRenderingPath(path);
        return true;
    }

    // "important": the forward path lights with it per pixel whatever the pixel-light count.
    static bool MakeImportant(Light& light)
    {
        light.GetWritableLightData().renderMode = kLightRenderModeImportant;
        return true;
    }

    // "hard" or "soft" shadows; the light casts none without.
    static bool ReadShadowType(std::istringstream& words, Light& light)
    {
        std::string kind;
        if (!(words >> kind) || (kind != "hard" && kind != "soft"))
            return false;
        light.GetWritableLightData().shadows.type = kind == "hard" ? 1 : 2;
        light.Precalc();
        return true;
    }

    bool ReadLight(const std::string& name, std::istringstream& words)
    {
        std::string type;
        if (!(words >> type) || (type != "directional" && type != "point" && type != "spot"))
            return false;
        GameObject* gameObject = MakeGameObject(name);
        Light* light = AddComponent<Light>(*gameObject);
        if (light == nullptr)
            return false;
        light->SetType(type == "directional" ? kLightDirectional : type == "spot" ? kLightSpot : kLightPoint);
        std::string key;
        while (words >> key)
        {
            float values[4];
            bool read = ReadObjectKey(key, words, *gameObject);
            if (key == "color" && (read = ReadFloats(words, values, 4)))
                light->SetColor(ColorRGBAf(values[0], values[1], values[2], values[3]));
            else if (key == "intensity" && (read = ReadFloats(words, values, 1)))
                light->SetIntensity(values[0]);
            else if (key == "range" && (read = ReadFloats(words, values, 1)))
                light->SetRange(values[0]);
            else if (key == "spotangle" && (read = ReadFloats(words, values, 1)))
                light->SetSpotAngle(values[0]);
            else if (key == "shadows")
                read = ReadShadowType(words, *light);
            else if (key == "strength" && (read = ReadFloats(words, values, 1)))
                light->SetShadowStrength(values[0]);
            else if (key == "bias" && (read = ReadFloats(words, values, 1) && values[0] >= 0.0f))
                light->SetShadowBias(values[0]);
            else if (key == "normalbias" && (read = ReadFloats(words, values, 1) && values[0] >= 0.0f))
                light->SetShadowNormalBias(values[0]);
            else if (key == "important")
                read = MakeImportant(*light);
            else if (key == "bounce" && (read = ReadFloats(words, values, 1) && values[0] >= 0.0f))
                light->GetWritableLightData().bounceIntensity = values[0];
            if (!read)
                return false;
        }
        return Activate(*gameObject);
    }

    bool ReadObject(const std::string& name, std::istringstream& words)
    {
        std::string meshName, materialName;
        if (!(words >> std::quoted(meshName) >> std::quoted(materialName)))
            return false;
        const int64_t meshID = FindPrimitiveMeshID(meshName);
        const auto material = m_Materials.find(materialName);
        if (meshID == 0 || material == m_Materials.end())
            return false;
        if (m_Block != nullptr && m_SharedMaterials.count(material->second) == 0)
            return Fail("material " + materialName + " is the level's: a prefab's objects use materials described in prefab blocks");
        GameObject* gameObject = MakeGameObject(name);
        MeshFilter* filter = AddComponent<MeshFilter>(*gameObject);
        MeshRenderer* renderer = AddComponent<MeshRenderer>(*gameObject);
        if (filter == nullptr || renderer == nullptr)
            return false;
        filter->SetMeshID(DefaultResourceID(meshID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialIDRaw(material->second->GetInstanceID(), 0);
        std::string key;
        while (words >> key)
        {
            // A floor that only receives shadows need not be drawn into the shadow maps.
            if (key == "nocast")
                renderer->SetShadowCastingMode(0);
            else if (!ReadObjectKey(key, words, *gameObject))
                return false;
        }
        return Activate(*gameObject);
    }

    // A game object with its transform alone.
    bool ReadEmpty(const std::string& name, std::istringstream& words)
    {
        return ReadPlacementsAndActivate(*MakeGameObject(name), words);
    }

    // The rest of the line holds object keys only.
    bool ReadPlacementsAndActivate(GameObject& gameObject, std::istringstream& words)
    {
        std::string key;
        while (words >> key)
        {
            if (!ReadObjectKey(key, words, gameObject))
                return false;
        }
        return Activate(gameObject);
    }

    // The placement keys and the keys every object takes; false for any other key.
    bool ReadObjectKey(const std::string& key, std::istringstream& words, GameObject& gameObject)
    {
        if (ReadPlacement(key, words, *gameObject.QueryTransform()))
            return true;
        std::string value;
        if (key == "inactive")
        {
            m_Inactive.push_back(&gameObject);
            return true;
        }
        if (key == "layer")
        {
            int32_t layer = -1;
            if (!(words >> layer) || layer < 0 || layer > 31)
                return Fail("a layer is 0 to 31");
            gameObject.SetLayer(uint32_t(layer));
            return true;
        }
        if (key == "tag" && (words >> std::quoted(value)))
        {
            const auto tag = m_References.tags.find(value);
            if (tag == m_References.tags.end())
                return Fail("unknown tag " + value);
            gameObject.SetTag(uint16_t(tag->second));
            return true;
        }
        if (key == "parent" && (words >> std::quoted(value)))
        {
            std::string cause;
            GameObject* parent = FindOnly(value, cause);
            if (parent == nullptr || parent == &gameObject)
                return Fail(cause.empty() ? "an object is not its own parent" : cause);
            Transform* child = gameObject.QueryTransform();
            Transform* father = parent->QueryTransform();
            father->m_Children.push_back(child);
            child->m_Father = father;
            return true;
        }
        return false;
    }

    // A line that adds to the object of the line before.
    bool ReadAddition(const std::string& kind, std::istringstream& words)
    {
        if (m_Current == nullptr)
            return Fail(kind + " before any object");
        if (kind == "component")
            return ReadComponent(*m_Current, words);
        DescriptionWords rest = ReadWords(words);
        if (kind == "listener")
            return ReadListener(rest);
        if (kind == "box")
            return ReadBox(*m_Current, rest);
        if (kind == "sphere")
            return ReadSphere(*m_Current, rest);
        if (kind == "rigidbody")
            return ReadRigidbody(*m_Current, rest);
        if (kind == "agent")
            return ReadAgent(*m_Current, rest);
        if (kind == "canvas")
            return ReadCanvas(*m_Current, rest);
        if (kind == "canvasgroup")
            return ReadCanvasGroup(*m_Current, rest);
        if (kind == "animator")
            return ReadAnimator(*m_Current, rest);
        return ReadAudioSource(*m_Current, rest);
    }

    // "skybox MATERIAL": the level's render settings draw the material as the sky of every camera
    // that clears with the skybox (the cameras' default).
    bool ReadSkybox(const std::string& materialName, std::istringstream& words)
    {
        const auto material = m_Materials.find(materialName);
        if (material == m_Materials.end() || !AtLineEnd(words))
            return Fail("a skybox line names a material described before it");
        if (m_RenderSettings != nullptr)
            return Fail("a scene has one skybox");
        m_RenderSettings = m_Level.Produce<RenderSettings>();
        if (m_RenderSettings == nullptr)
            return Fail("cannot make the render settings");
        m_RenderSettings->m_SkyboxMaterial = PPtr<Material>(material->second->GetInstanceID());
        // No ambient light is baked from the sky: objects keep the flat ambient colour.
        m_RenderSettings->m_AmbientMode = kAmbientFlat;
        return true;
    }

    // "ambient R G B", after any skybox line: the level's flat ambient colour.
    bool ReadAmbient(const std::string& red, std::istringstream& words)
    {
        float rest[2];
        std::istringstream first(red);
        float value = 0.0f;
        if (!(first >> value) || !ReadFloats(words, rest, 2) || !AtLineEnd(words))
            return Fail("an ambient line gives a red, green and blue value");
        if (m_RenderSettings == nullptr)
            m_RenderSettings = m_Level.Produce<RenderSettings>();
        if (m_RenderSettings == nullptr)
            return Fail("cannot make the render settings");
        m_RenderSettings->m_AmbientMode = kAmbientFlat;
        m_RenderSettings->m_AmbientSkyColor = ColorRGBAf(value, rest[0], rest[1], 1.0f);
        return true;
    }

    // The name the actor controller is kept under for later scenes; no description line can
    // name an asset so.
    static constexpr const char* kActorControllerName = " actor controller";

    // "animator" alone, for story code's parameters only, or "animator actor" playing the figures'
    // shared controller, which the first such line of the build writes with its clips among the
    // assets.
    bool ReadAnimator(GameObject& gameObject, DescriptionWords& rest)
    {
        std::string word;
        const bool actor = rest.Read(word);
        if ((actor && word != "actor") || !rest.AtEnd())
            return Fail("an animator line takes nothing or actor");
        Animator* animator = AddComponent<Animator>(gameObject);
        if (animator == nullptr)
            return Fail("cannot make the animator");
        if (actor && m_ActorController == 0)
        {
            // One controller for the whole game: the first scene that uses it keeps it in its
            // shared assets, and the later ones refer to that.
            std::string cause;
            if (Object* earlier = FindEarlierAsset(kActorControllerName, cause))
                m_ActorController = earlier->GetInstanceID();
        }
        if (actor && m_ActorController == 0)
        {
            std::string error;
            ActorControllerObjects controller = CreateActorController([this]() {
                int64_t localID = 0;
                const InstanceID id = m_Assets.NextBinding(localID);
                m_ActorLocalIDs.push_back(localID);
                return id;
            }, error);
            if (controller.controller == nullptr)
                return Fail("cannot make the actor controller: " + error);
            std::vector<Object*> made(controller.clips.begin(), controller.clips.end());
            made.push_back(controller.controller);
            for (size_t i = 0; i < made.size(); ++i)
            {
                m_Assets.Keep(made[i]);
                m_Assets.List(m_ActorLocalIDs[i], made[i]);
            }
            m_ActorController = controller.controller->GetInstanceID();
            m_SharedByName.emplace_back(kActorControllerName, controller.controller);
        }
        if (actor)
            animator->m_Controller = m_ActorController;
        return true;
    }

    // "rig NAME", its part lines and its end: the skin of skinned figures, kept in the level.
    bool ReadRigLine(const std::string& kind, std::istringstream& words)
    {
        if (m_Block != nullptr)
            return Fail("a rig block is not inside a prefab block");
        std::string cause;
        if (!m_Rigs.ReadLine(kind, words, m_LineNumber, [this]() { return m_Level.Produce<Mesh>(); }, cause))
            return Fail(cause);
        return true;
    }

    // "character NAME RIG MATERIAL..." with one material a slot of the rig: NAME, with the figures'
    // skeleton below it, draws the rig's skin on those bones.
    bool ReadCharacter(const std::string& name, std::istringstream& words)
    {
        CharacterRigText::Look look;
        std::string cause;
        const auto findMaterial = [this](const std::string& material) {
            const auto found = m_Materials.find(material);
            return found != m_Materials.end() ? found->second->GetInstanceID() : InstanceID(0);
        };
        if (!m_Rigs.ReadLook(words, findMaterial, look, cause))
            return Fail(cause);
        GameObject* body = MakeGameObject(name);
        SkinnedMeshRenderer* renderer = AddComponent<SkinnedMeshRenderer>(*body);
        if (renderer == nullptr || !ReadPlacementsAndActivate(*body, words))
            return false;
        const auto makeBone = [this](const char* bone) { return MakeGameObject(bone)->QueryTransform(); };
        const auto activate = [this](Transform& bone) { return Activate(bone.GetGameObject()); };
        if (!AddCharacterSkeleton(*body->QueryTransform(), *renderer, look, makeBone, activate))
            return Fail("cannot make the skeleton of " + name);
        m_Current = body;
        return true;
    }

    // The walkable surface of the level: square tiles of one-unit quads over the top faces of the
    // box colliders of the objects of the name. Each tile a top face overlaps lies at the highest
    // top face over it, so grounds at several heights (a pit, a plateau) are floors of their own;
    // tiles no face overlaps are left out. The level's navigation settings refer to it.
    bool ReadNavMesh(const std::string& groundName, std::istringstream& words)
    {
        std::string rest;
        if (words >> rest)
            return Fail("a navmesh line names the ground objects only");
        struct TopFace
        {
            float minX, minZ, maxX, maxZ, top;
        };
        std::vector<TopFace> faces;
        float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
        const auto [first, last] = m_ByName.equal_range(groundName);
        for (auto entry = first; entry != last; ++entry)
        {
            const BoxCollider* box = static_cast<const BoxCollider*>(entry->second->QueryComponentByType(&BoxCollider::s_TypeRecord));
            const Transform* transform = entry->second->QueryTransform();
            if (box == nullptr)
                continue;
            const Vector3f scale = transform->m_LocalScale;
            const Vector3f center = transform->m_LocalPosition + Scale(box->GetCenter(), scale);
            const Vector3f half = Scale(box->GetSize(), scale) * 0.5f;
            faces.push_back({ center.x - half.x, center.z - half.z, center.x + half.x, center.z + half.z, center.y + half.y });
            minX = std::min(minX, center.x - half.x);
            maxX = std::max(maxX, center.x + half.x);
            minZ = std::min(minZ, center.z - half.z);
            maxZ = std::max(maxZ, center.z + half.z);
        }
        if (faces.empty())
            return Fail("no object named " + groundName + " has a box collider");
        const float side = float(kNavTileQuads);
        const double firstX = std::floor(minX / side), endX = std::ceil(maxX / side);
        const double firstZ = std::floor(minZ / side), endZ = std::ceil(maxZ / side);
        // Checked before any tile is made: a ground of any size or place, even one whose extent
        // is not a number, gets an error rather than the tiles' memory.
        if (!FitsInteger<int32_t>(firstX) || !FitsInteger<int32_t>(endX) || !FitsInteger<int32_t>(firstZ) || !FitsInteger<int32_t>(endZ))
            return Fail("the ground " + groundName + " lies beyond the navigation tiles' range");
        if ((endX - firstX) * (endZ - firstZ) > double(kMaxNavTiles))
            return Fail("the ground " + groundName + " spans more than " + std::to_string(kMaxNavTiles) + " navigation tiles of " +
                std::to_string(kNavTileQuads) + " by " + std::to_string(kNavTileQuads) + " units");
        NavMeshDataSource source;
        source.name = groundName;
        source.settings.agentRadius = 0.4f;
        source.settings.agentHeight = 1.8f;
        source.settings.tileSize = int32_t(kNavTileQuads * 6);
        for (int32_t y = int32_t(firstZ); y < int32_t(endZ); ++y)
        {
            for (int32_t x = int32_t(firstX); x < int32_t(endX); ++x)
            {
                float top = -INFINITY;
                for (const TopFace& face : faces)
                {
                    if (face.minX < (x + 1) * side && face.maxX > x * side && face.minZ < (y + 1) * side && face.maxZ > y * side)
                        top = std::max(top, face.top);
                }
                if (top > -INFINITY)
                    source.tiles.push_back(MakeQuadGridTile(x, y, kNavTileQuads, 1.0f, top));
            }
        }
        int64_t localID = 0;
        const InstanceID id = m_Level.NextBinding(localID);
        NavMeshData* data = CreateNavMeshData(source, id);
        NavMeshSettings* settings = m_Level.Produce<NavMeshSettings>();
        if (data == nullptr || settings == nullptr)
            return Fail("cannot make the navigation mesh");
        m_Level.Keep(data);
        m_Level.List(localID, data);
        settings->m_NavMeshData = PPtr<NavMeshData>(id);
        return true;
    }

    static Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }

    // A game object whose transform is a rect transform, with its keys and the object keys.
    // The placement is applied last, through the rect transform: its first rect setter made it a
    // live transform, whose pose the stored fields are written from, and a position puts the
    // pivot there, so the anchored position it is laid out from keeps it.
    bool ReadUIElement(const std::string& name, std::istringstream& words)
    {
        GameObject* gameObject = MakeGameObject(name, true);
        UI::RectTransform* rect = static_cast<UI::RectTransform*>(gameObject->QueryTransform());
        Placement placement;
        bool placed = false;
        std::string key;
        while (words >> key)
        {
            float values[4];
            const bool placing = ReadPlacement(key, words, placement);
            placed = placed || (placing && key == "position");
            bool read = placing || ReadObjectKey(key, words, *gameObject);
            if (key == "anchors" && (read = ReadFloats(words, values, 4)))
            {
                rect->SetAnchorMin(Vector2f(values[0], values[1]));
                rect->SetAnchorMax(Vector2f(values[2], values[3]));
            }
            else if (key == "pivot" && (read = ReadFloats(words, values, 2)))
                rect->SetPivot(Vector2f(values[0], values[1]));
            else if (key == "size" && (read = ReadFloats(words, values, 2)))
                rect->SetSizeDelta(Vector2f(values[0], values[1]));
            else if (key == "at" && (read = ReadFloats(words, values, 2)))
                rect->SetAnchoredPositionNoUpdate(Vector2f(values[0], values[1]));
            if (!read)
                return false;
        }
        rect->SetLocalRotation(placement.rotation);
        rect->SetLocalScale(placement.scale);
        if (placed)
        {
            rect->SetLocalPosition(placement.position);
            rect->SyncAnchoredPositionFromLocalPosition(false);
        }
        return Activate(*gameObject);
    }

    bool ReadCanvas(GameObject& gameObject, DescriptionWords& words)
    {
        UI::Canvas* canvas = AddComponent<UI::Canvas>(gameObject);
        std::string key;
        float order = 0.0f;
        while (canvas != nullptr && words.Read(key))
        {
            if (key == "overlay" || key == "world")
                canvas->SetRenderMode(key == "overlay" ? UI::kRenderModeScreenSpaceOverlay : UI::kRenderModeWorldSpace);
            else if (key == "order" && ReadKeyFloats(words, &order, 1) && FitsInteger<int16_t>(order))
                canvas->SetSortingOrder(int32_t(order));
            else
                return Fail("a canvas takes overlay or world and order N, N from -32768 to 32767");
        }
        return canvas != nullptr;
    }

    bool ReadCanvasGroup(GameObject& gameObject, DescriptionWords& words)
    {
        UI::CanvasGroup* group = AddComponent<UI::CanvasGroup>(gameObject);
        std::string key;
        float alpha = 1.0f;
        while (group != nullptr && words.Read(key))
        {
            if (key == "alpha" && ReadKeyFloats(words, &alpha, 1))
                group->SetAlpha(alpha);
            else
                return Fail("a canvas group takes alpha A");
        }
        return group != nullptr;
    }

    // "@font" is the built-in font of the default resources; a stand-in at its id lets references
    // to it be stored before the default resources are made.
    // "@NAME" is a material, clip, mixer, mixer group, snapshot or prefab described in the scene,
    // or else one that a single earlier scene keeps in its shared assets; null with cause set when
    // several do. Inside a prefab block it is what the shared assets can refer to.
    Object* FindAsset(const std::string& name, std::string& cause)
    {
        if (m_Block != nullptr)
            return FindSharedAsset(name, cause);
        const auto material = m_Materials.find(name.substr(1));
        if (material != m_Materials.end())
            return material->second;
        return FindSharedAsset(name, cause);
    }

    // What the shared assets may refer to: their own objects, the default resources and the
    // earlier scenes' shared assets, but not the level.
    Object* FindSharedAsset(const std::string& name, std::string& cause)
    {
        const auto material = m_Materials.find(name.substr(1));
        if (material != m_Materials.end() && m_SharedMaterials.count(material->second) != 0)
            return material->second;
        if (material != m_Materials.end())
        {
            cause = "material " + name.substr(1) + " is the level's: a prefab refers to materials described in prefab blocks";
            return nullptr;
        }
        const auto asset = m_AssetsByName.find(name.substr(1));
        if (asset != m_AssetsByName.end())
            return asset->second;
        if (name != "@font")
            return FindEarlierAsset(name.substr(1), cause);
        const InstanceID id = DefaultResourceID(BuiltinFontLocalID());
        if (Object* live = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad))
            return live;
        Object* font = Object::Produce(&TextRendering::Font::s_TypeRecord, &TextRendering::Font::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault);
        if (font != nullptr)
        {
            font->Reset();
            m_Level.Keep(font);
        }
        return font;
    }

    Object* FindEarlierAsset(const std::string& name, std::string& cause) const
    {
        if (m_Earlier == nullptr)
            return nullptr;
        const auto [first, last] = m_Earlier->byName.equal_range(name);
        if (first == last)
            return nullptr;
        if (std::next(first) == last)
            return first->second.object;
        cause = "@" + name + " is in several earlier scenes' shared assets:";
        for (auto entry = first; entry != last; ++entry)
            cause += " " + entry->second.file;
        return nullptr;
    }

    // A title menu needs every object it refers to; an exit's code needs a destination.
    static std::string CheckComponent(MonoBehaviour& component)
    {
        const std::string className = component.GetScriptClassName().c_str();
        std::string empty;
        if (className == "TitleMenu")
        {
            ScriptComponentWriter::ForEachEmptyReference(component, [&empty](const char* field) {
                if (empty.empty())
                    empty = field;
            });
            return empty.empty() ? std::string() : "TitleMenu." + empty + " is empty";
        }
        if (className != "SceneExitTrigger")
            return std::string();
        ScriptingObjectPtr instance = component.GetInstance();
        ScriptingClassPtr klass = GetScriptingObjectClass(instance);
        ScriptingFieldPtr field = FindScriptingField(klass, "exitCode");
        int32_t code = 0;
        if (field != nullptr)
            std::memcpy(&code, reinterpret_cast<uint8_t*>(instance) + GetScriptingFieldOffset(field), sizeof(code));
        ScriptingInvocation hasExit(klass, "HasExit");
        hasExit.arguments.AddInt(code);
        return hasExit.InvokeReturningBool() ? std::string() : "exit code " + std::to_string(code) + " leads to no scene";
    }

    std::string TagName(uint32_t tag) const
    {
        for (const auto& [name, id] : m_References.tags)
        {
            if (uint32_t(id) == tag)
                return name;
        }
        return std::to_string(tag);
    }

    bool ReadComponent(GameObject& gameObject, std::istringstream& words)
    {
        std::string className;
        if (!(words >> className))
            return Fail("a component line names its class");
        DescriptionWords rest = ReadWords(words);
        MonoBehaviour* component = Scripts().AddComponent(gameObject, className, m_Error);
        if (component == nullptr)
            return false;
        m_Components.emplace_back(component, m_LineNumber);
        SceneTextRecord::ComponentLine& record = m_Record.components.emplace_back();
        record = { className, gameObject.GetName(), m_LineNumber, {} };
        std::string field;
        while (rest.Read(field))
        {
            // The behaviour's own flag, not a managed field: the component is stored switched off
            // for story code to enable later.
            if (field == "disabled" || field == "enabled")
            {
                if (!ReadEnabled(field, rest, *component))
                    return false;
                continue;
            }
            const size_t first = rest.next;
            if (!Scripts().SetField(*component, field, rest, m_LineNumber, m_Error))
                return false;
            record.fields[field] = JoinWords(rest.words, first, rest.next);
        }
        return true;
    }

    // "disabled" alone, or "enabled 0|1".
    bool ReadEnabled(const std::string& key, DescriptionWords& rest, MonoBehaviour& component)
    {
        bool enabled = false;
        if (key == "enabled")
        {
            std::string value;
            if (!rest.Read(value) || (value != "0" && value != "1"))
                return Fail("a component's enabled takes 0 or 1");
            enabled = value == "1";
        }
        component.SetEnabled(enabled);
        return true;
    }

    // "listener FIELD OBJECT CLASS.METHOD": a persistent listener on the event of the last
    // component line's field.
    bool ReadListener(DescriptionWords& words)
    {
        std::string field, receiver, call;
        const size_t dot = words.words.size() == 3 ? words.words[2].find('.') : std::string::npos;
        if (!words.Read(field) || !words.Read(receiver) || !words.Read(call) || dot == std::string::npos)
            return Fail("a listener line takes FIELD OBJECT CLASS.METHOD");
        if (m_Components.empty() || m_Components.back().first->GetGameObjectPtr() != m_Current)
            return Fail("a listener line follows a component line of its object");
        return Scripts().AddListener(*m_Components.back().first, field, receiver, call.substr(0, dot), call.substr(dot + 1), m_LineNumber, m_Error);
    }

    // Reads count floats after the key; false when fewer follow.
    static bool ReadKeyFloats(DescriptionWords& words, float* values, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::string word;
            char* end = nullptr;
            if (!words.Read(word))
                return false;
            values[i] = std::strtof(word.c_str(), &end);
            if (*end != '\0' || word.empty())
                return false;
        }
        return true;
    }

    bool ReadBox(GameObject& gameObject, DescriptionWords& words)
    {
        BoxCollider* box = AddComponent<BoxCollider>(gameObject);
        std::string key;
        float values[3];
        while (box != nullptr && words.Read(key))
        {
            if (key == "trigger")
                box->SetIsTrigger(true);
            else if (key == "center" && ReadKeyFloats(words, values, 3))
                box->SetCenter(Vector3f(values[0], values[1], values[2]));
            else if (key == "size" && ReadKeyFloats(words, values, 3))
                box->SetSize(Vector3f(values[0], values[1], values[2]));
            else
                return Fail("a box takes center X Y Z, size X Y Z and trigger");
        }
        return box != nullptr;
    }

    bool ReadSphere(GameObject& gameObject, DescriptionWords& words)
    {
        SphereCollider* sphere = AddComponent<SphereCollider>(gameObject);
        std::string key;
        float values[3];
        while (sphere != nullptr && words.Read(key))
        {
            if (key == "trigger")
                sphere->SetIsTrigger(true);
            else if (key == "center" && ReadKeyFloats(words, values, 3))
                sphere->SetCenter(Vector3f(values[0], values[1], values[2]));
            else if (key == "radius" && ReadKeyFloats(words, values, 1))
                sphere->SetRadius(values[0]);
            else
                return Fail("a sphere takes center X Y Z, radius R and trigger");
        }
        return sphere != nullptr;
    }

    bool ReadRigidbody(GameObject& gameObject, DescriptionWords& words)
    {
        Rigidbody* body = AddComponent<Rigidbody>(gameObject);
        std::string key;
        float mass = 0.0f;
        while (body != nullptr && words.Read(key))
        {
            if (key == "kinematic")
                body->SetIsKinematic(true);
            else if (key == "nogravity")
                body->SetUseGravity(false);
            else if (key == "mass" && ReadKeyFloats(words, &mass, 1))
                body->SetMass(mass);
            else
                return Fail("a rigid body takes mass M, kinematic and nogravity");
        }
        return body != nullptr;
    }

    bool ReadAgent(GameObject& gameObject, DescriptionWords& words)
    {
        NavMeshAgent* agent = AddComponent<NavMeshAgent>(gameObject);
        if (agent == nullptr)
            return false;
        agent->m_Radius = 0.4f;
        agent->m_Height = 1.8f;
        std::string key;
        while (words.Read(key))
        {
            float* value = key == "radius" ? &agent->m_Radius : key == "height" ? &agent->m_Height : key == "speed" ? &agent->m_Speed : nullptr;
            if (value == nullptr || !ReadKeyFloats(words, value, 1))
                return Fail("an agent takes radius R, height H and speed S");
        }
        return true;
    }

    bool ReadAudioSource(GameObject& gameObject, DescriptionWords& words)
    {
        AudioSource* source = AddComponent<AudioSource>(gameObject);
        if (source != nullptr)
            source->SetPlayOnAwake(false);
        std::string key, cause;
        float volume = 1.0f;
        Object* asset = nullptr;
        while (source != nullptr && words.Read(key))
        {
            if (key == "loop")
                source->SetLoop(true);
            else if (key == "awake")
                source->SetPlayOnAwake(true);
            else if (key == "volume" && ReadKeyFloats(words, &volume, 1))
                source->SetVolume(volume);
            else if (key == "clip" && words.Read(key) && (asset = FindAsset(key, cause)) != nullptr && dynamic_cast<AudioClip*>(asset) != nullptr)
                source->SetClip(static_cast<AudioClip*>(asset));
            else if (key == "group" && words.Read(key) && (asset = FindAsset(key, cause)) != nullptr && dynamic_cast<AudioMixerGroup*>(asset) != nullptr)
                source->SetOutputAudioMixerGroup(static_cast<AudioMixerGroup*>(asset));
            else
                return Fail(!cause.empty() ? cause
                                           : "an audio source takes loop, awake, volume V, clip @CLIP and group @GROUP of clips and groups described before it");
        }
        return source != nullptr;
    }

    // The one object of the name read so far among the level's objects, or the prefab's inside a
    // block; null with cause set when there is none or several.
    GameObject* FindOnly(const std::string& name, std::string& cause) { return FindOnly(Names(), name, cause); }

    static GameObject* FindOnly(const std::multimap<std::string, GameObject*>& names, const std::string& name, std::string& cause)
    {
        const auto [first, last] = names.equal_range(name);
        if (first == last)
            cause = "no object is named " + name;
        else if (std::next(first) != last)
            cause = "several objects are named " + name;
        return first != last && std::next(first) == last ? first->second : nullptr;
    }

    bool Fail(const std::string& cause)
    {
        m_Error = cause;
        return false;
    }

    // Fails with an error of another line, given as "line: cause".
    bool FailAt(const std::string& error)
    {
        const size_t colon = error.find(": ");
        m_ErrorLine = colon != std::string::npos ? std::atoi(error.c_str()) : 0;
        return Fail(colon != std::string::npos ? error.substr(colon + 2) : error);
    }

public:
    int32_t m_LineNumber = 0;

private:

    // "clip NAME SECONDS HZ": a generated tone, 16-bit mono at 22,050 Hz, faded in and out so
    // that it does not click; its samples go to the level's resource file.
    bool ReadClip(const std::string& name, std::istringstream& words)
    {
        float values[2];
        if (!ReadFloats(words, values, 2) || values[0] <= 0.0f || values[0] > 60.0f || values[1] < 0.0f || !AtLineEnd(words))
            return Fail("a clip line takes NAME SECONDS HZ (at most 60 s)");
        AudioClipDescription description;
        description.name = name;
        const size_t count = size_t(values[0] * float(description.frequency));
        const float fade = 0.01f * float(description.frequency);
        description.pcm16.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const float envelope = std::min({ 1.0f, float(i) / fade, float(count - i) / fade });
            const float phase = 2.0f * kPi * values[1] * float(i) / float(description.frequency);
            description.pcm16[i] = int16_t(8000.0f * envelope * std::sin(phase));
        }
        AudioClip* clip = m_Assets.Produce<AudioClip>();
        if (clip == nullptr || !DescribeAudioClip(*clip, description, m_ResourceName, m_Resource))
            return Fail("cannot store the clip " + name);
        return AddSharedAsset(name, clip);
    }

    // "mixer NAME MASTER [GROUP]... [exposed PARAMETER GROUP]... [snapshot NAME]...": a mixer whose
    // groups all feed the master; an exposed parameter is its group's volume in decibels.
    bool ReadMixer(const std::string& name, std::istringstream& words)
    {
        DescriptionWords rest = ReadWords(words);
        AudioMixerDescription description;
        description.name = name;
        std::string word, parameter, group;
        while (rest.Read(word))
        {
            if (word == "exposed")
            {
                if (!rest.Read(parameter) || !rest.Read(group))
                    return Fail("exposed takes PARAMETER GROUP");
                description.exposed.push_back({ parameter, group + ".volume" });
            }
            else if (word == "snapshot")
            {
                if (!rest.Read(word))
                    return Fail("snapshot takes NAME");
                description.snapshots.push_back({ word, {}, {} });
            }
            else
                description.groups.push_back({ word, description.groups.empty() ? -1 : 0 });
        }
        if (description.groups.empty() || description.snapshots.empty())
            return Fail("a mixer takes its master group, its other groups and at least one snapshot");
        for (const auto& [exposed, slot] : description.exposed)
        {
            if (FindMixerSlot(description, slot) < 0)
                return Fail("no group " + slot.substr(0, slot.size() - 7) + " for " + exposed);
        }
        std::vector<int64_t> localIDs;
        AudioMixerObjects mixer = CreateAudioMixerObjects(description, [this, &localIDs]() {
            localIDs.emplace_back();
            return m_Assets.NextBinding(localIDs.back());
        });
        std::vector<Object*> made { mixer.mixer };
        made.insert(made.end(), mixer.groups.begin(), mixer.groups.end());
        made.insert(made.end(), mixer.snapshots.begin(), mixer.snapshots.end());
        for (size_t i = 0; i < made.size() && i < localIDs.size(); ++i)
        {
            m_Assets.Keep(made[i]);
            m_Assets.List(localIDs[i], made[i]);
            if (!AddSharedAsset(made[i]->GetName(), made[i]))
                return false;
        }
        return true;
    }

    bool AddAsset(const std::string& name, Object* asset)
    {
        if (m_Materials.count(name) != 0 || !m_AssetsByName.emplace(name, asset).second)
            return Fail("several assets are named " + name);
        return true;
    }

    // An asset that later scenes may refer to when it is kept in the shared assets.
    bool AddSharedAsset(const std::string& name, Object* asset)
    {
        if (!AddAsset(name, asset))
            return false;
        if (m_HasSharedFile)
            m_SharedByName.emplace_back(name, asset);
        return true;
    }

    static bool AtLineEnd(std::istringstream& words)
    {
        std::string word;
        return !(words >> word);
    }

    bool ReadSprite(const std::string& name, std::istringstream& words)
    {
        static const char* const kDrawModes[] = { "simple", "sliced", "tiled" };
        std::string materialName;
        if (!(words >> std::quoted(materialName)))
            return false;
        const auto material = m_Materials.find(materialName);
        Sprite* sprite = WhiteSprite();
        if (material == m_Materials.end() || sprite == nullptr)
            return false;
        GameObject* gameObject = MakeGameObject(name);
        SpriteRenderer* renderer = AddComponent<SpriteRenderer>(*gameObject);
        if (renderer == nullptr)
            return false;
        renderer->SetMaterialCount(1);
        renderer->SetMaterialIDRaw(material->second->GetInstanceID(), 0);
        renderer->m_Sprite = sprite;
        renderer->m_Size = Vector2f(sprite->m_Rect.width / sprite->m_PixelsToUnits, sprite->m_Rect.height / sprite->m_PixelsToUnits);
        renderer->m_WasSpriteAssigned = true;
        std::string key;
        while (words >> key)
        {
            float values[4];
            std::string mode;
            bool read = ReadObjectKey(key, words, *gameObject);
            if (key == "color" && (read = ReadFloats(words, values, 4)))
                renderer->m_Color = ColorRGBAf(values[0], values[1], values[2], values[3]);
            else if (key == "size" && (read = ReadFloats(words, values, 2)))
                renderer->m_Size = Vector2f(values[0], values[1]);
            else if (key == "mode" && (words >> mode))
            {
                for (int32_t drawMode = 0; drawMode < 3; ++drawMode)
                {
                    if (mode == kDrawModes[drawMode])
                    {
                        renderer->m_DrawMode = drawMode;
                        read = true;
                    }
                }
            }
            if (!read)
                return false;
        }
        return Activate(*gameObject);
    }

    // The sprite every sprite line draws, made with the first: a white 32 x 32 texture at 32
    // pixels per unit with an 8-pixel border, stored in the level.
    Sprite* WhiteSprite()
    {
        if (m_WhiteSprite != nullptr)
            return m_WhiteSprite;
        Texture2D* texture = m_Level.Produce<Texture2D>();
        Sprite* sprite = m_Level.Produce<Sprite>();
        if (texture == nullptr || sprite == nullptr || !FillSolidTexture(*texture, 32, 32, 255, 255, 255, 255))
            return nullptr;
        texture->SetName("White Sprite");
        sprite->SetName("White Sprite");
        FillWholeTextureSprite(*sprite, *texture, 32.0f, 8.0f);
        m_WhiteSprite = sprite;
        return sprite;
    }

    InstanceID DefaultResourceID(int64_t localID) const
    {
        return GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_References.defaultResourcesPath, localID);
    }

    // A root game object with its transform, or rect transform, at the origin.
    GameObject* MakeGameObject(const std::string& name, bool rect = false)
    {
        GameObject* gameObject = Objects().Produce<GameObject>();
        Transform* transform = rect ? Objects().Produce<UI::RectTransform>() : Objects().Produce<Transform>();
        gameObject->SetName(name.c_str());
        gameObject->AddComponentPairNoAwake(transform);
        Names().emplace(name, gameObject);
        if (m_Block != nullptr)
            m_Block->objects.push_back(gameObject);
        m_ObjectLines.emplace_back(gameObject, m_LineNumber);
        m_Current = gameObject;
        transform->m_LocalPosition = Vector3f(0, 0, 0);
        transform->m_LocalRotation = Quaternionf(0, 0, 0, 1);
        transform->m_LocalScale = Vector3f(1, 1, 1);
        return gameObject;
    }

    template<class T>
    T* AddComponent(GameObject& gameObject)
    {
        T* component = Objects().Produce<T>();
        if (component != nullptr)
            gameObject.AddComponentPairNoAwake(component);
        return component;
    }

    // Stored objects are never active in the builder; this sets the flag they are stored with,
    // unless the line said inactive.
    bool Activate(GameObject& gameObject)
    {
        if (std::find(m_Inactive.begin(), m_Inactive.end(), &gameObject) != m_Inactive.end())
            return true;
        gameObject.Activate();
        return gameObject.IsSelfActive();
    }

    // What a particles block makes its object with, as the object lines make theirs.
    ParticleSystemTextScene ParticleScene()
    {
        ParticleSystemTextScene scene;
        scene.makeObject = [this](const std::string& name) { return MakeGameObject(name); };
        scene.placeAndActivate = [this](GameObject& gameObject, std::istringstream& keys) { return ReadPlacementsAndActivate(gameObject, keys); };
        scene.addSystem = [this](GameObject& gameObject) { return AddComponent<ParticleSystem>(gameObject); };
        scene.addRenderer = [this](GameObject& gameObject) { return AddComponent<ParticleSystemRenderer>(gameObject); };
        scene.findMaterial = [this](const std::string& name) {
            const auto material = m_Materials.find(name);
            return material != m_Materials.end() ? material->second : nullptr;
        };
        scene.findMesh = [this](const std::string& meshName) {
            const int64_t meshID = FindPrimitiveMeshID(meshName);
            return meshID != 0 ? DefaultResourceID(meshID) : 0;
        };
        return scene;
    }

    const SceneTextReferences& m_References;
    StoredFile m_Level;
    ScriptComponentWriter m_Scripts;
    StoredFile m_Shared;
    StoredFile& m_Assets;   // where clips and mixers are kept: outlive the scene in the shared assets
    StoredFile m_Prefabs;   // the shared assets' ids of the prefabs' objects
    ScriptComponentWriter m_SharedScripts;  // the prefabs' script components and their scripts
    bool m_HasSharedFile;
    const SceneTextSharedAssets* m_Earlier;  // may be null
    std::vector<std::pair<std::string, Object*>>& m_SharedByName;
    std::unique_ptr<PrefabBlock> m_Block;    // the prefab block being read; null outside one
    std::set<Material*> m_SharedMaterials;   // materials of prefab blocks, kept in the shared assets
    std::string m_Error;
    int32_t m_ErrorLine = 0;
    std::multimap<std::string, GameObject*> m_ByName;
    GameObject* m_Current = nullptr;  // the object the lines that add components add to
    std::vector<GameObject*> m_Inactive;
    std::vector<std::pair<GameObject*, int32_t>> m_ObjectLines;     // each object and the line that made it
    std::vector<std::pair<MonoBehaviour*, int32_t>> m_Components;   // each script component and its line
    std::map<std::string, Material*> m_Materials;
    std::map<std::string, Object*> m_AssetsByName;   // clips, mixer objects and prefab roots (null while the block is read)
    std::string m_ResourceName;                 // where the level's clips find their samples
    std::vector<uint8_t>& m_Resource;
    std::string m_StreamedName;                 // where the level's textures stream their mips from
    std::vector<uint8_t>& m_Streamed;
    std::map<std::string, Texture2D*> m_Textures;
    SceneTextRecord& m_Record;
    Sprite* m_WhiteSprite = nullptr;
    RenderSettings* m_RenderSettings = nullptr;  // made by the skybox line
    InstanceID m_ActorController = 0;        // the actor controller among the assets, once written
    std::vector<int64_t> m_ActorLocalIDs;    // its clips' and its own local ids
    ParticleSystemText m_Particles;          // the particles block being read, if any
    CharacterRigText m_Rigs;                 // the skinned figures' rigs read so far
    SceneLightingText m_Lighting;            // the level's light probes, reflection probes and GI system
};
}

void SetStoredColor(Material& material, const char* name, const ColorRGBAf& value)
{
    FastPropertyName property;
    property.Init(name);
    material.GetSavedProperties().m_Colors[property.index] = value;
    material.SetColor(property.index, value);
}

bool ReadSceneText(const std::string& path, const SceneTextReferences& references, const SceneTextFile& sceneFile, SceneTextObjects& objects, std::string& error)
{
    std::ifstream file(path);
    if (!file)
    {
        error = "cannot read " + path;
        return false;
    }
    SceneTextReader reader(references, sceneFile, objects);
    SourceLineReader lines(file, SourceLineReader::kCommentAsFirstWord);
    std::string line;
    while (lines.Next(line))
    {
        const int lineNumber = lines.LineNumber();
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        reader.m_LineNumber = lineNumber;
        if (!reader.ReadLine(kind, words))
        {
            const std::string& cause = reader.GetError();
            const int32_t errorLine = reader.GetErrorLine() != 0 ? reader.GetErrorLine() : lineNumber;
            error = path + ":" + std::to_string(errorLine) + ": " + (cause.empty() ? "cannot read \"" + line + "\"" : cause);
            return false;
        }
    }
    std::string unresolved;
    if (!reader.Finish(unresolved))
    {
        error = path + ":" + unresolved;
        return false;
    }
    return true;
}

void AddSceneTextTags(const std::string& literalTablePath, SceneTextReferences& references, std::vector<std::string>& userTags)
{
    static const std::pair<const char*, int32_t> kBuiltinTags[] = { { "Untagged", 0 }, { "Respawn", 1 }, { "Finish", 2 }, { "EditorOnly", 3 },
        { "MainCamera", 5 }, { "Player", 6 }, { "GameController", 7 } };
    for (const auto& [name, id] : kBuiltinTags)
        references.tags[name] = id;
    std::vector<GameLiteralEntry> entries;
    if (!ReadGameLiteralTable(literalTablePath, entries))
        return;
    for (const GameLiteralEntry& entry : entries)
    {
        if (entry.name.rfind("Tag", 0) != 0)
            continue;
        references.tags[entry.name] = TagManager::kFirstUserTag + int32_t(userTags.size());
        userTags.push_back(entry.text);
    }
}

void DestroySceneTextObjects(std::vector<Object*>& made)
{
    // A root game object takes its children and every component on them with it.
    std::vector<GameObject*> roots;
    std::vector<Object*> rest;
    for (Object* object : made)
    {
        if (object->IsDerivedFrom(&GameObject::s_TypeRecord))
        {
            const Transform* transform = static_cast<GameObject*>(object)->QueryTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                roots.push_back(static_cast<GameObject*>(object));
        }
        else if (!object->IsDerivedFrom(&Component::s_TypeRecord) || static_cast<Component*>(object)->GetGameObjectPtr() == nullptr)
            rest.push_back(object);
    }
    made.clear();
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        DestroyObjectImmediate(*root);
    for (auto object = rest.rbegin(); object != rest.rend(); ++object)
        DestroyObjectImmediate(*object);
}
