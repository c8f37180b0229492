// Handing freed memory back to the system after a large release (a screen's pictures, a theme's
// clips): the C library otherwise keeps freed blocks inside its heaps for reuse, so the process stays
// as large as its largest moment.
#pragma once

#include <cstddef>

namespace engine {

// Counts `bytes` as freed; once freed blocks add up to a few megabytes, returns the free pages of
// every heap to the system (where the C library can) and starts counting again. Any thread.
void NoteFreedMemory(size_t bytes);

}  // namespace engine
