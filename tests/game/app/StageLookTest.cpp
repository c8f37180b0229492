// The stage as a player sees it, measured on rendered frames of the real home scene in every theme:
// controls stand out from what lies behind them, the performers stand well above the size of their
// buttons with the controls beside or below them, the muted picture has the live figure's size and
// stance, the slot controls' touch targets are large without reaching a neighbour's, and the idle
// creature is back in its place soon after a remove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OfflineAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Settings.h"
#include "engine/platform/TempDir.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "game/app/Content.h"
#include "game/app/GameClasses.h"
#include "game/app/HomeScene.h"
#include "game/data/CharacterConfigSO.h"
#include "game/stage/CharacterAnimController.h"
#include "game/stage/CharacterController.h"
#include "game/stage/MidiController.h"
#include "game/stage/ScreenInGame.h"
#include "game/stage/SoundUIItem.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;  // one pixel a canvas unit

// A frame's pixels (0xAARRGGBB) and which of them one element paints.
using Frame = std::vector<uint32_t>;

double Luminance(uint32_t p) {
  auto channel = [](uint32_t byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(p >> 16 & 255) + 0.7152 * channel(p >> 8 & 255) + 0.0722 * channel(p & 255);
}

double ContrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Box {
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
  double width() const { return x1 - x0 + 1; }
  double height() const { return y1 - y0 + 1; }
};

class StageLookTest : public ::testing::TestWithParam<ThemeEnum> {
 protected:
  void SetUp() override {
    engine::Log::SetPrintToStderr(false);
    // The stage's own controls: the ad controllers in test mode, so no MREC overlay covers the palette.
    engine.settings().Set("AdsManager.isDebug", "true");
    engine.settings().Set("SecondaryAdsManager.isDebug", "true");
    // Mesh layers drawn on workers, as on a desktop with cores to spare, whatever this machine has.
    engine.settings().Set("Render.meshWorkers", "3");
    folder = mixstage::FindContentFolder(engine.settings());
    if (!std::filesystem::exists(folder / "catalogue.json")) GTEST_SKIP() << "the content is not built in " << folder;
    std::vector<std::string> errors;
    std::optional<mixstage::Content> loaded = mixstage::LoadContent(folder, errors);
    ASSERT_TRUE(loaded) << (errors.empty() ? "" : errors.front());
    content = std::move(*loaded);
    mixstage::InstallContentLoaders(engine.resources(), folder);
    mixstage::AddCatalogueAssets(engine.resources(), content.catalogue);
    mixstage::RegisterGameClasses(engine.classes());
    loader = mixstage::InstallSceneLoader(engine, folder);
    const ThemeEnum theme = GetParam();
    engine.scenes().Register("Home", [this, theme](engine::Scene& s) {
      std::vector<std::string> problems;
      EXPECT_TRUE(mixstage::BuildHomeScene(s, *loader, theme, problems)) << ::testing::PrintToString(problems);
    });
    engine.scenes().LoadScene("Home");
    engine.StepSimFrame();
    stage = engine.scenes().FindActiveComponent<ScreenInGame>();
    ASSERT_NE(stage, nullptr);
    sounds = content.catalogue.Characters->GetAllDataTheme(theme);
  }

  Frame Draw() {
    renderer.Draw();
    Frame frame(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) frame[size_t(y) * kWidth + x] = target.PixelAt(x, y);
    return frame;
  }
  // The frame as it is, and where `node` paints in it (the pixels that change when it is hidden).
  std::pair<Frame, std::vector<bool>> Painted(engine::Node* node) {
    Frame shown = Draw();
    node->SetActive(false);
    Frame hidden = Draw();
    node->SetActive(true);
    std::vector<bool> mask(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) mask[i] = shown[i] != hidden[i];
    return {std::move(shown), std::move(mask)};
  }
  static Box BoxOf(const std::vector<bool>& mask) {
    Box box;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (mask[size_t(y) * kWidth + x]) {
          box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
          box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
        }
    return box;
  }
  // How far each pixel near the element lies from its edge: inside (1 at the edge, growing inwards)
  // and outside (1 just beyond it); 0 beyond `reach`.
  static std::vector<int> EdgeDistance(const std::vector<bool>& mask, const Box& box, bool inside, int reach) {
    std::vector<int> distance(mask.size(), 0);
    std::deque<size_t> queue;
    const int x0 = std::max(0, box.x0 - reach - 1), x1 = std::min(kWidth - 1, box.x1 + reach + 1);
    const int y0 = std::max(0, box.y0 - reach - 1), y1 = std::min(kHeight - 1, box.y1 + reach + 1);
    auto in = [&](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const size_t i = size_t(y) * kWidth + x;
        if (mask[i] != inside) queue.push_back(i), distance[i] = -1;  // the other side is the source
      }
    while (!queue.empty()) {
      const size_t i = queue.front();
      queue.pop_front();
      const int x = int(i % kWidth), y = int(i / kWidth), d = std::max(0, distance[i]);
      if (d >= reach) continue;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        if (!in(x + dx, y + dy)) continue;
        const size_t n = size_t(y + dy) * kWidth + x + dx;
        if (mask[n] != inside || distance[n] != 0) continue;
        distance[n] = d + 1;
        queue.push_back(n);
      }
    }
    for (int& d : distance) d = std::max(0, d);
    return distance;
  }
  // The share of the pixels just behind the element (4 pixels around its edges) that one of its edge
  // rings stands out from at 3:1 or more. A ring is the pixels at one distance from the edge (1 to 9
  // pixels inwards), its colour their median luminance. An outline of a dark and a light rim stands
  // out from anything behind it; a colour that merely differs from its surroundings does not.
  static double ShareStandingOut(const Frame& frame, const std::vector<bool>& mask) {
    const Box box = BoxOf(mask);
    if (box.empty()) return 0;
    constexpr int kDepth = 9;
    const std::vector<int> inner = EdgeDistance(mask, box, true, kDepth), outer = EdgeDistance(mask, box, false, 4);
    std::vector<std::vector<double>> rings(kDepth);
    std::vector<double> behind;
    for (size_t i = 0; i < frame.size(); ++i) {
      if (outer[i] > 0) behind.push_back(Luminance(frame[i]));
      if (inner[i] > 0) rings[size_t(inner[i] - 1)].push_back(Luminance(frame[i]));
    }
    std::vector<double> ring_colours;
    for (auto& ring : rings) {
      if (ring.empty()) continue;
      std::nth_element(ring.begin(), ring.begin() + ring.size() / 2, ring.end());
      ring_colours.push_back(ring[ring.size() / 2]);
    }
    if (behind.empty() || ring_colours.empty()) return 0;
    int standing_out = 0;
    for (double b : behind) {
      double best = 0;
      for (double ring : ring_colours) best = std::max(best, ContrastRatio(ring, b));
      standing_out += best >= 3.0;
    }
    return double(standing_out) / double(behind.size());
  }
  MidiController* Slot(size_t i) { return stage->_midiControllerList.at(i).get(); }
  engine::Node* Performer(size_t i) { return Slot(i)->_characterController->node(); }
  // Where each of `nodes` paints over the frame as it is: the pixels that change when it alone is hidden.
  std::vector<std::vector<bool>> PaintedEach(const std::vector<engine::Node*>& nodes) {
    const Frame shown = Draw();
    std::vector<std::vector<bool>> masks;
    for (engine::Node* node : nodes) {
      node->SetActive(false);
      const Frame hidden = Draw();
      node->SetActive(true);
      std::vector<bool> mask(shown.size());
      for (size_t i = 0; i < shown.size(); ++i) mask[i] = shown[i] != hidden[i];
      masks.push_back(std::move(mask));
    }
    return masks;
  }
  // Puts `count` sounds from `first` on slots 0, 1, ... in their "idle" pose, the rest of the slots empty.
  void FillStage(size_t first, size_t count) {
    for (size_t i = 0; i < stage->_midiControllerList.size(); ++i)
      if (Slot(i)->HasMidi()) Slot(i)->ClickRemove();
    engine.StepSimFrames(70);
    for (size_t i = 0; i < count; ++i) {
      Slot(i)->AddCharacter(sounds[first + i]);
      Performer(i)->GetComponent<CharacterAnimController>()->_characterSkeleton->SetAnimation("idle", true);
    }
    engine.StepSimFrame();
  }
  // Rests the back row (slots 0 to 3) and the front row at the top or the bottom of their resting range.
  void RestRows(bool back_low, bool front_low) {
    for (size_t i = 0; i < stage->_midiControllerList.size(); ++i)
      Slot(i)->_rtAnimation->anchored_position.y = (i < 4 ? back_low : front_low) ? Slot(i)->_lowHeight : 0;
    engine.StepSimFrame();
  }
  // Frame rows (y down from the top) of world heights: 96 pixels a world unit, 0 in the middle.
  static double Row(float world_y) { return kHeight / 2.0 - world_y * 96.0; }
  engine::Node* Child(engine::Component* root, const std::string& path) { return root->node()->Find(path); }

  testutil::TempDir data;
  engine::Engine engine{engine::EngineConfig{data.path().string(), "look-test-device"}};
  engine::Audio audio{engine, std::make_unique<engine::OfflineAudioBackend>()};
  engine::OffscreenTarget target{engine, kWidth, kHeight};
  engine::SdlRenderer renderer{engine, target, false};
  std::filesystem::path folder;
  mixstage::Content content;
  std::shared_ptr<engine::SceneLoader> loader;
  ScreenInGame* stage = nullptr;
  std::vector<const CharacterSoundData*> sounds;
};

