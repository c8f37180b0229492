// Read-only reflected fields for run-time state that has no designer value of its own (a task handle,
// a borrowed channel, a shared catalogue record): shown in state dumps, ignored when copied or bound.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/Fields.h"

// A field whose dump is whatever `read` gives; setting it does nothing.
class ReadOnlyField final : public engine::JsonField {
 public:
  explicit ReadOnlyField(std::function<engine::Json()> read) : read_(std::move(read)) {}
  engine::Json Get() const override { return read_(); }
  void Set(const engine::Json&) override {}

 private:
  std::function<engine::Json()> read_;
};

// Lists a read-only field under `name`.
inline void VisitReadOnly(engine::FieldVisitor& visitor, std::string_view name, std::function<engine::Json()> read) {
  ReadOnlyField field(std::move(read));
  visitor.VisitJson(name, field);
}
