// Skeleton posing speed: 20 skeletons of 30 bones (one attachment per bone) posed for one frame.
// Goal: under 0.2 ms per frame in a Release build, with no allocation per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

// Counts heap allocations so the benchmark can show posing allocates nothing per frame.
static std::atomic<long> g_allocations{0};

// Kept out of line so the compiler does not pair inlined allocations with the wrong release.
[[gnu::noinline]] void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

constexpr int kSkeletons = 20;
constexpr int kBones = 30;

// "b7", "s7": names of bones and slots.
std::string Numbered(char prefix, int i) {
  std::string name(1, prefix);
  name.append(std::to_string(i));
  return name;
}

// A tree of 30 bones (each bone's parent is bone (i-1)/2), a slot per bone cycling through the shape
// kinds and a picture, and a 2 s animation keying every bone's rotation plus some translations, scales
// and colours with a mix of curves.
std::shared_ptr<const SkeletonData> BenchSkeleton() {
  SkeletonBuilder b("bench");
  for (int i = 0; i < kBones; ++i) {
    std::string name = Numbered('b', i);
    std::string parent = i == 0 ? "" : Numbered('b', (i - 1) / 2);
    b.Bone(name, parent, {.x = i == 0 ? 0.0f : 30.0f, .rotation = static_cast<float>(i * 12), .length = 30});
    std::string slot = Numbered('s', i);
    b.Slot(slot, name);
    Color c{0.2f + 0.02f * static_cast<float>(i), 0.5f, 0.8f, 1};
    switch (i % 4) {
      case 0: b.Attach(slot, MakeRectangle("a", 20, 8, c, {15, 0})); break;
      case 1: b.Attach(slot, MakeEllipse("a", 14, 10, c, {15, 0}, 16)); break;
      case 2: b.Attach(slot, MakeRoundedRectangle("a", 24, 10, 3, c, {15, 0})); break;
      default: b.Attach(slot, MakeSprite("a", "art/limb.png", 24, 12, {15, 0})); break;
    }
  }
  b.Animation("dance", 2);
  for (int i = 0; i < kBones; ++i) {
    std::string name = Numbered('b', i);
    b.Rotate(name, 0, 0, Curve::Bezier(0.42f, 0, 0.58f, 1))
        .Rotate(name, 0.5f, 20)
        .Rotate(name, 1.0f, -15, Curve::Stepped())
        .Rotate(name, 1.5f, 10)
        .Rotate(name, 2, 0);
    if (i % 3 == 0) b.Translate(name, 0, {0, 0}).Translate(name, 1, {5, 3}).Translate(name, 2, {0, 0});
    if (i % 5 == 0) b.Scale(name, 0, {1, 1}).Scale(name, 1, {1.2f, 0.9f}).Scale(name, 2, {1, 1});
    if (i % 6 == 0) b.SlotColor(Numbered('s', i), 0, {1, 1, 1, 1}).SlotColor(Numbered('s', i), 2, {1, 0, 0, 0.5f});
  }
  return b.Build();
}

// The posing work alone: animation, world transforms and vertices of 20 skeletons.
void BM_Pose20Skeletons(benchmark::State& state) {
  auto data = BenchSkeleton();
  const AnimationData* dance = data->FindAnimation("dance");
  std::vector<SkeletonPose> poses(kSkeletons, SkeletonPose(data));
  float t = 0;
  for (auto& pose : poses) pose.Pose(dance, t);  // first frame sizes the buffers
  long before = g_allocations.load();
  for (auto _ : state) {
    t = t + 1.0f / 60.0f > 2 ? 0 : t + 1.0f / 60.0f;
    for (size_t i = 0; i < poses.size(); ++i) poses[i].Pose(dance, t + 0.05f * static_cast<float>(i));
    benchmark::DoNotOptimize(poses[0].batch(0).vertices.data());
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["vertices"] = [&] {
    double n = 0;
    for (int b = 0; b < poses[0].batch_count(); ++b) n += static_cast<double>(poses[0].batch(b).vertices.size());
    return n * kSkeletons;
  }();
}
BENCHMARK(BM_Pose20Skeletons)->Unit(benchmark::kMicrosecond);

// The same 20 skeletons as SkeletonAnimation components, one whole simulated engine frame each.
void BM_Engine20SkeletonAnimations(benchmark::State& state) {
  Log::SetPrintToStderr(false);
  Engine engine;
  Scene* scene = engine.scenes().CreateScene("Bench");
  auto data = BenchSkeleton();
  for (int i = 0; i < kSkeletons; ++i) {
    auto* a = scene->CreateRoot(Numbered('P', i))->AddComponent<SkeletonAnimation>();
    a->SetData(data);
    a->SetAnimation("dance", true);
  }
  engine.StepSimFrames(2);
  long before = g_allocations.load();
  for (auto _ : state) engine.StepSimFrame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Engine20SkeletonAnimations)->Unit(benchmark::kMicrosecond);

}  // namespace