// The locked badges, the mute and solo markers and a slot's three buttons all have an edge that
// stands out at 3:1 or more from the picture behind them, all round.
TEST_P(StageLookTest, ControlsStandOutFromWhatLiesBehindThem) {
  for (size_t i = 0; i < 3; ++i) Slot(i)->AddCharacter(sounds[i]);
  engine.StepSimFrames(2);
  Slot(0)->ClickMute();
  Slot(2)->ClickSolo();  // mutes the others; slot 1 shows its mute marker as well
  engine.StepSimFrames(2);
  std::vector<std::pair<std::string, engine::Node*>> elements = {
      {"mute marker", Child(Slot(0), "_rtAnimation/_goButtons/_goMuteActive")},
      {"solo marker", Child(Slot(2), "_rtAnimation/_goButtons/_goSoloActive")},
      {"mute button", Child(Slot(2), "_rtAnimation/_goButtons/_btnMute")},
      {"solo button", Child(Slot(0), "_rtAnimation/_goButtons/_btnSolo")},
      {"remove button", Child(Slot(0), "_rtAnimation/_goButtons/_btnRemove")}};
  int locked = 0;
  for (auto& cell : stage->_soundUIItemList)
    if (engine::Node* badge = cell->_btnUnlock ? cell->_btnUnlock->node() : nullptr;
        badge && badge->active_in_hierarchy()) {
      elements.push_back({"locked badge " + cell->node()->name(), badge->Find("Badge")});
      ++locked;
    }
  EXPECT_GE(locked, 2) << "every theme locks two or three sounds";
  for (auto& [name, node] : elements) {
    ASSERT_NE(node, nullptr) << name;
    ASSERT_TRUE(node->active_in_hierarchy()) << name;
    auto [frame, mask] = Painted(node);
    EXPECT_GE(ShareStandingOut(frame, mask), 0.95) << name;
  }
}

