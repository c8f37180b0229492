// A fresh engine with one activated scene per test, and a component that records its lifecycle calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace testing_support {

// Appends "<name>.<Hook>" to a shared journal for every lifecycle call.
class Recorder : public engine::Component {
  MIXSTAGE_COMPONENT(Recorder, "Recorder")
 public:
  std::vector<std::string>* journal = nullptr;
  std::string label;
  engine::Handle<engine::Node> target;  // a reference field, for clone tests
  int value = 0;

  void Fields(engine::FieldVisitor& v) override {
    v.Field("label", label);
    v.Field("target", target);
    v.Field("value", value);
  }
  // Copies made by Instantiate have no journal pointer (it is not a designer field); they use this.
  static inline std::vector<std::string>* copies_journal = nullptr;
  void Note(const char* hook) {
    if (auto* j = journal ? journal : copies_journal) j->push_back(label + "." + hook);
  }

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

class EngineTest : public ::testing::Test {
 protected:
  // Declared before the engine: the engine's teardown still reports OnDisable / OnDestroy into it.
  std::vector<std::string> journal;
  engine::Engine engine;
  engine::Scene* scene = engine.scenes().CreateScene("Test");
  engine::Time& time = engine.time();

  void Step(int frames = 1) { engine.StepSimFrames(frames); }
  void SetUp() override { Recorder::copies_journal = &journal; }
  void TearDown() override { Recorder::copies_journal = nullptr; }
};

inline Recorder* AddRecorder(engine::Node* n, std::vector<std::string>& journal, std::string label) {
  // Filled in before it is added: on a live node Awake runs inside AddComponent.
  auto r = std::make_unique<Recorder>();
  r->journal = &journal;
  r->label = std::move(label);
  return static_cast<Recorder*>(n->AddComponent(std::move(r)));
}

}  // namespace testing_support
