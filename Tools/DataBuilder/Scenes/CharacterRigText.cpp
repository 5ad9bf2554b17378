/*
 * Parses the rig blocks of a scene text and puts the finished rigs on scene objects. A rig line
 * opens a block in m_Open, part lines add checked boxes to it, and the end line turns the boxes
 * into a mesh and files it under the rig's name in m_Rigs. Only then can ReadLook find the rig for
 * a character line, so a rig has to stand above its users. AddCharacterSkeleton takes the look
 * that ReadLook filled, builds the bones under the body and binds the renderer to them.
 */
#include "Tools/DataBuilder/Scenes/CharacterRigText.h"

#include <cstdlib>
#include <iomanip>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const char* const kPartForm = "a part line takes SLOT CX CY CZ SX SY SZ, then low B W [B W]... and optionally high B W [B W]...";

// Up to four "B W" pairs until the next word that is no bone index; false past four or on a
// bone without its weight.
bool ReadWeights(std::istringstream& words, BoneWeights4& weights, std::string& next, std::string& cause)
{
    // Bones that the line does not name keep weight 0. For "0 0.5 1 0.5 high ...", bones 0 and 1
    // get half each, and next comes back as "high"; it comes back empty when the line ends after
    // the weights.
    weights = BoneWeights4 {};
    int32_t count = 0;
    next.clear();
    std::string word;
    while (words >> word)
    {
        char* end = nullptr;
        const long bone = std::strtol(word.c_str(), &end, 10);
        if (*end != '\0')
        {
            next = word;
            break;
        }
        float weight = 0.0f;
        if (!(words >> weight))
            return (cause = "bone " + word + " of a part has no weight"), false;
        // Tested once a fifth pair has been read, before it could be written past the four
        // entries.
        if (count == 4)
            return (cause = "a part's end takes at most four bones"), false;
        weights.boneIndex[count] = static_cast<int32_t>(bone);
        weights.weight[count] = weight;
        ++count;
    }
    if (count == 0)
        return (cause = kPartForm), false;
    return true;
}
}

bool CharacterRigText::ReadLine(const std::string& kind, std::istringstream& words, int32_t line, const std::function<Mesh*()>& produceMesh, std::string& cause)
{
    // Only a rig line may come while no block is open: part and end go on to use m_Open unchecked.
    if (kind == "rig")
    {
        std::string name, rest;
        if (m_Open != nullptr)
            return (cause = "rig blocks do not nest"), false;
        if (!(words >> std::quoted(name)) || (words >> rest))
            return (cause = "a rig line takes its NAME alone"), false;
        // Names are compared when a block opens, so Close can store its rig without replacing an
        // earlier one.
        if (m_Rigs.count(name) != 0)
            return (cause = "several rigs are named " + name), false;
        m_Open = std::make_unique<OpenRig>();
        m_Open->name = name;
        m_Open->line = line;
        return true;
    }
    if (kind == "part")
        return ReadPart(words, cause);
    if (kind == "end")
        return Close(words, produceMesh, cause);
    return (cause = "a rig block holds part lines, not " + kind), false;
}

bool CharacterRigText::ReadPart(std::istringstream& words, std::string& cause)
{
    CharacterSkinBox box;
    if (!(words >> box.slot >> box.center.x >> box.center.y >> box.center.z >> box.size.x >> box.size.y >> box.size.z))
        return (cause = kPartForm), false;
    std::string key, next;
    // ReadWeights sets its own cause when it fails. A cause still empty means that the word low
    // was missing, which relies on the caller passing cause in empty.
    if (!(words >> key) || key != "low" || !ReadWeights(words, box.low, next, cause))
        return cause.empty() ? ((cause = kPartForm), false) : false;
    // Without a high list both ends of the box follow the same bones. With one, ReadWeights clears
    // this copy first, so no low weight is left among the high ones.
    box.high = box.low;
    if (next == "high" && !ReadWeights(words, box.high, next, cause))
        return false;
    // A word still held here is neither a bone index nor a high that was read, for example a
    // second high.
    if (!next.empty())
        return (cause = kPartForm), false;
    cause = CheckCharacterSkinBox(box);
    if (!cause.empty())
        return false;
    m_Open->boxes.push_back(box);
    return true;
}

