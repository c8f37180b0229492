// Whether this platform can start threads of the program's own. The browser build has none (a page on
// a plain http address gets no shared memory), and there a thread that cannot start must not even be
// tried: a failed std::async waits for its own never-started work as it is dropped.
#pragma once

namespace engine {

// True on the desktop; false in the browser build.
bool ThreadsAvailable();

}  // namespace engine