// The figures' heights on the stage before they grew, in canvas units (pixels of a 1080 x 1920
// frame), each performer in its "idle" pose as the next test measures it: the stage drew a skeleton
// unit as 0.8 canvas units, so every figure was about the size of one of its 120-unit buttons.
const std::map<ThemeEnum, std::map<std::string, double>> kHeightsBefore = {{ThemeEnum::Theme1,
                                                                            {{"blue", 176},
                                                                             {"brown", 133},
                                                                             {"green", 146},
                                                                             {"hat", 150},
                                                                             {"mint", 126},
                                                                             {"navi", 192},
                                                                             {"orange", 180},
                                                                             {"ufo", 131},
                                                                             {"white", 168},
                                                                             {"yellow", 140}}},
                                                                           {ThemeEnum::Theme2,
                                                                            {{"blue", 176},
                                                                             {"brown", 126},
                                                                             {"green", 146},
                                                                             {"hat", 151},
                                                                             {"mint", 126},
                                                                             {"navi", 179},
                                                                             {"orange", 180},
                                                                             {"ufo", 117},
                                                                             {"white", 168},
                                                                             {"yellow", 127}}},
                                                                           {ThemeEnum::Theme3,
                                                                            {{"grey", 125},
                                                                             {"pin", 183},
                                                                             {"pink", 191},
                                                                             {"purple", 192},
                                                                             {"red", 138},
                                                                             {"sun", 212},
                                                                             {"tree", 176},
                                                                             {"white", 168},
                                                                             {"yellow", 141}}},
                                                                           {ThemeEnum::Theme4,
                                                                            {{"grey", 156},
                                                                             {"navi", 224},
                                                                             {"pin", 184},
                                                                             {"pink", 192},
                                                                             {"purple", 224},
                                                                             {"red", 164},
                                                                             {"robot", 168},
                                                                             {"tree", 176},
                                                                             {"ufo", 163}}},
                                                                           {ThemeEnum::Theme5,
                                                                            {{"blue", 177},
                                                                             {"brown", 126},
                                                                             {"grey", 123},
                                                                             {"mint", 126},
                                                                             {"navi", 190},
                                                                             {"pc", 134},
                                                                             {"robot", 169},
                                                                             {"ufo", 123}}},
                                                                           {ThemeEnum::Theme6,
                                                                            {{"blue", 177},
                                                                             {"brown", 134},
                                                                             {"green", 146},
                                                                             {"grey", 126},
                                                                             {"mint", 127},
                                                                             {"pc", 133},
                                                                             {"purple", 193},
                                                                             {"sun", 212},
                                                                             {"tree", 176}}}};
