#include "Modules/Audio/Public/sound/SoundManager.h"

SoundManager::SoundManager() {}

SoundManager::~SoundManager() {}

void SoundManager::Update() {}
