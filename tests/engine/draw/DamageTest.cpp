// What of a kept frame is drawn again: the rectangles around every changed op, old place and new,
// disjoint, grown over inexact ops they reach into, and the whole frame once most of it changed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/draw/Damage.h"

namespace engine {
namespace {

// Each case builds the same small scene twice, as the frame last drawn and the frame to draw now,
// and checks which rectangles FindDamage wants drawn again. Fan fills the lists, and DamageCase
// pairs a builder with the areas that must be covered and those that must stay untouched. The
// parameterised test first holds the result to the general rules, inside the frame and disjoint,
// because Covers adds up areas and counts right only for disjoint rectangles. The last test calls
// SettleDamage directly, with one small rectangle and a chain of ops.
const PixelBox kFrame{0, 0, 540, 960};

// A fan over `r` (its points are the rect's corners, so a fan elsewhere differs), drawn in `shade`.
void Fan(DrawList& list, PixelBox r, bool exact = true, uint8_t shade = 200) {
  // The points keep the unclipped corners while the bounds are cut to the frame: a rect {-50, -50,
  // 100, 100} has points from -50 to 50 but bounds {0, 0, 50, 50}.
  const float l = float(r.x), t = float(r.y), rr = float(r.x + r.w), b = float(r.y + r.h);
  const Vec2 points[] = {{l, b}, {rr, b}, {rr, t}, {l, t}};
  PixelBox bounds;
  if (!Intersect(r, kFrame, bounds)) bounds = {0, 0, 0, 0};
  list.AddFan(TextureRef{}, points, points, Rgba8{shade, shade, shade, 255}, bounds);
  // The flag goes on the op just added, so this has to follow AddFan.
  list.set_exact_when_clipped(list.size() - 1, exact);
}

bool Covers(const std::vector<PixelBox>& rects, const PixelBox& area) {
  // Every pixel of `area` in some rectangle (they are disjoint, so the covered areas add up).
  long covered = 0;
  for (const PixelBox& r : rects) {
    PixelBox part;
    // Widened to long before multiplying, so the product is not formed in int.
    if (Intersect(r, area, part)) covered += long(part.w) * part.h;
  }
  return covered == long(area.w) * area.h;
}

// One shared pixel is enough; rectangles that only meet at an edge do not touch.
bool Touches(const std::vector<PixelBox>& rects, const PixelBox& area) {
  for (const PixelBox& r : rects)
    if (Overlap(r, area)) return true;
  return false;
}

// The two lists need not fill the frame. Covered alone would accept a redraw of everything, so
// untouched is what catches drawing too much.
struct DamageCase {
  const char* name;
  std::function<void(DrawList& last, DrawList& now)> build;
  std::vector<PixelBox> covered;    // drawn again
  std::vector<PixelBox> untouched;  // left as kept
  bool whole = false;               // the whole frame
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kCases[] = {
    {"nothing changed",
     [](DrawList& last, DrawList& now) {
       // Any rectangle inside the frame would touch kFrame, so this case passes only when no
       // damage is found.
       for (DrawList* l : {&last, &now}) {
         Fan(*l, {0, 0, 540, 960});
         Fan(*l, {10, 10, 50, 50});
       }
     },
     {},
     {kFrame}},
    {"a fan moved: its old place and its new one, apart",
     [](DrawList& last, DrawList& now) {
       Fan(last, {0, 0, 540, 960}), Fan(now, {0, 0, 540, 960});
       Fan(last, {10, 10, 50, 50}), Fan(now, {300, 600, 50, 50});
       // This fan is the same in both lists and must stay. The second untouched area lies between
       // the two places of the moved fan: one box around both, from 10,10 to 350,650, would hit
       // it.
       Fan(last, {400, 10, 50, 50}), Fan(now, {400, 10, 50, 50});
     },
     {{10, 10, 50, 50}, {300, 600, 50, 50}},
     {{400, 10, 50, 50}, {100, 300, 100, 100}}},
    {"a fan recoloured in place",
     [](DrawList& last, DrawList& now) {
       Fan(last, {100, 100, 80, 40}, true, 10), Fan(now, {100, 100, 80, 40}, true, 20);
     },
     {{100, 100, 80, 40}},
     {{0, 0, 100, 100}}},
    {"a change reaching into a scaled picture draws the whole picture, and the one that reaches into",
     [](DrawList& last, DrawList& now) {
       for (DrawList* l : {&last, &now}) {
         Fan(*l, {0, 0, 540, 960});
         Fan(*l, {100, 100, 120, 80}, false);   // scaled
         // It shares x 210 to 220 and y 150 to 180 with the first picture, but nothing with the
         // changed fan, so only growing over the first one reaches it.
         Fan(*l, {210, 150, 100, 100}, false);  // scaled, overlapping the first's corner
         Fan(*l, {400, 700, 60, 60}, false);    // scaled, far away
       }
       // The old place spans x 90 to 110 and the new one 91 to 111, hence the covered width of 21.
       Fan(last, {90, 90, 20, 20}), Fan(now, {91, 90, 20, 20});
     },
     {{100, 100, 120, 80}, {210, 150, 100, 100}, {90, 90, 21, 20}},
     {{400, 700, 60, 60}}},
    {"a fan added in the middle: everything between the same beginning and end",
     [](DrawList& last, DrawList& now) {
       for (DrawList* l : {&last, &now}) Fan(*l, {0, 0, 50, 50});
       // Only the new list gets this fan, so later ops sit one index further on than in the old
       // list.
       Fan(now, {100, 100, 30, 30});
       for (DrawList* l : {&last, &now}) {
         Fan(*l, {200, 200, 30, 30});
         Fan(*l, {400, 800, 30, 30});
       }
       // The one-pixel move ends the run of equal ops at the tail. The two unchanged fans before
       // it therefore lie in the differing middle and are expected to be drawn again.
       Fan(last, {300, 300, 30, 30}), Fan(now, {301, 300, 30, 30});
       for (DrawList* l : {&last, &now}) Fan(*l, {500, 10, 30, 30});
     },
     {{100, 100, 30, 30}, {200, 200, 30, 30}, {400, 800, 30, 30}, {300, 300, 31, 30}},
     {{0, 0, 50, 50}, {500, 10, 30, 30}}},
    {"overlapping changes become one rectangle",
     [](DrawList& last, DrawList& now) {
       // The places join to 100..250 both ways, and the second pair starts at 240, inside that.
       // The covered box includes corners no fan reaches, such as pixel 280,110, so separate
       // rectangles would fail.
       Fan(last, {100, 100, 100, 100}), Fan(now, {150, 150, 100, 100});
       Fan(last, {240, 240, 50, 50}), Fan(now, {240, 240, 50, 51});
     },
     {{100, 100, 190, 191}},
     {{0, 500, 540, 460}}},
    {"a fan past the frame's edge counts only inside it",
     [](DrawList& last, DrawList& now) {
       Fan(last, {-50, -50, 100, 100}), Fan(now, {-40, -50, 100, 100});
     },
     {{0, 0, 60, 50}},
     {{60, 50, 480, 910}}},
    {"many scattered changes: one rectangle around them all",
     [](DrawList& last, DrawList& now) {
       for (int i = 0; i < 200; ++i) {
         // Twenty columns 10 apart and ten rows 20 apart: the last fan starts at 290,380 and is 4
         // wide, so the box around all is 194 by 184.
         Fan(last, {100 + i % 20 * 10, 200 + i / 20 * 20, 4, 4}, true, 1);
         Fan(now, {100 + i % 20 * 10, 200 + i / 20 * 20, 4, 4}, true, 2);
       }
     },
     {{100, 200, 194, 184}},
     {{0, 0, 540, 200}, {0, 384, 540, 576}}},
    {"most of the frame changed: one whole redraw",
     [](DrawList& last, DrawList& now) {
       // 700 of 960 rows change, about 73 percent, and the unchanged rows below are expected to be
       // drawn too.
       Fan(last, {0, 0, 540, 700}, true, 1), Fan(now, {0, 0, 540, 700}, true, 2);
     },
     {kFrame},
     {},
     true},
};

class DamageCases : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageCases, CoverWhatChangedInDisjointRectanglesOnly) {
  DrawList last, now;
  GetParam().build(last, now);
  // FindDamage takes the new list first, the builders take the old one first.
  const std::vector<PixelBox> rects = FindDamage(now, last, kFrame);
  for (size_t i = 0; i < rects.size(); ++i) {
    PixelBox inside;
    // Intersect is true only when a pixel is shared, so an empty rectangle fails here as well as
    // one that sticks out.
    EXPECT_TRUE(Intersect(rects[i], kFrame, inside) && inside == rects[i]) << "rect " << i;
    for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(Overlap(rects[i], rects[j])) << i << ", " << j;
  }
  for (const PixelBox& r : GetParam().covered)
    EXPECT_TRUE(Covers(rects, r)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  for (const PixelBox& r : GetParam().untouched)
    EXPECT_FALSE(Touches(rects, r)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  if (GetParam().whole) {
    // Stops the test on a wrong count, since rects[0] must not be read from an empty vector.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], kFrame);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamageCases, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  // GoogleTest accepts only letters, digits and underscores in these names, and they must be
  // unique, so two cases may not differ in punctuation alone.
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Growing over one inexact op can reach the next: the rectangles settle only once every inexact op
// they reach lies inside one of them.
TEST(Damage, GrowingOverInexactOpsSettlesOnAChain) {
  DrawList ops;
  // Each link overlaps just its neighbours: link 0 spans x 20 to 80, link 1 60 to 120, link 2
  // starts at 100. The starting rectangle touches link 0 only, so the far end is reached step by
  // step.
  for (int i = 0; i < 6; ++i) Fan(ops, {20 + 40 * i, 100 + 30 * i, 60, 50}, false);
  Fan(ops, {400, 800, 40, 40}, false);
  const std::vector<PixelBox> rects = SettleDamage({{25, 105, 5, 5}}, ops, kFrame);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Covers(rects, ops[size_t(i)].bounds)) << "link " << i;
  EXPECT_FALSE(Touches(rects, ops[6].bounds));
}

}  // namespace
}  // namespace engine
