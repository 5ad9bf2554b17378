#pragma once
// Turns the pointer into messages to the objects under it: every frame it finds, over all
// cameras, the object under the pointer among legacy GUI elements, 3D and 2D physics, and sends
// press, drag, release, click, enter, over and exit messages to those objects.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/ValueTypes.h"

namespace VorelEngine
{
struct Camera;
struct GameObject;

struct SendMouseEvents : OrvaneObject
{
    // One layer's object under the pointer and the camera that found it.
    struct MouseHit
    {
        GameObject* m_Target;
        Camera* m_Camera;

        // Both target and camera alive.
        static bool op_Implicit(MouseHit hit);
        // Both targets and both cameras equal as engine objects.
        static bool op_Equality(MouseHit a, MouseHit b);
        void SendMessage(OrvaneString* name);
    };

    // Called by the engine once a frame; a non-zero argument skips cameras that render into a texture.
    static void DoSendMouseEvents(int32_t skipRTCameras);
    // Called when the GUI used this frame's input: the frame then finds no hits.
    static void SetMouseMoved();
    static void HitTestGUILayer(Camera* camera, Vector3 mousePosition, MouseHit* hit);
    static void DispatchSlotEvents(int32_t slot, MouseHit hit);
};
}
