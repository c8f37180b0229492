// Each shape gets a cell: its bounding box at the atlas scale plus a clear margin, so the soft edge is
// never cut and neighbouring cells never bleed into a drawn quad, even when the picture is sampled at a
// halved level. Cells are packed in shelves, tallest first. A cell's transparent texels carry the
// shape's colour, so filtering never darkens its edge.
#include "artgen/Atlas.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "artgen/ArtData.h"
#include "artgen/Raster.h"
#include "engine/anim/SkeletonJson.h"

namespace artgen {

namespace {

using nlohmann::json;

constexpr int kMargin = 4;        // clear texels around a shape inside its cell
constexpr int kSpacing = 2;       // texels between cells
constexpr int kAtlasWidth = 512;  // wider only for a part that needs it

double R(double v) { return std::round(v * 10000.0) / 10000.0; }

struct Cell {
  std::string region;
  const engine::AttachmentData* shape = nullptr;
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // bounding box in bone space
  int width = 0, height = 0;                         // texels, margins included
  int x = 0, y = 0;                                  // top-left in the atlas
};

// Two shapes that differ only by where they sit share a cell.
std::string LookKey(const engine::AttachmentData& a, float min_x, float min_y) {
  std::string key;
  char part[64];
  std::snprintf(part, sizeof part, "%.3f %.3f %.3f %.3f|", a.color.r, a.color.g, a.color.b, a.color.a);
  key += part;
  for (const engine::Vec2& v : a.vertices) {
    std::snprintf(part, sizeof part, "%.2f,%.2f;", v.x - min_x, v.y - min_y);
    key += part;
  }
  for (int i : a.indices) key += std::to_string(i) + ",";
  return key;
}

// Shelf packing into `width` texels; returns the height used.
int Pack(std::vector<Cell*>& cells, int width) {
  std::stable_sort(cells.begin(), cells.end(), [](const Cell* a, const Cell* b) { return a->height > b->height; });
  int x = 0, y = 0, shelf = 0;
  for (Cell* cell : cells) {
    if (x > 0 && x + cell->width > width) {
      x = 0;
      y += shelf + kSpacing;
      shelf = 0;
    }
    cell->x = x;
    cell->y = y;
    x += cell->width + kSpacing;
    shelf = std::max(shelf, cell->height);
  }
  return y + shelf;
}

void PaintCell(const Cell& cell, float scale, int atlas_width, std::vector<uint8_t>& pixels) {
  const engine::AttachmentData& a = *cell.shape;
  Canvas coverage(cell.width, cell.height);
  std::vector<engine::Vec2> points;
  for (const engine::Vec2& v : a.vertices)
    points.push_back({(v.x - cell.min_x) * scale + kMargin, (cell.max_y - v.y) * scale + kMargin});
  coverage.FillTriangles(points, a.indices, engine::Color{1, 1, 1, 1});
  const std::vector<uint8_t> mask = coverage.ToRgba8();
  auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < cell.height; ++y)
    for (int x = 0; x < cell.width; ++x) {
      uint8_t* out = &pixels[(size_t(cell.y + y) * atlas_width + cell.x + x) * 4];
      const float covered = mask[(size_t(y) * cell.width + x) * 4 + 3] / 255.0f;
      out[0] = byte(a.color.r);
      out[1] = byte(a.color.g);
      out[2] = byte(a.color.b);
      out[3] = byte(covered * a.color.a);
    }
}

}  // namespace

PaintedSkeleton PaintSkeleton(const json& shapes, const std::string& atlas_path, float scale) {
  engine::SkeletonLoadResult loaded = engine::ReadSkeletonJson(shapes, atlas_path);
  if (!loaded.ok()) throw ArtError("skeleton to paint is invalid: " + loaded.error);
  const engine::SkeletonData& data = *loaded.data;

  // One cell per distinct look; each attachment remembers its cell.
  std::vector<Cell> cells;
  std::map<std::string, size_t> by_look;
  std::vector<std::vector<size_t>> cell_of(data.slots.size());
  for (size_t s = 0; s < data.slots.size(); ++s) {
    for (const engine::AttachmentData& a : data.slots[s].attachments) {
      Cell cell;
      cell.shape = &a;
      cell.min_x = cell.max_x = a.vertices.front().x;
      cell.min_y = cell.max_y = a.vertices.front().y;
      for (const engine::Vec2& v : a.vertices) {
        cell.min_x = std::min(cell.min_x, v.x);
        cell.max_x = std::max(cell.max_x, v.x);
        cell.min_y = std::min(cell.min_y, v.y);
        cell.max_y = std::max(cell.max_y, v.y);
      }
      cell.width = int(std::ceil((cell.max_x - cell.min_x) * scale)) + 2 * kMargin;
      cell.height = int(std::ceil((cell.max_y - cell.min_y) * scale)) + 2 * kMargin;
      const std::string key = LookKey(a, cell.min_x, cell.min_y);
      auto [it, fresh] = by_look.emplace(key, cells.size());
      if (fresh) {
        cell.region = "r" + std::to_string(cells.size());
        cells.push_back(cell);
      }
      // A shared cell is placed by each attachment's own box.
      cell_of[s].push_back(it->second);
    }
  }
  std::vector<Cell*> order;
  for (Cell& cell : cells) order.push_back(&cell);
  PaintedSkeleton out;
  out.width = kAtlasWidth;
  for (const Cell& cell : cells) out.width = std::max(out.width, cell.width);
  out.height = std::max(1, Pack(order, out.width));
  out.pixels.assign(size_t(out.width) * out.height * 4, 0);
  for (const Cell& cell : cells) PaintCell(cell, scale, out.width, out.pixels);

  json regions = json::array();
  for (const Cell& cell : cells)
    regions.push_back(
        {{"name", cell.region}, {"x", cell.x}, {"y", cell.y}, {"width", cell.width}, {"height", cell.height}});
  out.skeleton = shapes;
  out.skeleton["atlas"] = {{"path", atlas_path}, {"width", out.width}, {"height", out.height}, {"regions", regions}};
  json& slots = out.skeleton["slots"];
  for (size_t s = 0; s < data.slots.size(); ++s) {
    json& list = slots[s]["attachments"];
    for (size_t k = 0; k < data.slots[s].attachments.size(); ++k) {
      const engine::AttachmentData& a = data.slots[s].attachments[k];
      const Cell& cell = cells[cell_of[s][k]];
      float min_x = a.vertices.front().x, max_y = a.vertices.front().y;
      for (const engine::Vec2& v : a.vertices) {
        min_x = std::min(min_x, v.x);
        max_y = std::max(max_y, v.y);
      }
      // The quad covers the whole cell: its top-left texel lies a margin left of and above the box.
      const float left = min_x - kMargin / scale, top = max_y + kMargin / scale;
      list[k] = {{"name", a.name},
                 {"type", "region"},
                 {"region", cell.region},
                 {"width", R(cell.width / scale)},
                 {"height", R(cell.height / scale)},
                 {"x", R(left + cell.width / scale / 2)},
                 {"y", R(top - cell.height / scale / 2)}};
    }
  }
  return out;
}

}  // namespace artgen