// The slots' idle creature, measured the same way.
constexpr double kIdleCreatureHeightBefore = 106;

// Every performer of the theme stands at least 1.4 times as tall as it did, and so does the idle
// creature of an empty slot; a performer the theme did not have then is held to 1.4 times the
// theme's shortest figure of then.
TEST_P(StageLookTest, PerformersAndTheIdleCreatureStandFortyPercentTallerThanBefore) {
  const auto& before = kHeightsBefore.at(GetParam());
  double shortest = 1e9;
  for (auto& [name, height] : before) shortest = std::min(shortest, height);
  for (size_t first = 0; first < sounds.size(); first += 7) {
    const size_t count = std::min<size_t>(7, sounds.size() - first);
    FillStage(first, count);
    for (size_t i = 0; i < count; ++i) {
      const std::string name = std::filesystem::path(sounds[first + i]->SkeletonData.Path).stem().string();
      const Box box = BoxOf(Painted(Performer(i)).second);
      ASSERT_FALSE(box.empty()) << name;
      const auto known = before.find(name);
      const double then = known != before.end() ? known->second : shortest;
      EXPECT_GE(box.height(), 1.4 * then) << name << " on slot " << i;
    }
  }
  FillStage(0, 0);
  engine::Node* creature = Child(Slot(0), "_rtAnimation/_idleSkeleton");
  creature->GetComponent<engine::SkeletonAnimation>()->SetAnimation("idle", true);
  engine.StepSimFrame();
  const Box box = BoxOf(Painted(creature).second);
  EXPECT_GE(box.height(), 1.4 * kIdleCreatureHeightBefore) << "the idle creature";
}

