#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

class GameObject;
class Material;
class ParticleSystem;
class ParticleSystemRenderer;

// What a particles block takes from the description it is read in.
struct ParticleSystemTextScene
{
    // A game object of the name, made as the description's object lines make one.
    std::function<GameObject*(const std::string& name)> makeObject;
    // The object keys of the rest of the line, then the object's stored active flag; false on
    // a key it cannot read.
    std::function<bool(GameObject& gameObject, std::istringstream& keys)> placeAndActivate;
    // A new component of the system's or renderer's class on the object; null when it cannot be made.
    std::function<ParticleSystem*(GameObject& gameObject)> addSystem;
    std::function<ParticleSystemRenderer*(GameObject& gameObject)> addRenderer;
    // A material described before; null when there is none.
    std::function<Material*(const std::string& name)> findMaterial;
    // The instance id of a primitive mesh of the default resources; 0 when there is none.
    std::function<int32_t(const std::string& meshName)> findMesh;
};

// A "particles NAME [object keys]" block up to its "end" line (Content/Scenes/README.md): a game
// object with a particle system and its renderer, whose module lines set the modules' stored
// fields by their stored names. A line names one module and switches it on; its values are read
// by the field's kind (numbers, colours, curves, gradients, bursts, meshes).
class ParticleSystemText
{
public:
    explicit ParticleSystemText(ParticleSystemTextScene scene) : m_Scene(std::move(scene)) {}

    // Whether a block is being read: every line up to its end belongs to it.
    bool IsOpen() const { return m_System != nullptr; }
    // The opening line, one line of the block or its end; false with cause set.
    bool ReadLine(const std::string& kind, std::istringstream& words, int32_t line, std::string& cause);
    // False, with error "line: cause", when a block was left without its end.
    bool Finish(std::string& error) const;

private:
    bool Open(std::istringstream& words, int32_t line, std::string& cause);
    bool Close(std::istringstream& words, std::string& cause);

    ParticleSystemTextScene m_Scene;
    std::string m_Name;
    int32_t m_Line = 0;  // of the opening line
    ParticleSystem* m_System = nullptr;  // the open block's; null outside a block
    ParticleSystemRenderer* m_Renderer = nullptr;
    bool m_HasRendererLine = false;
};
