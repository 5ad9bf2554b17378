/*
 * Builds engine objects from a line-based scene description. ReadSceneText splits the file into
 * lines and hands each to SceneTextReader, which picks a reader by the first word and makes the
 * objects through StoredFile, which numbers them and records them in the caller's lists. Materials
 * are remembered by name, so a material line must come before the object and sprite lines that use
 * it. The first line that cannot be read stops the run, and what was made before it stays in the
 * lists.
 */
#include "Tools/DataBuilder/SceneTextWriter.h"

#include <fstream>
#include <iomanip>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/SpriteWriter.h"

namespace
{
const float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Hands out local ids of one file and binds new objects to them.
class StoredFile
{
public:
    // The path is copied, but both lists are held by reference and must outlive this object.
    StoredFile(const std::string& path, int64_t firstID, std::vector<DataFolderObject>& objects, std::vector<Object*>& made)
        : m_Path(path), m_NextID(firstID), m_Objects(objects), m_Made(made) {}

    template<class T>
    T* Produce()
    {
        // Ids follow the order of the Produce calls, so reordering lines in the text or calls in a
        // reader renumbers the stored objects. With a first id of 1, a camera line takes 1 for the
        // game object, 2 for the transform and 3 for the camera.
        const int64_t localID = m_NextID++;
        const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_Path.c_str(), localID);
        T* object = static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
        if (object == nullptr)
            return nullptr;
        object->Reset();
        // Recorded as soon as it exists, so the caller can still reach the object when the rest of
        // its line fails.
        m_Objects.push_back({ localID, object });
        m_Made.push_back(object);
        return object;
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
    // On failure the values read so far stay in the array and the stream is left failed, so
    // callers drop the line.
    for (int i = 0; i < count; ++i)
    {
        if (!(words >> values[i]))
            return false;
    }
    return true;
}

// The placement keys every object takes; false for any other key.
bool ReadPlacement(const std::string& key, std::istringstream& words, Transform& transform)
{
    float values[3];
    // Tested before any number is read: a foreign key leaves the stream where it was, and the
    // caller can try its own keys on the same words.
    if (key != "position" && key != "rotation" && key != "scale")
        return false;
    if (!ReadFloats(words, values, 3))
        return false;
    // Angles are given in degrees and converted: 90 becomes about 1.5708. A key given twice keeps
    // its last value.
    if (key == "position")
        transform.m_LocalPosition = Vector3f(values[0], values[1], values[2]);
    else if (key == "scale")
        transform.m_LocalScale = Vector3f(values[0], values[1], values[2]);
    else
        transform.m_LocalRotation = EulerToQuaternion(Vector3f(values[0], values[1], values[2]) * kDegreesToRadians, kEulerOrderZXY);
    return true;
}

class SceneTextReader
{
public:
    // The references are held, not copied, and must outlive the reader; file is needed only during
    // construction.
    SceneTextReader(const SceneTextReferences& references, const SceneTextFile& file, SceneTextObjects& objects)
        : m_References(references)
        , m_Level(file.levelPath, file.firstID, objects.level, objects.made)
    {
    }

    bool ReadLine(const std::string& kind, std::istringstream& words)
    {
        std::string name;
        // A quoted name may contain spaces; without quotes it is a single word.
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
        if (kind == "empty")
            return ReadEmpty(name, words);
        return false;
    }

private:
    bool ReadMaterial(const std::string& name, std::istringstream& words)
    {
        std::string shaderName;
        float color[4];
        // All four colour numbers are required, alpha included.
        if (!(words >> std::quoted(shaderName)) || !ReadFloats(words, color, 4))
            return false;
        // The shader is looked up before the material is made, so an unknown name takes no local
        // id.
        const auto shader = m_References.shaders.find(shaderName);
        if (shader == m_References.shaders.end())
            return false;
        Material* material = m_Level.Produce<Material>();
        if (material == nullptr)
            return false;
        material->SetName(name.c_str());
        material->SetShader(PPtr<Shader>(DefaultResourceID(shader->second)));
        SetStoredColor(*material, "_Color", ColorRGBAf(color[0], color[1], color[2], color[3]));
        // A name used again replaces the earlier entry for the lines that follow; objects made
        // before keep the instance id they were given.
        m_Materials[name] = material;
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
            // True when a placement key was read, and no branch below then matches. For any other
            // key it is false until a branch reads its numbers, so an unknown key or a missing
            // number fails the line. "fov 60" starts false and turns true in the fov branch.
            bool read = ReadPlacement(key, words, *gameObject->QueryTransform());
            if (key == "background" && (read = ReadFloats(words, values, 4)))
                camera->SetBackgroundColor(ColorRGBAf(values[0], values[1], values[2], values[3]));
            else if (key == "fov" && (read = ReadFloats(words, values, 1)))
                camera->SetFov(values[0]);
            else if (key == "near" && (read = ReadFloats(words, values, 1)))
                camera->SetNear(values[0]);
            else if (key == "far" && (read = ReadFloats(words, values, 1)))
                camera->SetFar(values[0]);
            if (!read)
                return false;
        }
        return Activate(*gameObject);
    }

