#pragma once

// The internal calls of the managed Sprite: "VorelEngine.Sprite::get_rect_Injected" and the
// other read-only questions of a sprite, and "VorelEngine.SortingLayer::GetLayerValueFromID".
void RegisterSpriteBindings();