// With seven performers on stage, each slot's controls (buttons and markers) stand beside or below
// the figures: no control covers more than 2 % of any figure, nor any figure more than 2 % of another
// slot's controls, with the rows as close as their resting heights bring them; and at either end of
// those heights the figures stay clear of the native card above the stage and of the palette below.
TEST_P(StageLookTest, ControlsStandBesideOrBelowTheFiguresNeverOverThem) {
  const Box native = [&] {
    Box b;
    for (const engine::Vec3& c : stage->_goNative->GetComponent<engine::RectTransform>()->GetWorldCorners())
      b.y0 = std::min(b.y0, int(Row(c.y))), b.y1 = std::max(b.y1, int(Row(c.y)));
    return b;
  }();
  double palette_top = kHeight;
  for (auto& cell : stage->_soundUIItemList)
    for (const engine::Vec3& corner : cell->node()->GetComponent<engine::RectTransform>()->GetWorldCorners())
      palette_top = std::min(palette_top, Row(corner.y));
  for (size_t first = 0; first < sounds.size(); first += 7) {
    const size_t count = std::min<size_t>(7, sounds.size() - first);
    FillStage(first, count);
    // The rows closest together: the back row at the bottom of its resting range, the front at the top.
    RestRows(true, false);
    std::vector<engine::Node*> figures, controls;
    for (size_t i = 0; i < count; ++i) figures.push_back(Performer(i)), controls.push_back(Slot(i)->_goButtons.get());
    // Each figure with every control hidden, then each slot's controls (markers on) with every figure hidden.
    for (engine::Node* n : controls) n->SetActive(false);
    const auto figure_masks = PaintedEach(figures);
    for (engine::Node* n : controls) n->SetActive(true);
    for (engine::Node* n : figures) n->SetActive(false);
    for (size_t i = 0; i < count; ++i) Slot(i)->_goMuteActive->SetActive(true), Slot(i)->_goSoloActive->SetActive(true);
    const auto control_masks = PaintedEach(controls);
    for (size_t i = 0; i < count; ++i)
      Slot(i)->_goMuteActive->SetActive(false), Slot(i)->_goSoloActive->SetActive(false);
    for (engine::Node* n : figures) n->SetActive(true);
    for (size_t i = 0; i < count; ++i) {
      const std::string name = sounds[first + i]->SkeletonData.Path;
      const Box box = BoxOf(figure_masks[i]);
      ASSERT_FALSE(box.empty()) << name;
      // Each row at its other end: the back row up against the native card, the front row down by the palette.
      const int shift = int(std::lround(i < 4 ? Slot(i)->_lowHeight : -Slot(i)->_lowHeight));
      EXPECT_GT(box.y0 + shift, native.y1) << name << " on slot " << i << " reaches the native card";
      EXPECT_LT(box.y1 + shift, palette_top) << name << " on slot " << i << " reaches the palette";
      const double figure_pixels = std::count(figure_masks[i].begin(), figure_masks[i].end(), true);
      for (size_t j = 0; j < count; ++j) {
        double both = 0;
        for (size_t k = 0; k < figure_masks[i].size(); ++k) both += figure_masks[i][k] && control_masks[j][k];
        const double control_pixels = std::count(control_masks[j].begin(), control_masks[j].end(), true);
        EXPECT_LE(both / figure_pixels, 0.02) << name << " on slot " << i << " under slot " << j << "'s controls";
        // A slot draws its controls over its own performer; another slot's figure could hide them.
        if (j != i)
          EXPECT_LE(both / control_pixels, 0.02) << "slot " << j << "'s controls under " << name << " on slot " << i;
      }
    }
  }
}

// Muting swaps the live figure for its picture: the picture covers the same box, within 5 % of the
// figure's size, in every theme and for performers of every role; solo shows the live figure again.
TEST_P(StageLookTest, MutedPictureHasTheLiveFiguresSizeAndStance) {
  for (size_t i = 0; i < std::min<size_t>(sounds.size(), 7); ++i) {
    MidiController* slot = Slot(i);
    slot->AddCharacter(sounds[i]);
    auto* anim = Child(slot, "_rtAnimation/_characterController")->GetComponent<CharacterAnimController>();
    anim->_characterSkeleton->SetAnimation("idle", true);
    engine.StepSimFrame();
    engine::Node* performer = anim->node();
    const Box live = BoxOf(Painted(performer).second);
    slot->HandleMute();
    engine.StepSimFrame();
    const Box muted = BoxOf(Painted(performer).second);
    SCOPED_TRACE(sounds[i]->SkeletonData.Path);
    ASSERT_FALSE(live.empty() || muted.empty());
    EXPECT_NEAR(muted.width(), live.width(), 0.05 * live.width());
    EXPECT_NEAR(muted.height(), live.height(), 0.05 * live.height());
    EXPECT_NEAR(muted.x0 + muted.width() / 2, live.x0 + live.width() / 2, 0.05 * live.width());
    EXPECT_NEAR(muted.y1, live.y1, 0.05 * live.height()) << "the feet stand on the same spot";
    // Solo brings the live figure back at its own size, whichever slot was soloed before.
    slot->ClickSolo();
    engine.StepSimFrame();
    const Box solo = BoxOf(Painted(performer).second);
    EXPECT_NEAR(solo.height(), live.height(), 0.05 * live.height()) << "solo";
    EXPECT_NEAR(solo.y1, live.y1, 0.05 * live.height()) << "solo";
    slot->ClickSolo();
    slot->HandleMute();
  }
}

