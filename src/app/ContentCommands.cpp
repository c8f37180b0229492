// `mixstage check-content` and `mixstage preview-content DIR`: prove the generated content against the
// catalogue's rules, and draw one contact sheet per theme to look at.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/ProgramSettings.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonJson.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/Content.h"
#include "game/app/SceneCheck.h"
#include "game/data/CatalogueCheck.h"
#include "game/data/CatalogueLoader.h"
#include "game/data/ClipCheck.h"
#include "game/data/ContentCheck.h"
#include "game/data/Enums.h"

namespace mixstage {
namespace {

namespace fs = std::filesystem;

// Needs options already filled in by Resolve, since an empty content or catalogue path is used
// here as it stands. The checker is handed over by pointer and lives only for this call. An empty
// result means the catalogue could not be loaded, with the reasons in `problems`.
std::optional<Catalogue> LoadWithFiles(const ContentOptions& options, std::vector<std::string>& problems) {
  ContentFileChecker files = MakeContentFileChecker(options.content);
  return LoadCatalogue(options.catalogue, &problems, &files);
}

// The folder and catalogue the command reads, filled in as every command finds them; false (the lines
// on stderr) for a bad --set or a --content that contradicts --set Content.Folder.
bool Resolve(const char* command, ContentOptions& options) {
  engine::Settings settings;
  std::vector<std::string> refused;
  for (const std::string& s : options.settings)
    if (!settings.Parse(s)) refused.push_back("\"" + engine::ClipForMessage(s) + "\" is not a key=value assignment");
  // The settings check runs only once every assignment has parsed, so `refused` holds either
  // syntax errors or refused values, never both.
  if (refused.empty()) refused = CheckProgramSettings(settings);
  for (const std::string& line : refused) std::fprintf(stderr, "%s: --set %s\n", command, line.c_str());
  if (!refused.empty()) return false;
  if (!options.content.empty()) {
    // The folders are compared as text, so "content" and "./content" count as different, while the
    // same spelling given twice passes.
    if (settings.Has(kContentFolderSetting) && settings.Get(kContentFolderSetting) != options.content) {
      std::fprintf(stderr, "%s: --content %s and --set %s=%s name different folders\n", command,
                   options.content.c_str(), kContentFolderSetting, settings.Get(kContentFolderSetting).c_str());
      return false;
    }
    // Stored before FindContentFolder runs, so that --content takes the setting's place in the
    // search, ahead of the environment variable.
    settings.Set(kContentFolderSetting, options.content);
  }
  options.content = FindContentFolder(settings).string();
  // Must follow the line above: the default catalogue lies in the folder that was found, not in
  // the one that was typed.
  if (options.catalogue.empty()) options.catalogue = (fs::path(options.content) / "catalogue.json").string();
  return true;
}

}  // namespace

// Returns 2 when the settings are refused or the catalogue does not load, 1 when any problem was
// listed, otherwise 0. Problems go to stdout, refused settings to stderr.
int RunCheckContent(ContentOptions options) {
  engine::Log::SetPrintToStderr(false);
  if (!Resolve("check-content", options)) return 2;
  std::vector<std::string> problems;
  std::optional<Catalogue> catalogue = LoadWithFiles(options, problems);
  // The four checks share one list and none stops the next, so a single run reports everything.
  // Problems noted while loading stay in the list and count too, even when the catalogue loaded.
  if (catalogue) {
    CheckCatalogue(*catalogue, problems, nullptr);
    CheckGeneratedContent(*catalogue, options.content, problems);
    CheckClips(*catalogue, options.content, problems);
    CheckSceneFiles(*catalogue, options.content, problems);
  }
  // Printed before the catalogue test, so the reasons for a failed load appear ahead of the line
  // that announces it.
  for (auto& p : problems) std::printf("%s\n", p.c_str());
  if (!catalogue) {
    std::printf("check-content: the catalogue %s could not be loaded\n", options.catalogue.c_str());
    return 2;
  }
  // The loudness and brightness figures are for reading only: they add nothing to `problems` and
  // leave the exit status alone.
  for (auto& card : catalogue->Thumbs->GetAllData()) {
    const StageMix one = LoudestSevenMix(*catalogue, card->Theme, 1, options.content);
    const StageMix two = LoudestSevenMix(*catalogue, card->Theme, 2, options.content);
    // limiting_db is printed behind a literal minus sign, so a value of 2.5 shows as -2.5 dB.
    std::printf(
        "%s (%s, %zu sounds, cycle %.4f s): loudest seven peak %.3f, limited %.3f (-%.1f dB) in verse 1; "
        "%.3f, limited %.3f (-%.1f dB) in verse 2\n",
        std::string(NameOf(card->Theme)).c_str(), card->Name.c_str(),
        catalogue->Characters->GetAllDataTheme(card->Theme).size(), card->CycleTime, one.peak, one.limited_peak,
        one.limiting_db, two.peak, two.limited_peak, two.limiting_db);
    // share is a fraction of the energy: 0.125 prints as 12.5 %.
    const HissMix hiss_one = BrightestSevenMix(*catalogue, card->Theme, 1, options.content);
    const HissMix hiss_two = BrightestSevenMix(*catalogue, card->Theme, 2, options.content);
    std::printf("%s: the brightest seven carry %.1f %% (verse 1) and %.1f %% (verse 2) of their energy above %.0f Hz\n",
                std::string(NameOf(card->Theme)).c_str(), hiss_one.share * 100, hiss_two.share * 100, kHissHz);
  }
  std::printf("check-content: %zu problem(s)\n", problems.size());
  return problems.empty() ? 0 : 1;
}

namespace {

constexpr int kSheetWidth = 1080;
constexpr int kSheetHeight = 1920;

// Fits the picture inside `size` without distorting it. The node is returned so that a caller can
// change this, as the background does.
engine::Node* AddPicture(engine::Engine& e, engine::Node* parent, const fs::path& file, engine::Vec2 at,
                         engine::Vec2 size) {
  engine::Node* n = parent->AddChild(file.stem().string());
  n->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, size, at);
  auto* image = n->AddComponent<engine::Image>();
  image->sprite = file.string();
  image->preserve_aspect = true;
  return n;
}

// The box is 1.6 times the font size in height, so size 48 gets 76.8 units for its line.
void AddLabel(engine::Node* parent, const std::string& text, engine::Vec2 at, int size) {
  engine::Node* n = parent->AddChild("Label");
  n->AddComponent<engine::RectTransform>()->SetFixed({0.5f, 0.5f}, {1000, float(size) * 1.6f}, at);
  auto* t = n->AddComponent<engine::Text>();
  t->text = text;
  t->font_size = size;
  t->color = {1, 1, 1, 1};
}

// One theme's sheet: background, card, stage art, every icon in both states, every performer posed
// halfway through verse 1.
bool DrawSheet(const Catalogue& catalogue, const ThumbConfigItem& card, const ContentOptions& options,
               const fs::path& out) {
  // Each sheet gets an engine of its own, so no scene or clock carries over from the previous
  // theme. The target and renderer refer to the engine and are declared after it, so they are
  // destroyed first.
  engine::Engine e;
  engine::OffscreenTarget target(e, kSheetWidth, kSheetHeight);
  if (!target.ok()) return false;
  engine::SdlRenderer renderer(e, target, false);
  engine::Scene* scene = e.scenes().CreateScene("Sheet");
  scene->CreateRoot("Main Camera")->AddComponent<engine::Camera>();
  engine::Node* canvas = scene->CreateRoot("Canvas");
  canvas->AddComponent<engine::Canvas>();
  // The string converts to a temporary path, which this reference keeps alive until the function
  // returns.
  const fs::path& root = options.content;
  // Painted skeletons name their atlases by resource path, as the game does.
  InstallContentLoaders(e.resources(), root);
  const std::string theme(NameOf(card.Theme));
  engine::Node* bg = AddPicture(e, canvas, root / card.BG.Path, {0, 0}, {1080, 1920});
  // The background is stretched to cover the whole sheet, whatever its proportions.
  bg->GetComponent<engine::Image>()->preserve_aspect = false;
  AddPicture(e, canvas, root / card.Icon.Path, {-340, 760}, {300, 300});
  AddLabel(canvas, theme + ": " + card.Name, {150, 820}, 48);

  // Stage art in a grid of tiles.
  const auto& stage = StagePictureNames();
  // Eight tiles to a row; 110-unit tiles at a step of 125 leave gaps of 15. The integer division
  // picks the row: tile 9 is column 1, row 1, at (-315, 430).
  for (size_t i = 0; i < stage.size(); ++i) {
    float x = -440 + float(i % 8) * 125, y = 560 - float(i / 8) * 130;
    AddPicture(e, canvas, root / "art" / theme / std::string(stage[i]), {x, y}, {110, 110});
  }
  // Icons, active and in use, one row of pairs per four sounds.
  auto sounds = catalogue.Characters->GetAllDataTheme(card.Theme);
  // A pair's two icons sit 115 apart and pairs 265 apart, which keeps four pairs within the 1080
  // width. Sound 5 has its active icon at (-185, 100) and the other at (-70, 100).
  for (size_t i = 0; i < sounds.size(); ++i) {
    float x = -450 + float(i % 4) * 265, y = 250 - float(i / 4) * 150;
    AddPicture(e, canvas, root / sounds[i]->IconActive.Path, {x, y}, {105, 105});
    AddPicture(e, canvas, root / sounds[i]->IconDisable.Path, {x + 115, y}, {105, 105});
  }
  // Performers in world space, drawn above the canvas (later roots draw on top).
  std::vector<engine::SkeletonAnimation*> performers;
  // World units here, not canvas units: five columns from -4.2 to 4.2, centred on zero. Performer
  // 6 stands at (-2.1, -7.0).
  for (size_t i = 0; i < sounds.size(); ++i) {
    engine::Node* n = scene->CreateRoot("Performer " + std::to_string(sounds[i]->Index));
    n->local_position = {-4.2f + float(i % 5) * 2.1f, -3.6f - float(i / 5) * 3.4f, 0};
    auto* anim = n->AddComponent<engine::SkeletonAnimation>();
    auto loaded = engine::LoadSkeletonFile(root / sounds[i]->SkeletonData.Path, root);
    // A skeleton that fails to load leaves its place empty, since positions come from the index,
    // and the sheet is still drawn and saved.
    if (!loaded.ok()) {
      std::fprintf(stderr, "preview-content: %s\n", loaded.error.c_str());
      continue;
    }
    // The data goes in first, because the animation is looked up in it by name.
    anim->SetData(loaded.data);
    anim->SetAnimation("Sound_1", true);
    performers.push_back(anim);
  }
  // Counts on 60 simulated frames per second: a cycle of 8 s gives 240 frames, or 4 s. A fraction
  // of a frame is dropped. The frames must run before the snapshot, or the performers would not
  // have reached this pose.
  e.StepSimFrames(int(card.CycleTime * 30));  // halfway through the verse
  return renderer.SaveSnapshot(out.string());
}

}  // namespace

