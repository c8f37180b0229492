/*
 * Downloads a sheet as tab-separated text, turns it into rows of column and value, writes those as
 * JSON and reads typed values back from parsed JSON rows. ExportUrl builds the address,
 * LoadTextFromWeb fetches it and passes the body to a callback before returning, ConvertTSVText
 * splits the text and ConvertToJson writes it out. Empty cells are dropped on the way, so their
 * columns are absent from the JSON and ReadSheetValue leaves the matching output untouched. Failed
 * downloads and malformed text are reported by exceptions.
 */
#include "framework/sheets/GoogleSheetHelper.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/platform/Settings.h"
#include "services/http/HttpClient.h"

namespace Framework {
namespace {

// A large sheet is a few megabytes; the export is slow to start on a busy service.
constexpr size_t kLargestSheet = size_t(64) << 20;
constexpr double kSheetTimeoutSeconds = 60;

// An identifier as one URL component: anything but unreserved characters is percent-encoded, so an
// identifier cannot reach another path or add query members.
std::string UrlComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep isalnum defined and the table index within 0 to 15 for non-ASCII text;
  // "a/b" becomes "a%2Fb".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string SheetAddress(const std::string& path) {
  const std::string host = GoogleSheetHelper::Host();
  if (host.empty())
    throw SheetImportError(std::string("no spreadsheet host is set (") + GoogleSheetHelper::kHostSetting + " or " +
                           GoogleSheetHelper::kHostVariable + ")");
  if (!host.starts_with("http://") && !host.starts_with("https://"))
    throw SheetImportError("the spreadsheet host \"" + engine::ClipForMessage(host) + "\" must start with https:// or http://");
  // Host() has dropped trailing slashes and both callers' paths begin with one, so exactly one
  // slash joins them.
  return host + path;
}

// Splits at CR LF, a lone CR or a lone LF; empty lines stay, so a final break gives a final "" line.
std::vector<std::string_view> Lines(std::string_view text) {
  // The pieces are views into the given text, which must outlive them.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF is one break: without this skip "a\r\nb" would give an empty line between "a" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> Cells(std::string_view line) {
  std::vector<std::string_view> cells;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  // What follows the last tab is a cell too, so a line with two tabs gives three cells and an
  // empty line gives one empty cell.
  cells.push_back(line.substr(start));
  return cells;
}

// Returns a pointer into the row, valid only while the row lives unchanged, or null when the
// column is absent. A value that is not text throws instead of being converted.
const std::string* Cell(const SheetJson& row, const char* name) {
  if (!row.is_object() || !row.contains(name)) return nullptr;
  const SheetJson& v = row[name];
  if (!v.is_string()) throw std::invalid_argument(std::string("the column \"") + name + "\" must hold text");
  return v.get_ptr<const std::string*>();
}

template <class N>
void ReadNumber(const SheetJson& row, const char* name, N& out, const char* kind) {
  const std::string* text = Cell(row, name);
  if (!text) return;
  // Parsed into a local first, so a refused text leaves `out` as it was.
  N value{};
  const char* end = text->data() + text->size();
  auto [at, ec] = std::from_chars(text->data(), end, value);
  // The whole text must be consumed: for an int "12" passes, while "12a", "1.5" and " 12" are
  // refused, as is a number too large for the type.
  if (ec != std::errc() || at != end)
    throw std::invalid_argument(std::string("the column \"") + name + "\" holds \"" + engine::ClipForMessage(*text) +
                                "\", not " + kind);
  out = value;
}

}  // namespace

DictionaryWrapper::DictionaryWrapper(const std::map<std::string, std::string>& dictionary) {
  // A map iterates in key order, so the items come out sorted by key.
  for (const auto& [key, value] : dictionary) Items.push_back({key, value});
}

void to_json(SheetJson& j, const KeyValuePair& pair) { j = SheetJson{{"Key", pair.Key}, {"Value", pair.Value}}; }
void from_json(const SheetJson& j, KeyValuePair& pair) {
  // A missing member or one that is not text throws; Key may already be assigned when Value fails.
  pair.Key = j.at("Key").get<std::string>();
  pair.Value = j.at("Value").get<std::string>();
}
void to_json(SheetJson& j, const DictionaryWrapper& wrapper) { j = SheetJson{{"Items", wrapper.Items}}; }
void from_json(const SheetJson& j, DictionaryWrapper& wrapper) {
  wrapper.Items = j.at("Items").get<std::vector<KeyValuePair>>();
}