// The controls' touch targets: at least 40 dp on a 1080-pixel phone (107 canvas units at 2.67
// pixels a dp) and never overlapping another slot's, the big remove target over the figure included,
// wherever in their resting range the two slots stand.
TEST_P(StageLookTest, SlotControlsAreLargeTargetsThatNeverReachANeighboursOnes) {
  struct Target {
    size_t slot;
    std::string name;
    std::array<engine::Vec3, 4> corners;
    float drop = 0;  // world units the slot can rest below where it stands now
  };
  // World units to canvas units: the canvas is 1920 units over the camera's 20.
  constexpr float kCanvasPerWorld = 96;
  std::vector<Target> targets;
  for (size_t i = 0; i < stage->_midiControllerList.size(); ++i)
    for (const char* name : {"_btnMute", "_btnSolo", "_btnRemove", "_btnRemoveBig"}) {
      engine::Node* button = Child(Slot(i), std::string("_rtAnimation/_goButtons/") + name);
      ASSERT_NE(button, nullptr);
      const float rest = Slot(i)->_rtAnimation->anchored_position.y;
      targets.push_back({i, name, button->GetComponent<engine::RectTransform>()->GetWorldCorners(),
                         (rest - Slot(i)->_lowHeight) / kCanvasPerWorld});
    }
  auto extent = [](const Target& t, int axis) {
    float lo = 1e9f, hi = -1e9f;
    for (const engine::Vec3& c : t.corners) lo = std::min(lo, axis ? c.y : c.x), hi = std::max(hi, axis ? c.y : c.x);
    return std::pair{lo, hi};
  };
  // The heights a target covers over its slot's resting range (from the top of it down to the bottom).
  auto swept = [&](const Target& t) {
    auto [lo, hi] = extent(t, 1);
    const float top = Slot(t.slot)->_rtAnimation->anchored_position.y / -kCanvasPerWorld;
    return std::pair{lo - t.drop, hi + std::max(0.0f, top)};
  };
  for (const Target& t : targets) {
    EXPECT_GE((extent(t, 0).second - extent(t, 0).first) * kCanvasPerWorld, 107) << "slot " << t.slot << " " << t.name;
    EXPECT_GE((extent(t, 1).second - extent(t, 1).first) * kCanvasPerWorld, 107) << "slot " << t.slot << " " << t.name;
  }
  for (const Target& a : targets)
    for (const Target& b : targets) {
      if (a.slot >= b.slot) continue;
      const bool apart = extent(a, 0).second <= extent(b, 0).first || extent(b, 0).second <= extent(a, 0).first ||
                         swept(a).second <= swept(b).first || swept(b).second <= swept(a).first;
      EXPECT_TRUE(apart) << "slot " << a.slot << " " << a.name << " reaches slot " << b.slot << " " << b.name;
    }
}

// After a remove the performer drops away and the idle creature comes back up: 1.5 s later it stands
// in its slot, above the palette (it used to be drawn where the slot was when the performer last drew:
// at the bottom of its drop).
TEST_P(StageLookTest, IdleCreatureIsBackAboveThePaletteSoonAfterARemove) {
  for (size_t i : {1u, 5u}) Slot(i)->AddCharacter(sounds[i]);
  engine.StepSimFrames(60);
  Draw();
  for (size_t i : {1u, 5u}) Slot(i)->ClickRemove();
  // Drawn frame by frame, as a window does, while the performer drops away and the creature returns.
  for (int frame = 0; frame < 90; ++frame) {
    engine.StepSimFrame();
    if (frame < 40) renderer.Draw();
  }
  // Frame rows (y down from the top) of world heights: 96 pixels a world unit, 0 in the middle.
  auto row = [](float world_y) { return kHeight / 2.0 - world_y * 96.0; };
  double palette_top = kHeight;
  for (auto& cell : stage->_soundUIItemList)
    for (const engine::Vec3& corner : cell->node()->GetComponent<engine::RectTransform>()->GetWorldCorners())
      palette_top = std::min(palette_top, row(corner.y));
  for (size_t i : {1u, 5u}) {
    engine::Node* creature = Child(Slot(i), "_rtAnimation/_idleSkeleton");
    ASSERT_TRUE(creature->active_in_hierarchy());
    const Box box = BoxOf(Painted(creature).second);
    ASSERT_FALSE(box.empty()) << "slot " << i << ": no creature drawn";
    EXPECT_LT(box.y1, palette_top) << "slot " << i << ": the creature is still below the stage";
    // Inside its slot's hit box.
    const auto slot = Child(Slot(i), "Hitbox")->GetComponent<engine::RectTransform>()->GetWorldCorners();
    EXPECT_GT((box.y0 + box.y1) / 2.0, row(slot[1].y)) << "slot " << i;
    EXPECT_LT((box.y0 + box.y1) / 2.0, row(slot[0].y)) << "slot " << i;
  }
}