// Returns 2 when nothing could be started, 1 when at least one sheet failed, otherwise 0.
int RunPreviewContent(ContentOptions options, const std::string& out_dir) {
  if (!Resolve("preview-content", options)) return 2;
  std::vector<std::string> problems;
  std::optional<Catalogue> catalogue = LoadWithFiles(options, problems);
  // Problems are shown only when they prevented loading; a catalogue that loads with problems is
  // still drawn, and check-content is the command that lists them.
  if (!catalogue) {
    for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    return 2;
  }
  std::error_code ec;
  // A folder that already exists is not an error, and missing parents are created as well.
  fs::create_directories(out_dir, ec);
  if (ec) {
    std::fprintf(stderr, "preview-content: cannot create %s: %s\n", out_dir.c_str(), ec.message().c_str());
    return 2;
  }
  int status = 0;
  for (auto& card : catalogue->Thumbs->GetAllData()) {
    fs::path out = fs::path(out_dir) / (std::string(NameOf(card->Theme)) + ".png");
    if (!DrawSheet(*catalogue, *card, options, out)) {
      std::fprintf(stderr, "preview-content: could not draw %s\n", out.string().c_str());
      // One failed theme is remembered in the status while the remaining themes are still drawn.
      status = 1;
      continue;
    }
    std::printf("%s\n", out.string().c_str());
  }
  return status;
}

}  // namespace mixstage
