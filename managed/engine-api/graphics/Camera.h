#pragma once
// The managed face of the engine's camera component: its settings, screen rays, the object under
// a ray, the list of all cameras, and the callbacks the engine fires around each camera's work.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/math/Ray.h"

namespace VorelEngine
{
enum DepthTextureMode : int32_t
{
    DepthTextureMode_None = 0,
    DepthTextureMode_Depth = 1,
    DepthTextureMode_DepthNormals = 2,
    DepthTextureMode_MotionVectors = 4,
};

struct Camera : Behaviour
{
    enum MonoOrStereoscopicEye : int32_t
    {
        MonoOrStereoscopicEye_Left = 0,
        MonoOrStereoscopicEye_Right = 1,
        MonoOrStereoscopicEye_Mono = 2,
    };

    struct CameraEventCallback : System::MulticastDelegate
    {
        void Invoke(Camera* camera);
    };

    // Null until a subscriber adds itself; nothing native reads them.
    static CameraEventCallback* preCullCallback;
    static CameraEventCallback* preRenderCallback;
    static CameraEventCallback* postRenderCallback;

    float get_nearClipPlane();
    float get_farClipPlane();
    float get_fieldOfView();
    void set_fieldOfView(float value);
    float get_depth();
    DepthTextureMode get_depthTextureMode();
    // Motion vectors without depth get depth added, with a warning from the engine.
    void set_depthTextureMode(DepthTextureMode value);
    int32_t get_cullingMask();
    int32_t get_eventMask();
    int32_t get_clearFlags();
    int32_t get_targetDisplay();
    // The render texture the camera draws into; null when it draws to the screen.
    Object* get_targetTexture();
    Rect get_pixelRect();
    void get_pixelRect_Injected(Rect* result);

    Vector3 WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye);
    Vector3 WorldToScreenPoint(Vector3 position) { return WorldToScreenPoint(position, MonoOrStereoscopicEye_Mono); }
    void WorldToScreenPoint_Injected(Vector3* position, MonoOrStereoscopicEye eye, Vector3* result);
    Vector3 ScreenToViewportPoint(Vector3 position);
    void ScreenToViewportPoint_Injected(Vector3* position, Vector3* result);

    // The ray through a screen pixel: origin on the near plane, unit direction.
    Ray ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye);
    // z is dropped.
    Ray ScreenPointToRay(Vector3 position, MonoOrStereoscopicEye eye) { return ScreenPointToRay(Vector2 { position.x, position.y }, eye); }
    Ray ScreenPointToRay(Vector3 position) { return ScreenPointToRay(position, MonoOrStereoscopicEye_Mono); }
    void ScreenPointToRay_Injected(Vector2* position, MonoOrStereoscopicEye eye, Ray* result);

    // The game object hit along the ray within the distance, or null. The engine queries the
    // camera's own culling and event masks; the mask argument is only passed on.
    GameObject* RaycastTry(Ray ray, float distance, int32_t layerMask) { return RaycastTry_Injected(&ray, distance, layerMask); }
    GameObject* RaycastTry_Injected(Ray* ray, float distance, int32_t layerMask);
    GameObject* RaycastTry2D(Ray ray, float distance, int32_t layerMask) { return RaycastTry2D_Injected(&ray, distance, layerMask); }
    GameObject* RaycastTry2D_Injected(Ray* ray, float distance, int32_t layerMask);

    // The first enabled camera on an active object tagged "MainCamera"; null without one.
    static Camera* get_main();
    static int32_t get_allCamerasCount() { return GetAllCamerasCount(); }
    static int32_t GetAllCamerasCount();
    // On-screen cameras first; raises ArgumentException when the array is too short.
    static int32_t GetAllCameras(OrvaneArrayOf<Camera*>* cameras);
    static int32_t GetAllCamerasImpl(OrvaneArrayOf<Camera*>* cameras);

    static void FireOnPreCull(Camera* camera);
    static void FireOnPreRender(Camera* camera);
    static void FireOnPostRender(Camera* camera);
};
}
