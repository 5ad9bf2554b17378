#pragma once

#include <cstdint>

class AssetUserList;

// Something that draws with an asset outside the component user lists (an intermediate renderer
// holding a mesh or material) and must hear when the asset changes or goes away. Main thread only.
class AssetUser
{
public:
    virtual ~AssetUser();

    // The asset is being destroyed: drop every pointer to it.
    virtual void OnAssetDeleted() = 0;
    // The asset's data changed (a mesh's bounds, for one).
    virtual void OnAssetChanged() = 0;

    bool IsLinked() const { return m_List != nullptr; }

private:
    friend class AssetUserList;
    AssetUserList* m_List = nullptr;
    AssetUser* m_Previous = nullptr;
    AssetUser* m_Next = nullptr;
};

// An asset's users in an intrusive list: linking allocates nothing, and a user unlinks itself when
// it is destroyed.
class AssetUserList
{
public:
    enum Notification : int32_t
    {
        kAssetDeleted = 0,
        kAssetChanged = 1,
    };

    AssetUserList() = default;
    ~AssetUserList() { Clear(); }
    AssetUserList(const AssetUserList&) = delete;
    AssetUserList& operator=(const AssetUserList&) = delete;

    // Moves user to the head of this list, out of any list it was in.
    void Add(AssetUser& user);
    static void Remove(AssetUser& user);
    // Unlinks every user without telling them.
    void Clear();

    // Empties the list first, then tells every user that was on it, head first: users may link
    // themselves again (to hear of the next change) or be destroyed while they are told.
    void Notify(Notification notification);

    bool IsEmpty() const { return m_Head == nullptr; }
    uint32_t GetSize() const;

private:
    AssetUser* m_Head = nullptr;
};
