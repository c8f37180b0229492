// The managers' singleton base: any code reaches the one instance of a manager through T::Instance()
// without holding a reference. A manager registers itself when created, is found in the loaded scenes
// when it was not registered yet, and as a last resort a bare temporary instance is made. The
// registration belongs to the current engine (EngineLocal.h): another engine in the same process has
// its own managers. Frame-loop thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineLocal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

template <class T>
class MonoSingleton : public engine::Component {
 public:
  // The registered instance, located or created on first use; never null for callers.
  static T* Instance() {
    if (T* existing = m_Instance.get()) return existing;
    auto& engine = engine::Engine::Current();
    m_Instance = engine.scenes().template FindActiveComponent<T>();
    if (!m_Instance) {
      std::string name(T::kTypeName);
      engine::Log::Warning("No instance of " + name + ", a temporary one is created.");
      engine::Scene* scene = engine.scenes().active_scene();
      if (!scene) scene = engine.scenes().CreateScene("Untitled");
      engine::Node* node = scene->CreateRoot("Temp Instance of " + name);
      m_Instance = node->AddComponent<T>();
      if (!m_Instance) {
        engine::Log::Error("Problem during the creation of " + name);
        return nullptr;
      }
    }
    T* instance = m_Instance.get();
    static_cast<MonoSingleton<T>*>(instance)->Initiate();
    return instance;
  }

 protected:
  // One-time set-up, run right after the instance is registered or located. It may run twice (when
  // another component located this manager before its own creation handler ran), so tolerate that.
  virtual void Initiate() {}

  // Creation handler: registers this component (the last created wins) and initiates it.
  void Awake() override {
    m_Instance = static_cast<T*>(this);
    Initiate();
  }

  // Quit handler: forgets the instance.
  void OnQuit() override { m_Instance.reset(); }

 private:
  // The registered instance of each engine.
  static inline engine::EngineHandle<T> m_Instance;
};
