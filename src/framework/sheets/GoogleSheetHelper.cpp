/*
 * Downloads a sheet as tab-separated text and turns it into rows, JSON text or typed fields. The
 * address comes from the configured host and the percent-encoded identifiers; a blocking request
 * fetches the text and hands it to a callback before returning. Each conversion of that text runs
 * through ForEachTSVRow, which passes out views into it, so the text must outlive the visit. The
 * JSON writers share AppendJsonObject, and the ReadSheetValue overloads parse a row object's text
 * cells into fields. Nothing is kept between calls, and failures travel as exceptions.
 */
#include "framework/sheets/GoogleSheetHelper.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/platform/Files.h"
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
  // The byte is taken as unsigned because std::isalnum needs a non-negative value and c >> 4
  // indexes kHex. A space (0x20) becomes %20, and a two-byte UTF-8 letter such as C3 A9 becomes
  // %C3%A9.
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

// Expects a path that starts with '/' and is already encoded. Host() strips trailing slashes, so
// exactly one slash joins the two. A missing or malformed host throws here, before any request is
// sent.
std::string SheetAddress(const std::string& path) {
  const std::string host = GoogleSheetHelper::Host();
  if (host.empty())
    throw SheetImportError(std::string("no spreadsheet host is set (") + GoogleSheetHelper::kHostSetting + " or " +
                           GoogleSheetHelper::kHostVariable + ")");
  if (!host.starts_with("http://") && !host.starts_with("https://"))
    throw SheetImportError("the spreadsheet host \"" + engine::ClipForMessage(host) +
                           "\" must start with https:// or http://");
  return host + path;
}

// The end of the line that starts at `start` (a CR, an LF, or the end of the text) and where the
// next line starts: CR LF counts as one break.
std::pair<size_t, size_t> LineAt(std::string_view text, size_t start) {
  // For "a\r\nb" and start 0 this gives end 1 and next 3. A last line without a break gives end =
  // size and next = size + 1, one past any valid start.
  size_t end = start;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  size_t next = end + 1;
  if (end < text.size() && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return {end, next};
}

// The cells of a line into `cells` (cleared first); empty cells stay.
void CellsOf(std::string_view line, std::vector<std::string_view>& cells) {
  cells.clear();
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  // The piece after the last tab is added even when empty, so a line with n tabs yields n + 1
  // cells and an empty line yields one empty cell. The column count check relies on this.
  cells.push_back(line.substr(start));
}

// Null means the row has no such cell, which callers treat as "leave the field alone". The pointer
// refers to the string inside the row, so it is valid only while the row lives unchanged.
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
  N value{};
  const char* end = text->data() + text->size();
  // from_chars ignores the locale and skips no leading spaces. The whole cell must be consumed:
  // "3.5" read as an int stops at the '.', so at != end and it is refused, as is a number too
  // large for N.
  auto [at, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || at != end)
    throw std::invalid_argument(std::string("the column \"") + name + "\" holds \"" + engine::ClipForMessage(*text) +
                                "\", not " + kind);
  // Assigned only after the checks, so a refused cell leaves the field with its former value.
  out = value;
}

}  // namespace

DictionaryWrapper::DictionaryWrapper(const std::map<std::string, std::string>& dictionary) {
  // std::map iterates in key order, so the pairs come out sorted by key.
  for (const auto& [key, value] : dictionary) Items.push_back({key, value});
}

void to_json(SheetJson& j, const KeyValuePair& pair) { j = SheetJson{{"Key", pair.Key}, {"Value", pair.Value}}; }
void from_json(const SheetJson& j, KeyValuePair& pair) {
  pair.Key = j.at("Key").get<std::string>();
  pair.Value = j.at("Value").get<std::string>();
}
// The doubled braces matter: a list of pairs that begin with a string becomes a JSON object, while
// a single pair of braces would make a two-element array.
void to_json(SheetJson& j, const DictionaryWrapper& wrapper) { j = SheetJson{{"Items", wrapper.Items}}; }
void from_json(const SheetJson& j, DictionaryWrapper& wrapper) {
  wrapper.Items = j.at("Items").get<std::vector<KeyValuePair>>();
}

