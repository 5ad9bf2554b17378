/*
 * Extends a user profile with a friends array and two flags, which start empty and false and are
 * replaced by the setters.
 */
#pragma once
// The player signed in on this device, with their friends.
#include "managed/engine-api/social/SocialUserProfile.h"

namespace VorelEngine::SocialPlatforms
{
struct SocialLocalUser : SocialUserProfile
{
    OrvaneArrayOf<SocialUserProfile*>* m_Friends;  // never null
    bool m_Authenticated;
    bool m_Underage;

    void ctor();

    OrvaneArrayOf<SocialUserProfile*>* get_friends() { return m_Friends; }
    bool get_authenticated() { return m_Authenticated; }
    bool get_underage() { return m_Underage; }
    // Keeps the array it is given without copying it; for no friends pass an empty array, not
    // null.
    void SetFriends(OrvaneArrayOf<SocialUserProfile*>* friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
};
}
