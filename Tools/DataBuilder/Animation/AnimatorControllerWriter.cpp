/*
 * Makes a controller object from controller text. The text is read into plain records, then built
 * as a constant inside the new object's own allocator, and the clips and id names are attached
 * afterwards. A failure on the way destroys the unfinished object and returns null with the error.
 */
#include "Tools/DataBuilder/Animation/AnimatorControllerWriter.h"

#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Tools/DataBuilder/Animation/AnimatorControllerEmitter.h"
#include "Tools/DataBuilder/Animation/AnimatorControllerParser.h"

namespace
{
// The bytes the blob's records took in the allocator's chain.
uint32_t UsedBlobBytes(const anvora::memory::ChainedAllocator& allocator)
{
    size_t used = 0;
    // Earlier blocks count with their full capacity, the last one only up to the cursor: a
    // 4096-byte block followed by 100 used bytes gives 4196. With no block the result is 0.
    for (const anvora::memory::ChainedAllocator::Block* block = allocator.GetFirstBlock(); block != nullptr; block = block->next)
        used += block->next != nullptr ? block->capacity : static_cast<size_t>(allocator.GetCursor() - block->dataStart);
    return static_cast<uint32_t>(used);
}
}

bool CompileAnimatorController(const std::string& text, RuntimeBaseAllocator& allocator, CompiledAnimatorController& compiled, std::string& error)
{
    ControllerText::ControllerSource source;
    // The && keeps the emitter from running on text that did not parse.
    return ControllerText::ParseController(text, source, error) && ControllerText::EmitController(source, allocator, compiled, error);
}

AnimatorController* CreateAnimatorController(const std::string& name, const std::string& text, const std::map<std::string, PPtr<AnimationClip> >& clips, std::string& error,
    InstanceID id)
{
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::Produce(&AnimatorController::s_TypeRecord, &AnimatorController::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (controller == nullptr)
    {
        error = "cannot make the controller";
        return nullptr;
    }
    CompiledAnimatorController compiled;
    bool made = CompileAnimatorController(text, controller->GetAllocator(), compiled, error);
    for (size_t i = 0; made && i < compiled.clipNames.size(); ++i)
    {
        // Clips are pushed in compiled index order, so the clip indices in the constant match the
        // object's list; the loop stops at the first missing one.
        const auto found = clips.find(compiled.clipNames[i]);
        if (found == clips.end())
        {
            error = "no clip \"" + compiled.clipNames[i] + "\"";
            made = false;
        }
        else
            controller->GetMutableAnimationClips().push_back(found->second);
    }
    if (!made)
    {
        Object::DestroySingleObject(controller);
        return nullptr;
    }
    controller->SetName(name.c_str());
    controller->SetControllerConstant(compiled.constant, UsedBlobBytes(controller->GetAllocator()));
    controller->GetMutableTOS() = compiled.names;
    return controller;
}