std::string GoogleSheetHelper::Host() {
  std::string host;
  // The setting wins over the environment variable, which is read when the setting is empty or no
  // engine is current, as in a standalone tool.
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

// The sheet is named in the fragment after '#' here, but in the query for the export address.
std::string GoogleSheetHelper::EditorUrl(const std::string& sheetId, const std::string& gridId) {
  return SheetAddress("/spreadsheets/d/" + UrlComponent(sheetId) + "/edit#gid=" + UrlComponent(gridId));
}

void GoogleSheetHelper::GetSheetTSVText(const std::string& sheetId, const std::string& gridId,
                                        const std::function<void(const std::string&)>& callback) {
  LoadTextFromWeb(ExportUrl(sheetId, gridId), callback);
}

void GoogleSheetHelper::LoadTextFromWeb(const std::string& url,
                                        const std::function<void(const std::string&)>& callBack) {
  services::HttpClient client;
  services::HttpRequest request;
  request.url = url;
  request.timeout_seconds = kSheetTimeoutSeconds;
  request.max_response_bytes = kLargestSheet;
  // The call waits for the answer, so callBack runs at most once, before this function returns,
  // and whatever it throws reaches the caller.
  const services::HttpResponse response = client.SendAndWait(std::move(request));
  // An error page or an empty answer is no sheet: converting it would replace good records with none.
  if (response.failure != services::HttpFailure::None)
    throw SheetImportError("the sheet could not be downloaded: " + response.error);
  if (!response.ok())
    throw SheetImportError("the sheet could not be downloaded: HTTP " + std::to_string(response.status));
  if (response.body.empty()) throw SheetImportError("the sheet could not be downloaded: the answer is empty");
  if (callBack) callBack(response.body);
}

void GoogleSheetHelper::ForEachTSVRow(std::string_view tsvText, const std::function<void(const SheetCells&)>& row) {
  // One pass over the text, one line at a time: nothing but the current line's cells is held.
  auto [header_end, at] = LineAt(tsvText, 0);
  std::vector<std::string_view> columns;
  CellsOf(tsvText.substr(0, header_end), columns);
  // Columns that share a name share a slot, so a row's repeated value is found by one look per cell
  // rather than by comparing it with every cell before it.
  std::unordered_map<std::string_view, uint32_t> slot_of;
  // A header of a, b, a gives the slots 0, 1, 0. The new slot number is the map's size before the
  // insertion, so slots are dense and can index filled_on.
  std::vector<uint32_t> slot(columns.size());
  for (size_t c = 0; c < columns.size(); ++c)
    slot[c] = slot_of.try_emplace(columns[c], uint32_t(slot_of.size())).first->second;
  // Zero can mean "not yet filled" because data lines are numbered from 2. Storing the line number
  // also spares clearing the vector for each row.
  std::vector<size_t> filled_on(slot_of.size(), 0);  // the line that last gave the slot a value

  std::vector<std::string_view> cells;
  SheetCells pairs;
  pairs.reserve(columns.size());
  for (size_t number = 2; at <= tsvText.size(); ++number) {
    auto [end, next] = LineAt(tsvText, at);
    const std::string_view line = tsvText.substr(at, end - at);
    at = end < tsvText.size() ? next : tsvText.size() + 1;
    CellsOf(line, cells);
    const std::string where = "line " + std::to_string(number);
    // Only short lines are refused; cells beyond the last column are ignored. An empty line counts
    // as one empty cell, so it fails under two or more columns but gives a row without pairs under
    // one.
    if (cells.size() < columns.size())
      throw std::out_of_range(where + " has " + std::to_string(cells.size()) + " cell" +
                              (cells.size() == 1 ? "" : "s") + " but the header has " + std::to_string(columns.size()) +
                              " columns" +
                              (line.empty() ? " (an empty line; does the text end with a line break?)" : ""));
    pairs.clear();
    for (size_t c = 0; c < columns.size(); ++c) {
      // Skipped before the duplicate check, so columns may share a name as long as a line fills
      // just one of them.
      if (cells[c].empty()) continue;
      if (filled_on[slot[c]] == number)
        throw std::invalid_argument(where + " has two values for the column \"" + engine::ClipForMessage(columns[c]) +
                                    "\"");
      filled_on[slot[c]] = number;
      pairs.emplace_back(columns[c], cells[c]);
    }
    // The vector is reused for the next line, so the receiver must copy what it wants to keep.
    // Rows before a faulty line have already been delivered when the exception is thrown.
    row(pairs);
  }
}

std::vector<SheetRow> GoogleSheetHelper::ConvertTSVText(std::string_view tsvText) {
  std::vector<SheetRow> rows;
  ForEachTSVRow(tsvText, [&rows](const SheetCells& cells) {
    SheetRow& row = rows.emplace_back();
    row.reserve(cells.size());
    // Names and values are copied into strings, so the result may outlive tsvText.
    for (const auto& [name, value] : cells) row.emplace_back(std::string(name), std::string(value));
  });
  return rows;
}

namespace {

// Names and values are both escaped and quoted, so a cell 7 under id is written as {"id":"7"}, and
// a row without pairs as {}.
void AppendJsonObject(const SheetCells& cells, std::string& out) {
  out += '{';
  for (size_t p = 0; p < cells.size(); ++p) {
    if (p) out += ',';
    out += '"';
    out += GoogleSheetHelper::EscapeString(cells[p].first);
    out += "\":\"";
    out += GoogleSheetHelper::EscapeString(cells[p].second);
    out += '"';
  }
  out += '}';
}

}  // namespace

std::string GoogleSheetHelper::ConvertTSVTextToJsonListObject(std::string_view tsvText) {
  // Written straight from the text: the rows are never all held as records.
  std::string out = "[";
  // A first estimate, not a bound: column names repeat in each object, so the output can outgrow
  // it.
  out.reserve(tsvText.size() + 2);
  bool first = true;
  ForEachTSVRow(tsvText, [&](const SheetCells& cells) {
    if (!first) out += ',';
    first = false;
    AppendJsonObject(cells, out);
  });
  out += ']';
  return out;
}

SheetJson GoogleSheetHelper::RowObject(const SheetCells& cells) {
  SheetJson object = SheetJson::object();
  // emplace keeps the first value of a repeated name, but rows from ForEachTSVRow contain no
  // repeats. The ordered JSON type preserves column order.
  for (const auto& [name, value] : cells) object.emplace(std::string(name), std::string(value));
  return object;
}

std::string GoogleSheetHelper::ConvertToJson(const std::vector<SheetRow>& data) {
  std::string out = "[";
  SheetCells cells;
  for (size_t r = 0; r < data.size(); ++r) {
    if (r) out += ',';
    cells.clear();
    // These views borrow from data, which stays unchanged during the call, so no text is copied
    // before it is escaped.
    for (const auto& [name, value] : data[r]) cells.emplace_back(name, value);
    AppendJsonObject(cells, out);
  }
  out += ']';
  return out;
}

std::string GoogleSheetHelper::EscapeString(std::string_view str) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(str.size());
  // With a signed char, UTF-8 bytes from 0x80 up would be negative and fall under the c < 0x20
  // test; as unsigned they pass through unchanged.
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

// The text is inserted without parsing, so the result is valid JSON only if the argument is.
std::string GoogleSheetHelper::WrapArray(std::string_view json) { return "{\"Items\":" + std::string(json) + "}"; }

void GoogleSheetHelper::TryWriteTextToFile(const std::string& path, std::string_view text) {
  if (path.empty()) return;
  // Replaced whole: a full disk leaves the previous cache as it was, never half a sheet.
  std::string error;
  if (!engine::ReplaceFile(path, text, error)) throw std::runtime_error("the cache cannot be written: " + error);
}

void ReadSheetValue(const SheetJson& row, const char* name, std::string& out) {
  // Empty cells are left out of converted rows, so an empty cell keeps the field's default rather
  // than clearing it.
  if (const std::string* text = Cell(row, name)) out = *text;
}
void ReadSheetValue(const SheetJson& row, const char* name, int& out) { ReadNumber(row, name, out, "a whole number"); }
void ReadSheetValue(const SheetJson& row, const char* name, float& out) { ReadNumber(row, name, out, "a number"); }
void ReadSheetValue(const SheetJson& row, const char* name, bool& out) {
  const std::string* text = Cell(row, name);
  if (!text) return;
  // Only these exact spellings match: "True" or "1 " is refused rather than read as false.
  if (*text == "TRUE" || *text == "true" || *text == "1") out = true;
  else if (*text == "FALSE" || *text == "false" || *text == "0") out = false;
  else
    throw std::invalid_argument(std::string("the column \"") + name + "\" holds \"" + engine::ClipForMessage(*text) +
                                "\", not TRUE or FALSE");
}

}  // namespace Framework
