#pragma once
// A player as scripts see them.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Texture2D;
}

namespace VorelEngine::SocialPlatforms
{
struct SocialUserProfile : OrvaneObject
{
    OrvaneString* m_UserName;
    OrvaneString* m_ID;
    bool m_IsFriend;
    int32_t m_State;       // stored and passed on; 3 by default
    Texture2D* m_Image;    // may be null

    // A placeholder: the default name, the initial id, state 3 and a new 32 x 32 image.
    void ctor();
    void ctor(OrvaneString* name, OrvaneString* id, bool isFriend, int32_t state, Texture2D* image);
    OrvaneString* ToString();

    OrvaneString* get_userName() { return m_UserName; }
    OrvaneString* get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    int32_t get_state() { return m_State; }
    Texture2D* get_image() { return m_Image; }
    void SetUserName(OrvaneString* name) { m_UserName = name; }
    void SetUserID(OrvaneString* id) { m_ID = id; }
    void SetImage(Texture2D* image) { m_Image = image; }
};
}
