// Importing designer tables from an online spreadsheet: one sheet is downloaded as tab-separated text
// (blocking the caller; for editor-time and loading-time tools), turned into a JSON array of flat
// objects keyed by the header row with every value as text, optionally written to cache files, and
// read into records. The spreadsheet service's host is a setting ("GoogleSheetHelper.Host", or the
// MIXSTAGE_SHEET_HOST environment variable), never built in. Failures throw: SheetImportError for a
// download that brought no sheet (an empty answer included), std::out_of_range for a row shorter than the header,
// std::invalid_argument for two values under one column name.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/JsonRead.h"

namespace Framework {

using SheetJson = nlohmann::ordered_json;

// One converted row: (column name, cell) pairs in column order, empty cells left out.
using SheetRow = std::vector<std::pair<std::string, std::string>>;
// The same as views into the sheet's text, valid while the row is visited.
using SheetCells = std::vector<std::pair<std::string_view, std::string_view>>;

// The download brought no sheet (no host set, the service unreachable, an error status).
class SheetImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// {"Items": [...]}: the shape the records are read from.
template <class T>
struct Wrapper {
  std::vector<T> Items;
};

struct KeyValuePair {
  std::string Key;
  std::string Value;
};

// A text-to-text dictionary as a list of pairs, in the dictionary's order.
struct DictionaryWrapper {
  DictionaryWrapper() = default;
  explicit DictionaryWrapper(const std::map<std::string, std::string>& dictionary);
  std::vector<KeyValuePair> Items;
};

void to_json(SheetJson& j, const KeyValuePair& pair);
void from_json(const SheetJson& j, KeyValuePair& pair);
void to_json(SheetJson& j, const DictionaryWrapper& wrapper);
void from_json(const SheetJson& j, DictionaryWrapper& wrapper);

class GoogleSheetHelper {
 public:
  // The setting that names the service's scheme and host ("https://sheets.example.org").
  static constexpr const char* kHostSetting = "GoogleSheetHelper.Host";
  static constexpr const char* kHostVariable = "MIXSTAGE_SHEET_HOST";

  // Downloads the sheet, writes the text to `tsvCachePath` and the JSON to `jsonCachePath` (an empty
  // path writes nothing), and calls `callback` with the records. Throws before any callback on a
  // failed download (cache files untouched) or a sheet that does not convert (the text cache stays).
  template <class T>
  static void GetConfig(const std::string& sheetId, const std::string& gridId,
                        const std::function<void(std::vector<T>)>& callback, const std::string& tsvCachePath = "",
                        const std::string& jsonCachePath = "") {
    GetSheetTSVText(sheetId, gridId, [&](const std::string& tsv) {
      TryWriteTextToFile(tsvCachePath, tsv);
      // Without a JSON cache the text is only checked: the JSON would be held for nothing.
      if (jsonCachePath.empty()) ForEachTSVRow(tsv, [](const SheetCells&) {});
      else TryWriteTextToFile(jsonCachePath, ConvertTSVTextToJsonListObject(tsv));
      if (!callback) return;
      // The records are read row by row from the text the JSON came from (the same objects), so a
      // large sheet is never held as a whole document.
      std::vector<T> records;
      ForEachTSVRow(tsv, [&records](const SheetCells& cells) { records.push_back(RowObject(cells).get<T>()); });
      callback(std::move(records));
    });
  }

  // Downloads the sheet's tab-separated export and hands its text to `callback`.
  static void GetSheetTSVText(const std::string& sheetId, const std::string& gridId,
                              const std::function<void(const std::string&)>& callback);
  // Fetches `url` (blocking) and hands the answer's text to `callBack` when the answer is a success.
  static void LoadTextFromWeb(const std::string& url, const std::function<void(const std::string&)>& callBack);

  // The export address and the editor address of a sheet on the configured host.
  static std::string ExportUrl(const std::string& sheetId, const std::string& gridId);
  static std::string EditorUrl(const std::string& sheetId, const std::string& gridId);
  // The configured host, without a trailing '/'; "" when none is set.
  static std::string Host();

  // Tab-separated text to a JSON array of objects, one per line after the header line. Time and
  // memory grow with the text's length, whatever its shape (many columns, many rows).
  static std::string ConvertTSVTextToJsonListObject(std::string_view tsvText);
  // The converted rows, before they become JSON.
  static std::vector<SheetRow> ConvertTSVText(std::string_view tsvText);
  // The converted rows one at a time, in order, none of them kept: `row` gets each line's cells.
  // Throws as the conversion does, at the first line at fault.
  static void ForEachTSVRow(std::string_view tsvText, const std::function<void(const SheetCells&)>& row);
  // One row as the JSON object it converts to.
  static SheetJson RowObject(const SheetCells& cells);
  // Rows to a JSON array of objects with text values, in order, without whitespace.
  static std::string ConvertToJson(const std::vector<SheetRow>& data);
  // The text as the inside of a JSON string: quotes, backslashes and control characters escaped.
  static std::string EscapeString(std::string_view str);
  // "{\"Items\":" + json + "}".
  static std::string WrapArray(std::string_view json);

  // The records of a JSON array (T reads itself from one object: from_json, see ReadSheetValue).
  template <class T>
  static std::vector<T> DeserializeJsonToList(std::string_view json) {
    std::string error;
    std::optional<SheetJson> parsed = engine::ParseJsonBounded<SheetJson>(WrapArray(json), error);
    if (!parsed) throw std::invalid_argument("the sheet's JSON cannot be read: " + error);
    Wrapper<T> wrapper;
    for (const SheetJson& item : parsed->at("Items")) wrapper.Items.push_back(item.get<T>());
    return std::vector<T>(std::move(wrapper.Items));
  }

  // Replaces the whole file with `text`, creating it when missing; nothing when `path` is empty.
  // Throws std::runtime_error when it cannot be written; the file then keeps its old content.
  static void TryWriteTextToFile(const std::string& path, std::string_view text);
};

// Reads the text cell `name` of a converted row into a field; an absent cell leaves the field as it
// is. Throws std::invalid_argument naming the column when the text does not fit the field's type.
void ReadSheetValue(const SheetJson& row, const char* name, std::string& out);
void ReadSheetValue(const SheetJson& row, const char* name, int& out);
void ReadSheetValue(const SheetJson& row, const char* name, float& out);
void ReadSheetValue(const SheetJson& row, const char* name, bool& out);

}  // namespace Framework
