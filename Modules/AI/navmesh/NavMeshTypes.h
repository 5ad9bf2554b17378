#pragma once

#include <cstdint>

// Names one ground polygon or one off-mesh connection; 0 names nothing. Bits 0-15 polygon or
// connection index, 16-19 kind, 20-47 tile slot (all ones for connections), 48-63 salt.
typedef uint64_t NavMeshPolyRef;

// Result word of navigation operations: top bits say failure, success or in progress, the low bits
// carry details.
typedef uint32_t NavMeshStatus;

enum : NavMeshStatus
{
    kNavMeshFailure = 0x80000000u,
    kNavMeshSuccess = 0x40000000u,
    kNavMeshInProgress = 0x20000000u,
    kNavMeshWrongMagic = 0x1,
    kNavMeshWrongVersion = 0x2,
    kNavMeshOutOfMemory = 0x4,
    kNavMeshInvalidParam = 0x8,
    kNavMeshBufferTooSmall = 0x10,
    kNavMeshOutOfNodes = 0x20,
    kNavMeshPartialResult = 0x40,
    kNavMeshStatusDetailMask = 0x00FFFFFFu,  // the detail bits below the top three
};

inline bool NavMeshStatusFailed(NavMeshStatus status) { return (status & kNavMeshFailure) != 0; }
inline bool NavMeshStatusSucceed(NavMeshStatus status) { return (status & kNavMeshSuccess) != 0; }

enum NavMeshPolyKind : uint32_t
{
    kPolyKindGround = 0,
    kPolyKindOffMesh = 1,
};

// The tile-slot field of every off-mesh connection reference.
constexpr uint32_t kOffMeshTileSlot = 0xFFFFFFF;
// End of a pool's free list, of a link list and of the live connection list.
constexpr uint32_t kNavMeshNullIndex = 0xFFFFFFFFu;

inline NavMeshPolyRef EncodeBasePolyRef(uint32_t salt, uint32_t tileSlot)
{
    return (NavMeshPolyRef(salt & 0xFFFF) << 48) | (NavMeshPolyRef(tileSlot & 0xFFFFFFF) << 20);
}
inline NavMeshPolyRef EncodeOffMeshRef(uint32_t salt, uint32_t index)
{
    return EncodeBasePolyRef(salt, kOffMeshTileSlot) | (NavMeshPolyRef(kPolyKindOffMesh) << 16) | (index & 0xFFFF);
}
inline uint32_t DecodePolyIndex(NavMeshPolyRef ref) { return uint32_t(ref & 0xFFFF); }
inline uint32_t DecodePolyKind(NavMeshPolyRef ref) { return uint32_t((ref >> 16) & 0xF); }
inline uint32_t DecodeTileSlot(NavMeshPolyRef ref) { return uint32_t((ref >> 20) & 0xFFFFFFF); }
inline uint32_t DecodeSalt(NavMeshPolyRef ref) { return uint32_t(ref >> 48); }

// Salts run 1..65535: advancing past 65535 skips 0, so a zeroed reference never matches a slot.
inline uint32_t NextNavMeshSalt(uint32_t salt)
{
    const uint32_t next = (salt + 1) & 0xFFFF;
    return next == 0 ? 1 : next;
}