bool CharacterRigText::Close(std::istringstream& words, const std::function<Mesh*()>& produceMesh, std::string& cause)
{
    std::string rest;
    if (words >> rest)
        return (cause = "an end line takes nothing"), false;
    // The block leaves m_Open before the mesh is made, so it counts as closed even when a later
    // step fails.
    std::unique_ptr<OpenRig> open = std::move(m_Open);
    Mesh* mesh = produceMesh();
    if (mesh == nullptr)
        return (cause = "cannot make the mesh of rig " + open->name), false;
    if (!FillCharacterMesh(*mesh, open->boxes, cause))
        return (cause = "rig " + open->name + ": " + cause), false;
    // Reached only with a filled mesh, so Find never hands out a rig without one.
    m_Rigs[open->name] = Rig { mesh, CountCharacterSlots(open->boxes) };
    return true;
}

std::string CharacterRigText::CheckClosed() const
{
    return m_Open != nullptr ? std::to_string(m_Open->line) + ": rig " + m_Open->name + " has no end" : std::string();
}

// The pointer stays good while more rigs are read, since a map does not move its entries; a Look
// may keep it.
const CharacterRigText::Rig* CharacterRigText::Find(const std::string& name) const
{
    const auto found = m_Rigs.find(name);
    return found != m_Rigs.end() ? &found->second : nullptr;
}

bool CharacterRigText::ReadLook(std::istringstream& words, const std::function<InstanceID(const std::string&)>& findMaterial, Look& look,
    std::string& cause) const
{
    std::string rigName, materialName;
    look.rig = (words >> std::quoted(rigName)) ? Find(rigName) : nullptr;
    if (look.rig == nullptr)
        return (cause = "a character line names a rig described before it"), false;
    look.materials.clear();
    // The slot count decides how many words are materials. For a rig of 2 slots, "Hero Skin Cloth
    // at 0 0 0" gives Skin and Cloth and leaves "at 0 0 0" in the stream.
    while (int32_t(look.materials.size()) < look.rig->slots)
    {
        const InstanceID material = (words >> std::quoted(materialName)) ? findMaterial(materialName) : InstanceID(0);
        if (material == 0)
            return (cause = "rig " + rigName + " takes " + std::to_string(look.rig->slots) + " materials described before it"), false;
        look.materials.push_back(material);
    }
    return true;
}

bool AddCharacterSkeleton(Transform& body, SkinnedMeshRenderer& renderer, const CharacterRigText::Look& look,
    const std::function<Transform*(const char* name)>& makeBone, const std::function<bool(Transform& bone)>& activate)
{
    std::vector<Transform*> bones;
    for (const CharacterBone& bone : GetCharacterSkeleton())
    {
        Transform* transform = makeBone(bone.name);
        if (transform == nullptr)
            return false;
        // The skeleton lists a parent before its children, so its transform is already in bones; a
        // negative parent hangs the bone on body itself. Both directions of the link are set by
        // hand and have to agree before the bone is activated.
        Transform* father = bone.parent < 0 ? &body : bones[size_t(bone.parent)];
        father->m_Children.push_back(transform);
        transform->m_Father = father;
        transform->m_LocalPosition = bone.position;
        if (!activate(*transform))
            return false;
        bones.push_back(transform);
    }
    const Mesh& mesh = *look.rig->mesh;
    renderer.m_Mesh = PPtr<Mesh>(look.rig->mesh);
    // The bones go in skeleton order, the order in which the bone indices of part lines count.
    for (Transform* bone : bones)
        renderer.m_Bones.push_back(PPtr<Transform>(bone));
    renderer.m_RootBone = PPtr<Transform>(bones.front());
    renderer.m_Quality = 4;
    // The bounds are the posed bone boxes every frame, so they keep a swinging hand or foot.
    renderer.m_UpdateWhenOffscreen = true;
    // The rest pose's box in the root bone's space, stored fresh: a renderer whose stored bounds
    // are stale gets no hierarchy record and is updated on the main thread every frame.
    renderer.m_AABB = AABB(mesh.GetBounds().m_Center - GetCharacterBoneRestPosition(0), mesh.GetBounds().m_Extent);
    renderer.m_DirtyAABB = false;
    renderer.SetMaterialCount(static_cast<int32_t>(look.materials.size()));
    for (size_t slot = 0; slot < look.materials.size(); ++slot)
        renderer.SetMaterialIDRaw(look.materials[slot], static_cast<int32_t>(slot));
    return true;
}
