#include "Runtime/SceneManager/RuntimeSceneManager.h"

RuntimeSceneManager& GetSceneManager()
{
    static RuntimeSceneManager s_SceneManager;
    return s_SceneManager;
}
