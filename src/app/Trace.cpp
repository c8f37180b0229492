// Writing the simulator's trace lines.
#include "app/Trace.h"

#include "engine/core/Engine.h"

namespace mixstage {

// Turns each event into one line of JSON and writes it through a C file handle. A failed write,
// flush or close does not interrupt the caller: it is remembered in failed_, which Close reports
// and the next Open resets.
Trace::~Trace() { Close(); }

bool Trace::Open(const std::string& path, std::string& error) {
  Close();
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write the trace " + path;
    return false;
  }
  return true;
}

void Trace::Event(std::string_view type, const engine::Json& fields) {
  if (!file_) return;
  engine::Json line = engine::Json::object();
  engine::Engine* engine = engine_;
  line["frame"] = engine ? engine->time().frame_count : 0;
  line["t"] = engine ? engine->time().time : 0.0;
  line["rt"] = engine ? engine->time().real_time : 0.0;
  line["type"] = type;
  // The stamps stay as they are: a field of the same name (a record's own clock) is kept beside them.
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      const bool stamp = it.key() == "frame" || it.key() == "t" || it.key() == "rt" || it.key() == "type";
      line[stamp ? "record_" + it.key() : it.key()] = it.value();
    }
  // Replace invalid UTF-8 rather than throw: a log line may carry any bytes.
  std::string text = line.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
  text += '\n';
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

void Trace::Flush() {
  if (file_ && std::fflush(file_) != 0) failed_ = true;
}

bool Trace::Close() {
  // Closing again repeats the earlier result, which also lets the destructor call this freely.
  if (!file_) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

std::string_view PrefsWriteKindName(engine::PrefsWrite::Kind kind) {
  switch (kind) {
    case engine::PrefsWrite::Kind::Int: return "int";
    case engine::PrefsWrite::Kind::Float: return "float";
    case engine::PrefsWrite::Kind::String: return "string";
    case engine::PrefsWrite::Kind::Bytes: return "bytes";
    case engine::PrefsWrite::Kind::Delete: return "delete";
    case engine::PrefsWrite::Kind::DeleteAll: return "delete_all";
  }
  return "int";
}

}  // namespace mixstage
