#pragma once

namespace engine {

// Sets how SQLite takes memory, once per process, before its first database opens (later calls do
// nothing). By default every connection sets aside room for twenty pages of cache and about 50 KB of
// small allocations up front; the game's stores are a few pages each and it keeps several open, so that
// room (about half a megabyte) would never be used. Pages are allocated as they are read, and the room
// for small allocations is 8 KB.
void PrepareSqliteMemory();

}  // namespace engine
