// Content rules of the designed catalogue. The loader only guarantees a readable catalogue; these rules
// guarantee a playable one (every theme a full band, every clip heard somewhere, art where the art
// generator puts it), and are run by the content check and the tests rather than at every start.
#include "game/data/CatalogueCheck.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Every theme fills the palette's ten cells, and a player who never watches an advertisement can still
// fill the stage's seven slots (what the tutorial asks for).
constexpr int kSounds = 10;
// Tied to the other counts: 10 sounds less 7 free ones leaves room for 3 locks, which is
// kMaxLocks. Changing one of the three means revisiting the others.
constexpr int kMinFree = 7;
constexpr int kMinLocks = 2;
constexpr int kMaxLocks = 3;
constexpr float kDayCycle = 4.8f;
constexpr float kNightCycle = 5.3333335f;
// Lets a designer write a rounded cycle. 5.3333 is about 0.00003 from the night cycle and passes;
// 5.33 is about 0.003 away and is reported.
constexpr float kCycleTolerance = 1e-4f;

// The spellings must equal what RoleOfClip returns, since CheckVerse compares the two as text. The
// message in CheckSound repeats this list by hand, so a new role has to be added there too.
constexpr std::array<std::string_view, 6> kRoles = {"beats", "bass", "harmony", "melody", "voices", "effects"};

// The smallest band a theme must offer so any player can build a full mix.
struct RoleMinimum {
  std::string_view role;
  int count;
};
// "effects" is left out, so a theme may do without it. The minimums add up to 6 of the 10 sounds,
// leaving the designer 4 to choose freely.
constexpr std::array<RoleMinimum, 5> kBand = {
    {{"beats", 2}, {"bass", 1}, {"harmony", 1}, {"melody", 1}, {"voices", 1}}};

// The themes that must be complete, checked even if the catalogue never mentions them. IsPlayable
// states the same set as a number range, so the two must change together.
constexpr std::array<ThemeEnum, 6> kThemes = {ThemeEnum::Theme1, ThemeEnum::Theme2, ThemeEnum::Theme3,
                                              ThemeEnum::Theme4, ThemeEnum::Theme5, ThemeEnum::Theme6};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }
std::string ThemeText(ThemeEnum theme) {
  // A value without a name still gives readable text, such as "theme 9", so a bad number in the
  // content can be found from the message.
  std::string_view name = NameOf(theme);
  return name.empty() ? "theme " + std::to_string(static_cast<int>(theme)) : std::string(name);
}