    bool ReadLight(const std::string& name, std::istringstream& words)
    {
        std::string type;
        // The type has no key and must come straight after the name; it is checked before anything
        // is made.
        if (!(words >> type) || (type != "directional" && type != "point"))
            return false;
        GameObject* gameObject = MakeGameObject(name);
        Light* light = AddComponent<Light>(*gameObject);
        if (light == nullptr)
            return false;
        light->SetType(type == "directional" ? kLightDirectional : kLightPoint);
        std::string key;
        while (words >> key)
        {
            float values[4];
            // Works as in ReadCamera: read stays false unless the placement or one branch took the
            // key with all its numbers.
            bool read = ReadPlacement(key, words, *gameObject->QueryTransform());
            if (key == "color" && (read = ReadFloats(words, values, 4)))
                light->SetColor(ColorRGBAf(values[0], values[1], values[2], values[3]));
            else if (key == "intensity" && (read = ReadFloats(words, values, 1)))
                light->SetIntensity(values[0]);
            else if (key == "range" && (read = ReadFloats(words, values, 1)))
                light->SetRange(values[0]);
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
        // FindPrimitiveMeshID's 0 is taken as an unknown mesh. Both names are settled before the
        // game object is made.
        if (meshID == 0 || material == m_Materials.end())
            return false;
        GameObject* gameObject = MakeGameObject(name);
        MeshFilter* filter = AddComponent<MeshFilter>(*gameObject);
        MeshRenderer* renderer = AddComponent<MeshRenderer>(*gameObject);
        if (filter == nullptr || renderer == nullptr)
            return false;
        // The mesh is referred to by its id in the default resources file, so nothing is made for
        // it in the level.
        filter->SetMeshID(DefaultResourceID(meshID));
        // The count is set first so that slot 0 exists when the material id is stored in it.
        renderer->SetMaterialCount(1);
        renderer->SetMaterialIDRaw(material->second->GetInstanceID(), 0);
        return ReadPlacementsAndActivate(*gameObject, words);
    }

    // A game object with its transform alone.
    bool ReadEmpty(const std::string& name, std::istringstream& words)
    {
        return ReadPlacementsAndActivate(*MakeGameObject(name), words);
    }

    // The rest of the line holds placement keys only.
    static bool ReadPlacementsAndActivate(GameObject& gameObject, std::istringstream& words)
    {
        std::string key;
        while (words >> key)
        {
            // Unlike in the camera, light and sprite lines, no other key may follow, so false ends
            // the line at once.
            if (!ReadPlacement(key, words, *gameObject.QueryTransform()))
                return false;
        }
        return Activate(gameObject);
    }

    bool ReadSprite(const std::string& name, std::istringstream& words)
    {
        // The position in this list is the value stored as m_DrawMode: simple 0, sliced 1, tiled
        // 2.
        static const char* const kDrawModes[] = { "simple", "sliced", "tiled" };
        std::string materialName;
        if (!(words >> std::quoted(materialName)))
            return false;
        const auto material = m_Materials.find(materialName);
        // Called before the game object is made, so on the first sprite line the texture and the
        // sprite take their local ids ahead of it.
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
        // The default size is the sprite's own in units, 32 / 32 = 1 each way when its rect covers
        // the whole texture; a size key replaces it.
        renderer->m_Size = Vector2f(sprite->m_Rect.width / sprite->m_PixelsToUnits, sprite->m_Rect.height / sprite->m_PixelsToUnits);
        renderer->m_WasSpriteAssigned = true;
        std::string key;
        while (words >> key)
        {
            float values[4];
            std::string mode;
            bool read = ReadPlacement(key, words, *gameObject->QueryTransform());
            if (key == "color" && (read = ReadFloats(words, values, 4)))
                renderer->m_Color = ColorRGBAf(values[0], values[1], values[2], values[3]);
            else if (key == "size" && (read = ReadFloats(words, values, 2)))
                renderer->m_Size = Vector2f(values[0], values[1]);
            else if (key == "mode" && (words >> mode))
            {
                // A mode outside the list leaves read false and so fails the line.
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
        // Later sprite lines share the first one's sprite, so texture and sprite are stored once
        // per reader.
        if (m_WhiteSprite != nullptr)
            return m_WhiteSprite;
        Texture2D* texture = m_Level.Produce<Texture2D>();
        Sprite* sprite = m_Level.Produce<Sprite>();
        if (texture == nullptr || sprite == nullptr || !FillSolidTexture(*texture, 32, 32, 255, 255, 255, 255))
            return nullptr;
        texture->SetName("White Sprite");
        sprite->SetName("White Sprite");
        FillWholeTextureSprite(*sprite, *texture, 32.0f, 8.0f);
        // Remembered only once texture and sprite are both filled, so a failed attempt is never
        // handed out later.
        m_WhiteSprite = sprite;
        return sprite;
    }

    InstanceID DefaultResourceID(int64_t localID) const
    {
        // The same path and local id name the same object, so the level can point into the default
        // resources by id alone.
        return GetPersistentManager().GetInstanceIDFromPathAndLocalID(m_References.defaultResourcesPath, localID);
    }

    // A root game object with its transform at the origin.
    GameObject* MakeGameObject(const std::string& name)
    {
        GameObject* gameObject = m_Level.Produce<GameObject>();
        // The transform is attached here, ahead of other components, because the placement keys
        // are written straight into it.
        Transform* transform = m_Level.Produce<Transform>();
        gameObject->SetName(name.c_str());
        gameObject->AddComponentPairNoAwake(transform);
        // Every field is set explicitly, so a line without placement keys still stores a full
        // identity placement.
        transform->m_LocalPosition = Vector3f(0, 0, 0);
        transform->m_LocalRotation = Quaternionf(0, 0, 0, 1);
        transform->m_LocalScale = Vector3f(1, 1, 1);
        return gameObject;
    }

    template<class T>
    T* AddComponent(GameObject& gameObject)
    {
        // The component is attached without being awakened; a null result leaves the game object
        // as it was.
        T* component = m_Level.Produce<T>();
        if (component != nullptr)
            gameObject.AddComponentPairNoAwake(component);
        return component;
    }

    // Stored objects are never active in the builder; this sets the flag they are stored with.
    static bool Activate(GameObject& gameObject)
    {
        // The last step of a line: a bad key returns earlier, so its game object is never
        // activated.
        gameObject.Activate();
        return gameObject.IsSelfActive();
    }

    const SceneTextReferences& m_References;
    StoredFile m_Level;
    // Points at materials that are also in the caller's lists; the map does not own them.
    std::map<std::string, Material*> m_Materials;
    Sprite* m_WhiteSprite = nullptr;
};
}

void SetStoredColor(Material& material, const char* name, const ColorRGBAf& value)
{
    FastPropertyName property;
    property.Init(name);
    // Written to the saved properties directly as well as through SetColor, both under the index
    // that the name resolves to.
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
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line))
    {
        // Counts blank and comment lines too, so the number in an error matches the one a text
        // editor shows.
        ++lineNumber;
        std::istringstream words(line);
        std::string kind;
        // A blank line yields no word and is skipped. The # counts only at the start of the first
        // word; further along it is read as part of the line.
        if (!(words >> kind) || kind[0] == '#')
            continue;
        // Each line has its own stream, so a failed read or leftover words cannot spill into the
        // next line.
        if (!reader.ReadLine(kind, words))
        {
            error = path + ":" + std::to_string(lineNumber) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    // An empty file, or one of comments alone, succeeds and makes nothing.
    return true;
}
