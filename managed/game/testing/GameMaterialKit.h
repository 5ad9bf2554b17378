#pragma once
// Materials of a game script test: each on a shader of its own that declares the properties the
// test names (colours white, vectors and floats 0 at first), so that copies carry their values as
// the game's materials do, and small textures. Made after the scene fixture's set-up and gone,
// with everything it made, before its tear-down.
#include <string>
#include <vector>

#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/textures/Texture2D.h"

class Object;

namespace GameTesting
{
struct MaterialProperties
{
    std::vector<std::string> colours;
    std::vector<std::string> floats;
    std::vector<std::string> textures;
};

class GameMaterialKit
{
public:
    GameMaterialKit() = default;
    ~GameMaterialKit();
    GameMaterialKit(const GameMaterialKit&) = delete;
    GameMaterialKit& operator=(const GameMaterialKit&) = delete;

    VorelEngine::Material* MakeMaterial(const MaterialProperties& properties);
    VorelEngine::Texture2D* MakeTexture(int32_t width, int32_t height);

private:
    std::vector<int32_t> m_Made;  // instance ids
};
}