// Seven significant digits drop the float noise: 4.8f prints as "4.8" and the night cycle as
// "5.333333".
std::string Seconds(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

bool IsKnownRole(std::string_view role) {
  for (std::string_view r : kRoles)
    if (r == role) return true;
  return false;
}

// A file stem the art generator can use as a file name on every platform.
bool IsStem(std::string_view stem) {
  if (stem.empty()) return false;
  for (char c : stem)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The stem of "skeletons/<Theme>/<stem>.json", or "" when the path is not on the scheme.
std::string SkeletonStem(const std::string& path, ThemeEnum theme) {
  std::string prefix = "skeletons/" + std::string(NameOf(theme)) + "/";
  const std::string suffix = ".json";
  // Rejects an empty stem and keeps prefix and suffix from overlapping. It also has to come before
  // the suffix comparison, whose start position would wrap around on a path shorter than ".json".
  if (path.size() <= prefix.size() + suffix.size()) return "";
  if (path.compare(0, prefix.size(), prefix) != 0) return "";
  if (path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) return "";
  // With a theme named T the prefix has 12 characters, so "skeletons/T/drum_1.json" (23) leaves 23
  // - 12 - 5 = 6 characters, "drum_1". IsStem then refuses capitals, dots and further slashes, so
  // subfolders are off the scheme.
  std::string stem = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  return IsStem(stem) ? stem : "";
}

std::string ArtPath(ThemeEnum theme, std::string_view file) {
  return "art/" + std::string(NameOf(theme)) + "/" + std::string(file);
}

// What the catalogue says about one theme, gathered on the way through the lists.
struct ThemeFacts {
  // Points into the catalogue, which must stay alive and unchanged while the checker runs. Null
  // means no card has been accepted for the theme yet.
  const ThumbConfigItem* card = nullptr;
  bool night = false;
  // Set only when the card's Family is valid. Until then `night` means nothing, and CheckVerse
  // leaves out the day or night comparison.
  bool family_known = false;
  int sounds = 0;
  std::map<std::string, int> roles;
  // Its keys are always a subset of those in `roles`, because CheckSound raises both counts
  // together; CheckTheme relies on this.
  std::map<std::string, int> locked_roles;
  int locked = 0;
  std::map<std::string, std::string> stems;  // art stem -> label of the sound that uses it
};

// Gathers facts in themes_ and used_ while walking the lists, then judges whole themes and the
// clip set from them. Meant for one Run per object: the facts are not reset, so a second Run would
// report every accepted card as a second card.
class Checker {
 public:
  Checker(const Catalogue& catalogue, std::vector<std::string>& problems)
      : catalogue_(catalogue), problems_(problems) {}

  // The order matters. Cards come first because they settle each theme's family, which the verse
  // checks read. The theme totals and the unused clips can only be judged once every sound has
  // been counted.
  void Run() {
    CheckThumbs();
    CheckCharacters();
    for (ThemeEnum theme : kThemes) CheckTheme(theme);
    CheckEveryClipUsed();
  }

 private:
  void Add(const std::string& where, const std::string& what) { problems_.push_back(where + ": " + what); }

  void CheckThumbs() {
    const auto& thumbs = catalogue_.Thumbs->Thumbs;
    std::map<int, size_t> indices;
    for (size_t i = 0; i < thumbs.size(); ++i) {
      if (!thumbs[i]) {
        Add(EntryLabel("Thumbs", i, std::nullopt), "empty entry");
        continue;
      }
      const ThumbConfigItem& card = *thumbs[i];
      std::string label = EntryLabel("Thumbs", i, card.Index);
      // emplace keeps the first position. If Index 3 stands at positions 2, 5 and 7, both 5 and 7
      // are reported as first used by Thumbs[2]. The card is still checked in full afterwards.
      if (auto [it, added] = indices.emplace(card.Index, i); !added)
        Add(label, "duplicate Index (first used by " + EntryLabel("Thumbs", it->second, std::nullopt) + ")");
      CheckCard(card, label);
    }
    // Looking a theme up here also creates empty facts for it, so a theme absent from the
    // catalogue still goes through the later checks.
    for (ThemeEnum theme : kThemes)
      if (!themes_[theme].card) Add(ThemeText(theme), "has no theme card");
  }

  void CheckCard(const ThumbConfigItem& card, const std::string& label) {
    if (!IsPlayable(card.Theme)) return Add(label, "has no playable theme (" + ThemeText(card.Theme) + ")");
    ThemeFacts& facts = themes_[card.Theme];
    // The first card wins. A second one is reported and otherwise ignored, so it cannot change the
    // family that the theme's sounds are compared with.
    if (facts.card) return Add(label, "a second card for " + ThemeText(card.Theme));
    facts.card = &card;
    if (card.Name.empty()) Add(label, "has no Name");
    // The comparison is exact, so "Day" is refused. CycleTime is only compared for a valid family,
    // since there is no expected value without one.
    if (card.Family == "day" || card.Family == "night") {
      facts.family_known = true;
      facts.night = card.Family == "night";
      float cycle = facts.night ? kNightCycle : kDayCycle;
      if (std::fabs(card.CycleTime - cycle) > kCycleTolerance)
        Add(label, "CycleTime " + Seconds(card.CycleTime) + " does not match the " + card.Family + " family's " +
                       Seconds(cycle) + " s");
    } else {
      Add(label, "Family must be \"day\" or \"night\", not " + Quoted(card.Family));
    }
    if (card.Icon.Path != ArtPath(card.Theme, "thumb.png"))
      Add(label, "Icon " + Quoted(card.Icon.Path) + " should be " + Quoted(ArtPath(card.Theme, "thumb.png")));
    if (card.BG.Path != ArtPath(card.Theme, "bg.png"))
      Add(label, "BG " + Quoted(card.BG.Path) + " should be " + Quoted(ArtPath(card.Theme, "bg.png")));
  }

  static bool IsPlayable(ThemeEnum theme) {
    int value = static_cast<int>(theme);
    // CheckCard and CheckSound test this before touching themes_, so only themes in this range
    // collect facts from the lists.
    return value >= 1 && value <= 6;
  }

  void CheckCharacters() {
    const auto& characters = catalogue_.Characters->Characters;
    std::map<int, size_t> indices;
    for (size_t i = 0; i < characters.size(); ++i) {
      if (!characters[i]) {
        Add(EntryLabel("Characters", i, std::nullopt), "empty entry");
        continue;
      }
      const CharacterSoundData& sound = *characters[i];
      std::string label = EntryLabel("Characters", i, sound.Index);
      if (auto [it, added] = indices.emplace(sound.Index, i); !added)
        Add(label, "duplicate Index (first used by " + EntryLabel("Characters", it->second, std::nullopt) + ")");
      CheckSound(sound, label);
    }
  }

  void CheckSound(const CharacterSoundData& sound, const std::string& label) {
    // A sound without a playable theme counts toward no theme, and its clips are not marked as
    // used, so they may be reported again by CheckEveryClipUsed.
    if (!IsPlayable(sound.Theme)) return Add(label, "has no playable theme (" + ThemeText(sound.Theme) + ")");
    ThemeFacts& facts = themes_[sound.Theme];
    // Counted before the other rules, so a sound with a wrong role or path does not also make its
    // theme look one sound short.
    facts.sounds++;
    if (!IsKnownRole(sound.Role)) {
      Add(label, "Role must be one of beats, bass, harmony, melody, voices, effects, not " + Quoted(sound.Role));
    } else {
      facts.roles[sound.Role]++;
      if (sound.IsLock) facts.locked_roles[sound.Role]++;
    }
    // Kept apart from locked_roles so that a locked sound with an unknown role still lowers the
    // number of free sounds.
    if (sound.IsLock) facts.locked++;
    CheckVerse(sound, label, "verse1Sound", sound.verse1Sound, facts);
    CheckVerse(sound, label, "verse2Sound", sound.verse2Sound, facts);
    CheckArt(sound, label, facts);
  }

  void CheckVerse(const CharacterSoundData& sound, const std::string& label, std::string_view field,
                  const std::string& name, const ThemeFacts& facts) {
    std::string what = std::string(field) + " " + Quoted(name);
    auto clip = SoundFromName(name);
    if (!clip) {
      // Audio clips are found by exact name, so a name right only ignoring case is still wrong.
      if (auto loose = SoundFromNameIgnoreCase(name))
        return Add(label, what + " should be written " + Quoted(NameOf(*loose)));
      return Add(label, what + " is not a sound name");
    }
    // Keeps out names that are real sounds but belong to no band role, such as `click`.
    if (RoleOfClip(*clip).empty()) return Add(label, what + " is not a verse clip");
    // Marked before the family and role comparisons: a clip in the wrong theme or role is reported
    // for that, but not also as unused.
    used_.insert(*clip);
    if (facts.family_known && IsNightClip(*clip) != facts.night)
      Add(label, what + " is a " + (IsNightClip(*clip) ? "night" : "day") + " clip in the " +
                     (facts.night ? "night" : "day") + " theme " + ThemeText(sound.Theme));
    // An unknown Role has already been reported by CheckSound, so it is not compared again for
    // each verse.
    if (IsKnownRole(sound.Role) && RoleOfClip(*clip) != sound.Role)
      Add(label, what + " plays " + std::string(RoleOfClip(*clip)) + " but the sound's Role is " + sound.Role);
  }

  void CheckArt(const CharacterSoundData& sound, const std::string& label, ThemeFacts& facts) {
    std::string stem = SkeletonStem(sound.SkeletonData.Path, sound.Theme);
    // The three picture paths are built from the stem, so without one there is nothing to compare
    // them with and the check ends here.
    if (stem.empty())
      return Add(label, "SkeletonData " + Quoted(sound.SkeletonData.Path) + " should be " +
                            Quoted("skeletons/" + std::string(NameOf(sound.Theme)) + "/<name>.json") +
                            " with a name of a-z, 0-9 and _");
    // Stems are kept per theme, so two themes may use the same one. Within a theme a shared stem
    // would make two sounds expect the same picture files.
    auto [it, added] = facts.stems.emplace(stem, label);
    if (!added) Add(label, "shares the art name " + Quoted(stem) + " with " + it->second);
    struct Expected {
      std::string_view field;
      const SpriteRef& picture;
      std::string_view suffix;
    };
    const Expected pictures[] = {{"StandBySprite", sound.StandBySprite, "_standby.png"},
                                 {"IconActive", sound.IconActive, "_icon.png"},
                                 {"IconDisable", sound.IconDisable, "_icon_used.png"}};
    for (const Expected& e : pictures) {
      // For stem "drum_1" in a theme named T, IconDisable must be "art/T/drum_1_icon_used.png".
      std::string want = ArtPath(sound.Theme, stem + std::string(e.suffix));
      if (e.picture.Path != want)
        Add(label, std::string(e.field) + " " + Quoted(e.picture.Path) + " should be " + Quoted(want));
    }
  }

  void CheckTheme(ThemeEnum theme) {
    // A theme that no entry mentions gets zero counts here and so fails the sound, free, band and
    // lock minimums.
    const ThemeFacts& facts = themes_[theme];
    std::string where = ThemeText(theme);
    if (facts.sounds != kSounds)
      Add(where, std::to_string(facts.sounds) + " sounds, needs " + std::to_string(kSounds) + " (the palette's cells)");
    // The rules overlap on purpose of counting: 10 sounds with 4 locked leave 6 free, which breaks
    // this minimum and the lock limit below, giving two lines.
    if (const int free = facts.sounds - facts.locked; free < kMinFree)
      Add(where, std::to_string(free) + " free sounds, needs at least " + std::to_string(kMinFree) +
                     " (the stage's slots, filled without an advertisement)");
    for (const RoleMinimum& need : kBand) {
      auto it = facts.roles.find(std::string(need.role));
      // A role missing from the map has no sounds, so it counts as 0 and is reported like any
      // other shortfall.
      int have = it == facts.roles.end() ? 0 : it->second;
      if (have < need.count)
        Add(where, std::to_string(have) + " " + std::string(need.role) + " sounds, needs at least " +
                       std::to_string(need.count));
    }
    if (facts.locked < kMinLocks || facts.locked > kMaxLocks)
      Add(where, std::to_string(facts.locked) + " locked sounds, needs " + std::to_string(kMinLocks) + " to " +
                     std::to_string(kMaxLocks));
    // Locks must leave every role playable and must not be one role's set under another name.
    if (facts.locked > 1 && facts.locked_roles.size() == 1)
      Add(where, "every locked sound is " + facts.locked_roles.begin()->first);
    for (const auto& [role, locked] : facts.locked_roles)
      if (locked == facts.roles.at(role)) Add(where, "every " + role + " sound is locked");
  }

  void CheckEveryClipUsed() {
    for (std::string_view name : SoundNames()) {
      ESound clip = *SoundFromName(name);
      // Clips without a role are exempt, as no verse may use them. One use by any playable theme
      // is enough.
      if (!RoleOfClip(clip).empty() && !used_.count(clip))
        problems_.push_back("clip " + Quoted(name) + " is used by no sound");
    }
  }

  // Held by reference, so both must outlive the checker; CheckCatalogue uses it as a temporary
  // within one statement.
  const Catalogue& catalogue_;
  std::vector<std::string>& problems_;
  std::map<ThemeEnum, ThemeFacts> themes_;
  std::set<ESound> used_;
};

}  // namespace

// Sorts each clip into its band role; "" marks one that is not a verse clip. A new ESound member
// needs a case here: without one it falls through to "", its use in a verse is refused, and it is
// left out of the unused-clip check.
std::string_view RoleOfClip(ESound clip) {
  switch (clip) {
    case ESound::Brown:
    case ESound::Grey1:
    case ESound::Grey2:
    case ESound::Hat1:
    case ESound::Hat2:
    case ESound::Red:
    case ESound::H_Brown:
    case ESound::H_Grey1:
    case ESound::H_Grey2:
    case ESound::H_Hat1:
    case ESound::H_Hat2:
    case ESound::H_Red: return "beats";
    case ESound::Navi1:
    case ESound::Navi2:
    case ESound::Purple1:
    case ESound::Purple2:
    case ESound::H_Navi0:
    case ESound::H_Navi2:
    case ESound::H_Purple1:
    case ESound::H_Purple2: return "bass";
    case ESound::Green:
    case ESound::mint1:
    case ESound::mint2:
    case ESound::Tree1:
    case ESound::Tree2:
    case ESound::H_Green:
    case ESound::H_Mint1:
    case ESound::H_Mint2:
    case ESound::H_Tree1:
    case ESound::H_Tree2: return "harmony";
    case ESound::blue1:
    case ESound::blue2:
    case ESound::Pink1:
    case ESound::Pink2:
    case ESound::Yellow1:
    case ESound::Yellow2:
    case ESound::Sun:
    case ESound::sun2:
    case ESound::H_Blue1:
    case ESound::H_Blue2:
    case ESound::H_Pink1:
    case ESound::H_Pink2:
    case ESound::H_Yellow1:
    case ESound::H_Yellow2:
    case ESound::H_Sun1:
    case ESound::H_Sun2: return "melody";
    case ESound::Orange:
    case ESound::White:
    case ESound::Pin:
    case ESound::Pc1:
    case ESound::Pc2:
    case ESound::robot:
    case ESound::H_Orange:
    case ESound::H_White1:
    case ESound::H_White2:
    case ESound::H_Pin:
    case ESound::H_Pc1:
    case ESound::H_Pc2:
    case ESound::H_Robot: return "voices";
    case ESound::UFO:
    case ESound::H_UFO: return "effects";
    case ESound::None:
    case ESound::click: return "";
  }
  return "";
}

// Depends on the order of ESound: H_Blue1 and everything numbered after it count as night. A day
// clip given a higher number would be taken for a night one.
bool IsNightClip(ESound clip) { return static_cast<int>(clip) >= static_cast<int>(ESound::H_Blue1); }

// A null `files` limits the run to rules that need only the catalogue itself. With hooks, file
// problems are appended after the content ones. Lines already in `problems` are kept and do not
// affect the result.
bool CheckCatalogue(const Catalogue& catalogue, std::vector<std::string>& problems, const ContentFileChecker* files) {
  size_t before = problems.size();
  Checker(catalogue, problems).Run();
  if (files) CheckContentFiles(catalogue, *files, problems);
  return problems.size() == before;
}
