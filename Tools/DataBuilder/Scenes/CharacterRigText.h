#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Tools/DataBuilder/Animation/CharacterRig.h"

class Mesh;
class SkinnedMeshRenderer;
class Transform;

// The scene-text lines of skinned figures (Content/Scenes/README.md): a "rig NAME" block of
// "part" lines, each a box of the skin on the figures' skeleton (CharacterRig.h), closed by
// "end", which makes the rig's mesh; "character" lines then draw it.
class CharacterRigText
{
public:
    struct Rig
    {
        Mesh* mesh = nullptr;
        int32_t slots = 0;  // materials a character line gives
    };
    // What a character line draws: a rig and a material a slot.
    struct Look
    {
        const Rig* rig = nullptr;
        std::vector<InstanceID> materials;
    };

    // Inside a rig block: every line up to its end is the block's.
    bool IsOpen() const { return m_Open != nullptr; }
    // "rig NAME", "part SLOT CX CY CZ SX SY SZ low B W [B W]... [high B W [B W]...]" or "end";
    // end makes the mesh with produceMesh. False with cause on a malformed line, a bone index
    // beyond the skeleton, weights that do not add up to 1 or a rig name given twice.
    bool ReadLine(const std::string& kind, std::istringstream& words, int32_t line, const std::function<Mesh*()>& produceMesh, std::string& cause);
    // "line: rig NAME has no end" while a block is open at the end of the file; empty otherwise.
    std::string CheckClosed() const;
    // A rig whose block was read; null for any other name.
    const Rig* Find(const std::string& name) const;
    // "RIG MATERIAL..." of a character line, a material a slot of the rig, found by findMaterial
    // (0 for none); the object keys stay in words. False with cause for an unknown rig or material.
    bool ReadLook(std::istringstream& words, const std::function<InstanceID(const std::string&)>& findMaterial, Look& look, std::string& cause) const;

private:
    struct OpenRig
    {
        std::string name;
        int32_t line = 0;
        std::vector<CharacterSkinBox> boxes;
    };
    bool ReadPart(std::istringstream& words, std::string& cause);
    bool Close(std::istringstream& words, const std::function<Mesh*()>& produceMesh, std::string& cause);

    std::unique_ptr<OpenRig> m_Open;
    std::map<std::string, Rig> m_Rigs;
};

// Puts the figures' skeleton under body, each bone made by makeBone (null when it cannot be) and
// activated once it has its parent, and sets the renderer up to draw the look on those bones with
// four bones a vertex and bounds that follow them. False when a bone cannot be made or activated.
bool AddCharacterSkeleton(Transform& body, SkinnedMeshRenderer& renderer, const CharacterRigText::Look& look,
    const std::function<Transform*(const char* name)>& makeBone, const std::function<bool(Transform& bone)>& activate);
