// A catalogue asset filled from one sheet of an online spreadsheet: it remembers the sheet and keeps
// the imported records. Sync writes the cache files; SyncRuntime imports without them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/sheets/GoogleSheetHelper.h"

namespace Framework::Attributes {

// Opens the address in the desktop's browser (no shell: the address is one argument); false when
// the browser could not be started.
bool OpenInBrowser(const std::string& url);

template <class T>
class GoogleSheetConfigSO {
 public:
  virtual ~GoogleSheetConfigSO() = default;

  std::string _sheetId;        // the spreadsheet
  std::string _gridId;         // the sheet inside it
  std::string _tsvCachePath;   // "" writes no text cache
  std::string _jsonCachePath;  // "" writes no JSON cache
  std::vector<T> _datas;       // the imported records

  // Opens the sheet's editor in the browser.
  bool OpenSheet() const { return OpenInBrowser(GoogleSheetHelper::EditorUrl(_sheetId, _gridId)); }
  // Imports the sheet with its cache files. Throws as GoogleSheetHelper::GetConfig does, and then
  // keeps the records it had.
  void Sync() {
    GoogleSheetHelper::GetConfig<T>(
        _sheetId, _gridId, [this](std::vector<T> rows) { OnSynced(std::move(rows)); }, _tsvCachePath, _jsonCachePath);
  }
  // Imports the sheet without cache files, then calls `callback` if given.
  void SyncRuntime(const std::function<void()>& callback = {}) {
    GoogleSheetHelper::GetConfig<T>(_sheetId, _gridId, [this, &callback](std::vector<T> rows) {
      OnSynced(std::move(rows));
      if (callback) callback();
    });
  }

 protected:
  // Stores the imported records; an asset that derives its own tables from them overrides it.
  virtual void OnSynced(std::vector<T> googleSheetData) { _datas = std::move(googleSheetData); }
};

}  // namespace Framework::Attributes
