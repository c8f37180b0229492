// Lookup of the theme cards by Index.
#include "game/data/ThumbConfigSO.h"

const ThumbConfigItem* ThumbConfigSO::GetData(int index) const {
  for (const auto& item : Thumbs)
    if (item && item->Index == index) return item.get();
  return nullptr;
}
