// How the preference writer keeps its queue as small as the set of keys; shared by its threaded and
// single-threaded forms.
#pragma once

#include <utility>
#include <vector>

#include "engine/platform/PrefsFile.h"

namespace engine {

// Adds `change` to `changes`, dropping what it makes pointless: an earlier change of the same key
// since the last delete-all, or everything before a delete-all.
inline void Coalesce(std::vector<PrefsChange>& changes, PrefsChange change) {
  if (change.kind == PrefsChange::Kind::DeleteAll) {
    changes.clear();
    changes.push_back(std::move(change));
    return;
  }
  for (auto it = changes.rbegin(); it != changes.rend() && it->kind != PrefsChange::Kind::DeleteAll; ++it)
    if (it->key == change.key) {
      *it = std::move(change);
      return;
    }
  changes.push_back(std::move(change));
}

}  // namespace engine