std::string GoogleSheetHelper::Host() {
  std::string host;
  // The engine's setting wins; the environment variable is read only when there is no current
  // engine or its setting is empty, which lets the import run without an engine.
  if (engine::Engine* engine = engine::Engine::TryCurrent()) host = engine->settings().Get(kHostSetting);
  if (host.empty())
    if (const char* variable = std::getenv(kHostVariable)) host = variable;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::string GoogleSheetHelper::ExportUrl(const std::string& sheetId, const std::string& gridId) {
  return SheetAddress("/spreadsheets/d/" + UrlComponent(sheetId) + "/export?gid=" + UrlComponent(gridId) +
                      "&format=tsv");
}

std::string GoogleSheetHelper::EditorUrl(const std::string& sheetId, const std::string& gridId) {
  // The grid follows '#', a part browsers do not send to the server; the export address carries it
  // in the query, where the server sees it.
  return SheetAddress("/spreadsheets/d/" + UrlComponent(sheetId) + "/edit#gid=" + UrlComponent(gridId));
}

void GoogleSheetHelper::GetSheetTSVText(const std::string& sheetId, const std::string& gridId,
                                        const std::function<void(const std::string&)>& callback) {
  // A missing or malformed host throws from ExportUrl before any request is made.
  LoadTextFromWeb(ExportUrl(sheetId, gridId), callback);
}

void GoogleSheetHelper::LoadTextFromWeb(const std::string& url, const std::function<void(const std::string&)>& callBack) {
  services::HttpClient client;
  services::HttpRequest request;
  request.url = url;
  request.timeout_seconds = kSheetTimeoutSeconds;
  request.max_response_bytes = kLargestSheet;
  const services::HttpResponse response = client.SendAndWait(std::move(request));
  // An error page or an empty answer is no sheet: converting it would replace good records with none.
  if (response.failure != services::HttpFailure::None)
    throw SheetImportError("the sheet could not be downloaded: " + response.error);
  // An exchange can complete and still carry an error status, so this is tested apart from the
  // failure above.
  if (!response.ok()) throw SheetImportError("the sheet could not be downloaded: HTTP " + std::to_string(response.status));
  if (callBack) callBack(response.body);
}

std::vector<SheetRow> GoogleSheetHelper::ConvertTSVText(std::string_view tsvText) {
  const std::vector<std::string_view> lines = Lines(tsvText);
  // Lines gives at least one element even for empty text, so lines[0] exists and the size less one
  // cannot wrap.
  const std::vector<std::string_view> columns = Cells(lines[0]);
  std::vector<SheetRow> rows;
  rows.reserve(lines.size() - 1);
  for (size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string_view> cells = Cells(lines[l]);
    const std::string where = "line " + std::to_string(l + 1);
    // With two or more columns a final line break is refused here, since the empty last line has a
    // single cell. Cells beyond the header's width are accepted and ignored by the loop below.
    if (cells.size() < columns.size())
      throw std::out_of_range(where + " has " + std::to_string(cells.size()) + " cell" + (cells.size() == 1 ? "" : "s") +
                              " but the header has " + std::to_string(columns.size()) + " columns" +
                              (lines[l].empty() ? " (an empty line; does the text end with a line break?)" : ""));
    SheetRow row;
    for (size_t c = 0; c < columns.size(); ++c) {
      if (cells[c].empty()) continue;
      // Repeated header names are tolerated as long as a row fills just one of them: under two
      // columns "a", an empty cell and "5" give a = 5, while "4" and "5" throw.
      for (const auto& [name, value] : row)
        if (name == columns[c])
          throw std::invalid_argument(where + " has two values for the column \"" +
                                      engine::ClipForMessage(columns[c]) + "\"");
      // Copied into strings because the cells are views into the caller's text, and the rows may
      // outlive it.
      row.emplace_back(std::string(columns[c]), std::string(cells[c]));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string GoogleSheetHelper::ConvertTSVTextToJsonListObject(std::string_view tsvText) {
  return ConvertToJson(ConvertTSVText(tsvText));
}

// Values are written as JSON strings, numbers included, which is the form Cell insists on: a row
// with id 7 gives [{"id":"7"}], and no rows give [].
std::string GoogleSheetHelper::ConvertToJson(const std::vector<SheetRow>& data) {
  std::string out = "[";
  for (size_t r = 0; r < data.size(); ++r) {
    if (r) out += ',';
    out += '{';
    for (size_t p = 0; p < data[r].size(); ++p) {
      if (p) out += ',';
      out += '"';
      out += EscapeString(data[r][p].first);
      out += "\":\"";
      out += EscapeString(data[r][p].second);
      out += '"';
    }
    out += '}';
  }
  out += ']';
  return out;
}

std::string GoogleSheetHelper::EscapeString(std::string_view str) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(str.size());
  for (unsigned char c : str) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

// The text is pasted in unparsed, so it must already be valid JSON.
std::string GoogleSheetHelper::WrapArray(std::string_view json) { return "{\"Items\":" + std::string(json) + "}"; }

void GoogleSheetHelper::TryWriteTextToFile(const std::string& path, std::string_view text) {
  if (path.empty()) return;
  // Opening truncates, so the old contents are gone even if the write then fails.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  // Buffered data may fail only when flushed, so the stream is tested afterwards. A failed open is
  // caught by the same test, as writing to a failed stream does nothing.
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + path);
}

void ReadSheetValue(const SheetJson& row, const char* name, std::string& out) {
  // An absent column keeps the value `out` already had, so a record's default survives an empty
  // cell.
  if (const std::string* text = Cell(row, name)) out = *text;
}
void ReadSheetValue(const SheetJson& row, const char* name, int& out) { ReadNumber(row, name, out, "a whole number"); }
void ReadSheetValue(const SheetJson& row, const char* name, float& out) { ReadNumber(row, name, out, "a number"); }
void ReadSheetValue(const SheetJson& row, const char* name, bool& out) {
  const std::string* text = Cell(row, name);
  if (!text) return;
  // The match is exact: "True" or a value with a space around it is refused.
  if (*text == "TRUE" || *text == "true" || *text == "1") out = true;
  else if (*text == "FALSE" || *text == "false" || *text == "0") out = false;
  else throw std::invalid_argument(std::string("the column \"") + name + "\" holds \"" + engine::ClipForMessage(*text) + "\", not TRUE or FALSE");
}

}  // namespace Framework
