// Catalogue file reader. It collects every problem of the file before failing, so one run shows the
// designer all mistakes, and it never throws: a broken file is a list of messages, not a crash.
#include "game/data/CatalogueLoader.h"

#include <climits>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Fields.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace {

using Json = nlohmann::ordered_json;

// Problems of one file, each prefixed with the file name.
class Problems {
 public:
  // Copies the source name, so the collector does not depend on the caller's view staying alive.
  explicit Problems(std::string_view source) : source_(source) {}
  void Add(std::string_view where, std::string_view what) {
    std::string line = source_ + ": ";
    if (!where.empty()) line += std::string(where) + ": ";
    lines_.push_back(line + std::string(what));
  }
  // For lines that already say which entry they concern: only the file prefix is added, so they
  // read like the ones built by Add.
  void AddAll(const std::vector<std::string>& lines) {
    for (const auto& line : lines) lines_.push_back(source_ + ": " + line);
  }
  bool empty() const { return lines_.empty(); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::string source_;
  std::vector<std::string> lines_;
};

std::string Quoted(std::string_view text) { return "'" + engine::ClipForMessage(text) + "'"; }

// A relative path inside the content folder: no root, no drive, no way up, forward slashes only.
bool IsResourcePath(const std::string& path) {
  // The empty test must come first, because front() on an empty string is undefined.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  // A colon anywhere is refused, which covers drive prefixes such as "C:/art" as well as "C:art".
  if (path.find(':') != std::string::npos) return false;
  std::stringstream parts(path);
  std::string part;
  // Splitting on '/' turns a doubled slash into an empty part, so "art//thumb.png" fails here just
  // as "art/../thumb.png" does.
  while (std::getline(parts, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  // getline yields no empty last part for a trailing slash: "art/Theme1/" splits into "art" and
  // "Theme1" and passes the loop, so the end needs its own test.
  return path.back() != '/';
}

// Reads the fields of one list entry, reporting each bad field under the entry's label.
class EntryReader {
 public:
  // Keeps references to the entry and the problem list, so both must outlive the reader. Each read
  // method writes its output only after the value has passed its checks; on a problem it reports
  // and leaves the output as it was, so the caller can go on to the next field.
  EntryReader(const Json& entry, std::string label, Problems& problems)
      : entry_(entry), label_(std::move(label)), problems_(problems) {}

  // Affects only messages added afterwards, so call it as soon as the entry's Index is known.
  void set_label(std::string label) { label_ = std::move(label); }
  const std::string& label() const { return label_; }

  void Fail(std::string_view what) { problems_.Add(label_, what); }

  // Every key must be one of these; a misspelt field would otherwise be silently dropped.
  void RejectUnknown(std::initializer_list<std::string_view> known) {
    // Expects an object, which the callers check before they read any field.
    for (const auto& item : entry_.items()) {
      bool listed = false;
      for (std::string_view k : known) listed = listed || item.key() == k;
      if (!listed) Fail("unknown field " + Quoted(item.key()));
    }
  }

  // The field, or null after reporting it missing (unless optional).
  const Json* Field(std::string_view key, bool required = true) {
    // The returned pointer points into the parsed document and is valid only while that document
    // lives.
    auto it = entry_.find(key);
    if (it != entry_.end()) return &*it;
    if (required) Fail("missing field " + Quoted(key));
    return nullptr;
  }

  // Gives nothing for a missing field as well as for a bad one; either way the problem is already
  // reported, so the caller just skips the value.
  std::optional<int> Int(std::string_view key) {
    const Json* value = Field(key);
    if (!value) return std::nullopt;
    // The range is tested in the type the number is stored in. Read as int64_t straight away,
    // 18446744073709551615 would turn into -1 and pass; as uint64_t it is seen to exceed INT_MAX.
    // A negative such as -5 takes the signed branch, and 5.0 is refused because it is stored as a
    // floating-point number.
    bool fits = value->is_number_integer() &&
                (value->is_number_unsigned() ? value->get<uint64_t>() <= uint64_t(INT_MAX)
                                             : value->get<int64_t>() >= INT_MIN && value->get<int64_t>() <= INT_MAX);
    if (!fits) {
      Fail("field " + Quoted(key) + " must be a 32-bit whole number");
      return std::nullopt;
    }
    return static_cast<int>(value->get<int64_t>());
  }

  void Bool(std::string_view key, bool& out) {
    const Json* value = Field(key);
    if (!value) return;
    if (!value->is_boolean()) return Fail("field " + Quoted(key) + " must be true or false");
    out = value->get<bool>();
  }

  // With required false, absence is silent and out keeps its default, but a field that is present
  // with the wrong type is still reported.
  void Text(std::string_view key, std::string& out, bool required = true) {
    const Json* value = Field(key, required);
    if (!value) return;
    if (!value->is_string()) return Fail("field " + Quoted(key) + " must be text");
    out = value->get<std::string>();
  }

  void Theme(std::string_view key, ThemeEnum& out) {
    const Json* value = Field(key);
    if (!value) return;
    if (!value->is_string()) return Fail("field " + Quoted(key) + " must be a theme name");
    auto name = value->get<std::string>();
    auto theme = ThemeFromName(name);
    // "none" is a member, but no palette or card ever shows it, so a designed entry cannot use it.
    if (!theme || *theme == ThemeEnum::none) return Fail("unknown theme " + Quoted(name));
    out = *theme;
  }

  // A verse clip: an ESound member by name (letter case as the performer matches it), not a UI sound.
  void Sound(std::string_view key, std::string& out) {
    const Json* value = Field(key);
    if (!value) return;
    if (!value->is_string()) return Fail("field " + Quoted(key) + " must be a sound name");
    auto name = value->get<std::string>();
    auto sound = SoundFromNameIgnoreCase(name);
    if (!sound) return Fail("unknown sound name " + Quoted(name));
    if (*sound == ESound::None || *sound == ESound::click) return Fail(Quoted(name) + " is not a verse clip");
    // Keeps the spelling from the file, not the enum member's own, so later users of the name must
    // also match it ignoring letter case.
    out = name;
  }

  // Checks only the form of the path; whether the file exists is left to the optional file check
  // in ParseCatalogue.
  void Path(std::string_view key, std::string& out) {
    const Json* value = Field(key);
    if (!value) return;
    if (!value->is_string() || !IsResourcePath(value->get<std::string>()))
      return Fail("field " + Quoted(key) + " must be a relative resource path like \"art/Theme1/thumb.png\"");
    out = value->get<std::string>();
  }

  void Colour(std::string_view key, engine::Color& out) {
    const Json* value = Field(key);
    if (!value) return;
    // The size is settled before any indexing, since reading past the end of a const JSON array is
    // undefined. The loop then stops at the first bad component, so a colour gives one message
    // however many of its numbers are wrong.
    bool ok = value->is_array() && value->size() == 4;
    for (size_t i = 0; ok && i < 4; ++i) {
      const Json& c = (*value)[i];
      ok = c.is_number() && c.get<double>() >= 0.0 && c.get<double>() <= 1.0;
    }
    if (!ok) return Fail("field " + Quoted(key) + " must be four numbers from 0 to 1 (red, green, blue, alpha)");
    out = {(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>(), (*value)[3].get<float>()};
  }

  // Optional seconds: an absent field keeps the record's default.
  void Seconds(std::string_view key, float& out) {
    // An explicit null counts as present, so it is reported instead of falling back to the
    // default.
    const Json* value = Field(key, false);
    if (!value) return;
    // The type test comes first because get<double>() throws on text, and the loader must not
    // throw.
    if (!value->is_number() || value->get<double>() <= 0.0 || !engine::FitsFloat(*value))
      return Fail("field " + Quoted(key) + " must be a number of seconds above 0");
    out = value->get<float>();
  }

 private:
  const Json& entry_;
  std::string label_;
  Problems& problems_;
};

// Remembers the first position of each Index in one list.
class IndexRegistry {
 public:
  explicit IndexRegistry(std::string_view list) : list_(list) {}
  void Note(int index, size_t position, EntryReader& reader) {
    // emplace leaves an existing entry alone, so every repeat points back to the first use: with
    // Index 5 at positions 0, 2 and 4, both later entries name position 0.
    auto [it, added] = first_.emplace(index, position);
    if (!added)
      reader.Fail("duplicate Index " + std::to_string(index) + " (first used by " +
                  EntryLabel(list_, it->second, std::nullopt) + ")");
  }

 private:
  std::string list_;
  std::map<int, size_t> first_;
};

// The entries of a top-level list; null after reporting it missing or not a list.
const Json* ListOf(const Json& root, std::string_view key, Problems& problems) {
  auto it = root.find(key);
  if (it == root.end()) {
    problems.Add("", "missing field " + Quoted(key));
    return nullptr;
  }
  if (!it->is_array()) {
    problems.Add(key, "must be a list");
    return nullptr;
  }
  return &*it;
}

void ReadThumbs(const Json& list, ThumbConfigSO& out, Problems& problems) {
  // One registry per list, so a card and a sound may share an Index without being reported.
  IndexRegistry indices("Thumbs");
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    EntryReader reader(entry, EntryLabel("Thumbs", i, std::nullopt), problems);
    if (!entry.is_object()) {
      reader.Fail("must be an object");
      // Without this, a stray number or string in the list would also be reported once for every
      // required field it lacks.
      continue;
    }
    auto item = std::make_shared<ThumbConfigItem>();
    // Index is read before the other fields so that their messages can carry it in the label. When
    // it is missing or bad, the label stays position-only and nothing is registered, so the
    // default value cannot cause false duplicates.
    if (auto index = reader.Int("Index")) {
      item->Index = *index;
      reader.set_label(EntryLabel("Thumbs", i, *index));
      indices.Note(*index, i, reader);
    }
    // Must name every field read below: one that is read but not listed here would be reported as
    // unknown whenever a designer uses it.
    reader.RejectUnknown({"Index", "Theme", "Name", "Family", "_textColor", "CycleTime", "Icon", "BG"});
    reader.Theme("Theme", item->Theme);
    reader.Text("Name", item->Name);
    reader.Text("Family", item->Family, false);
    reader.Colour("_textColor", item->_textColor);
    reader.Seconds("CycleTime", item->CycleTime);
    reader.Path("Icon", item->Icon.Path);
    reader.Path("BG", item->BG.Path);
    // The record is added even if some fields failed and still hold defaults. That does no harm,
    // because ParseCatalogue discards the whole catalogue once any problem is recorded.
    out.Thumbs.push_back(std::move(item));
  }
}

void ReadCharacters(const Json& list, CharacterConfigSO& out, Problems& problems) {
  IndexRegistry indices("Characters");
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    EntryReader reader(entry, EntryLabel("Characters", i, std::nullopt), problems);
    if (!entry.is_object()) {
      reader.Fail("must be an object");
      continue;
    }
    auto sound = std::make_shared<CharacterSoundData>();
    if (auto index = reader.Int("Index")) {
      sound->Index = *index;
      reader.set_label(EntryLabel("Characters", i, *index));
      indices.Note(*index, i, reader);
    }
    // Has to stay in step with the reads below, as in ReadThumbs.
    reader.RejectUnknown({"Index", "Theme", "Role", "IsLock", "verse1Sound", "verse2Sound", "SkeletonData",
                          "StandBySprite", "IconActive", "IconDisable"});
    reader.Theme("Theme", sound->Theme);
    reader.Text("Role", sound->Role, false);
    reader.Bool("IsLock", sound->IsLock);
    reader.Sound("verse1Sound", sound->verse1Sound);
    reader.Sound("verse2Sound", sound->verse2Sound);
    reader.Path("SkeletonData", sound->SkeletonData.Path);
    reader.Path("StandBySprite", sound->StandBySprite.Path);
    reader.Path("IconActive", sound->IconActive.Path);
    reader.Path("IconDisable", sound->IconDisable.Path);
    // The list holds pointers to const records, so everything must be filled in before this point.
    out.Characters.push_back(std::move(sound));
  }
}

// Both lists are read whatever happens to the other, so mistakes in one do not hide those in the
// other. The catalogue's Thumbs and Characters assets must already exist, since they are filled in
// place.
void ReadRoot(const Json& root, Catalogue& catalogue, Problems& problems) {
  if (!root.is_object()) {
    problems.Add("", "the catalogue must be a JSON object with 'Thumbs' and 'Characters' lists");
    return;
  }
  for (const auto& item : root.items())
    if (item.key() != "Thumbs" && item.key() != "Characters") problems.Add("", "unknown field " + Quoted(item.key()));
  if (const Json* thumbs = ListOf(root, "Thumbs", problems)) ReadThumbs(*thumbs, *catalogue.Thumbs, problems);
  if (const Json* characters = ListOf(root, "Characters", problems))
    ReadCharacters(*characters, *catalogue.Characters, problems);
}

// Logs every line, appends it to errors when given (keeping what the caller already had there),
// and returns the empty result so that callers can write "return Fail(...)".
std::optional<Catalogue> Fail(const Problems& problems, std::vector<std::string>* errors) {
  for (const auto& line : problems.lines()) {
    engine::Log::Error(line);
    if (errors) errors->push_back(line);
  }
  return std::nullopt;
}

}  // namespace

// Works in three stages: parse the text, read the entries, then check the files. A syntax error
// ends it at once with a single message, as there is no tree to read; field problems are gathered
// across all entries before it gives up.
std::optional<Catalogue> ParseCatalogue(std::string_view text, std::string_view source,
                                        std::vector<std::string>* errors, const ContentFileChecker* files) {
  Problems problems(source);
  std::string why;
  // Owns the tree that the entry readers refer to, so it has to stay alive until ReadRoot returns.
  std::optional<Json> root = engine::ParseJsonBounded<Json>(text, why);
  if (!root) {
    problems.Add("", why);
    return Fail(problems, errors);
  }
  Catalogue catalogue;
  ReadRoot(*root, catalogue, problems);
  // File checks only make sense on a catalogue whose entries were all read.
  if (problems.empty() && files) {
    // Gathered separately because these lines come without the file name, which AddAll puts in
    // front.
    std::vector<std::string> missing;
    CheckContentFiles(catalogue, *files, missing);
    problems.AddAll(missing);
  }
  if (!problems.empty()) return Fail(problems, errors);
  return catalogue;
}

std::optional<Catalogue> LoadCatalogue(const std::filesystem::path& file, std::vector<std::string>* errors,
                                       const ContentFileChecker* files) {
  engine::FileRead read = engine::ReadFileBounded(file, engine::kLargestContentJson, file.parent_path());
  // Only a refused read brings its own explanation; every other failure is reported as a file that
  // cannot be opened.
  if (!read.ok()) {
    Problems problems(file.string());
    problems.Add("", read.status == engine::ReadStatus::Refused ? read.why : "cannot open the file");
    return Fail(problems, errors);
  }
  // The bytes are passed as a view into read, which lives until the call returns; the catalogue
  // holds its own copies of the text it keeps.
  return ParseCatalogue(read.bytes, file.string(), errors, files);
}