// The renderer's shortcuts (copies of pictures at their drawn size, nothing drawn for what is fully
// transparent, no clear under the covering background) keep every pixel of the stage: frames at the
// benchmark's 540 x 960, drawn with and without them, while seven performers join and play, one is
// muted and one plays solo.
TEST_P(StageLookTest, ShortcutsKeepEveryPixelOfTheStage) {
  engine::OffscreenTarget fast_target{engine, 540, 960}, plain_target{engine, 540, 960};
  engine::SdlRenderer fast{engine, fast_target, false}, plain{engine, plain_target, false};
  plain.set_shortcuts(false);
  auto expect_same = [&](const std::string& when) {
    fast.Draw();
    plain.Draw();
    int differing = 0;
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < 540; ++x) differing += fast_target.PixelAt(x, y) != plain_target.PixelAt(x, y);
    EXPECT_EQ(differing, 0) << when;
  };
  expect_same("the empty stage");
  engine.StepSimFrame();
  expect_same("the empty stage, once copies are made");
  for (size_t i = 0; i < std::min<size_t>(sounds.size(), 7); ++i) Slot(i)->AddCharacter(sounds[i]);
  for (int frame = 0; frame < 6; ++frame) {
    engine.StepSimFrames(3);
    expect_same("performers joining, frame " + std::to_string(3 * frame));
  }
  Slot(0)->ClickMute();
  Slot(2)->ClickSolo();
  for (int frame = 0; frame < 3; ++frame) {
    engine.StepSimFrames(2);
    expect_same("after a mute and a solo, frame " + std::to_string(2 * frame));
  }
}

// The performers' layers drawn side by side on worker threads leave every pixel as drawing them one
// by one on the frame loop: the same frames at the phone's 1080 x 1920 from a renderer without
// workers and one with three (both with the shortcuts on, so kept layers and damage are in play),
// while seven performers join and play, one is muted, one plays solo and one leaves.
TEST_P(StageLookTest, MeshWorkersKeepEveryPixelOfTheStage) {
  constexpr int kW = 1080, kH = 1920;
  engine::OffscreenTarget alone_target{engine, kW, kH}, shared_target{engine, kW, kH};
  engine.settings().Set("Render.meshWorkers", "0");
  engine::SdlRenderer alone{engine, alone_target, false};
  engine.settings().Set("Render.meshWorkers", "3");
  engine::SdlRenderer shared{engine, shared_target, false};
  auto expect_same = [&](const std::string& when) {
    alone.Draw();
    shared.Draw();
    int differing = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (alone_target.PixelAt(x, y) != shared_target.PixelAt(x, y) && differing++ == 0) first_x = x, first_y = y;
    EXPECT_EQ(differing, 0) << when << ": first at (" << first_x << ", " << first_y << ")";
  };
  expect_same("the empty stage");
  for (size_t i = 0; i < std::min<size_t>(sounds.size(), 7); ++i) Slot(i)->AddCharacter(sounds[i]);
  for (int frame = 0; frame < 8; ++frame) {
    engine.StepSimFrames(3);
    expect_same("performers joining, frame " + std::to_string(3 * frame));
  }
  Slot(0)->ClickMute();
  Slot(2)->ClickSolo();
  for (int frame = 0; frame < 4; ++frame) {
    engine.StepSimFrame();
    expect_same("after a mute and a solo, frame " + std::to_string(frame));
  }
  Slot(4)->ClickRemove();
  engine.StepSimFrames(2);
  expect_same("one performer gone");
  engine.StepSimFrames(60);
  expect_same("a second later");
}

INSTANTIATE_TEST_SUITE_P(Themes, StageLookTest,
                         ::testing::Values(ThemeEnum::Theme1, ThemeEnum::Theme2, ThemeEnum::Theme3, ThemeEnum::Theme4,
                                           ThemeEnum::Theme5, ThemeEnum::Theme6),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
