// Where SDL's large buffers (textures, pictures' pixels) live: each in a mapping of its own, so a
// picture let go hands its memory straight back to the system whatever the C library's heap keeps.
#pragma once

namespace engine {

// Routes SDL's allocations of 256 KiB and more to mappings of their own, once per process; smaller
// ones stay with SDL's allocator. Safe to call at any time and from any thread: a block SDL had
// before is freed by the allocator that made it. Nothing is done where the C library is not glibc or
// under a sanitizer, whose allocator must see every block.
void MapLargeSdlBuffers();

}  // namespace engine
