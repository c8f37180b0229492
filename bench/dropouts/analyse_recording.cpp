// Reads a raw recording of the sound server's monitor (interleaved stereo float, 48 kHz, as parec
// writes it with --format=float32le) and reports what a listener hears as a click: runs of exact
// zeros inside the recording (a buffer the server played as silence because none came in time) and
// jumps: steps between neighbouring samples larger than --max-step, which the caller takes from the
// same music rendered offline (the game's clips have instant attacks, so a step is a fault only when
// the music itself never makes one so large). Leading and trailing silence is not counted.
//   analyse_recording FILE [--skip SECONDS] [--min-zero-run FRAMES] [--max-step LEVEL]
// Prints one line per finding and a summary; exits 0 when there is none, 1 when there is any, 2 when
// the file cannot be read or holds no sound at all.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;

struct Options {
  std::string file;
  double skip_seconds = 0;
  int min_zero_run = 16;  // frames: shorter runs of zeros happen in music (a zero crossing held)
  float max_step = 2;     // no jump unless asked for: a step between two samples in [-1, 1] is at most 2
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](double& value) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      value = std::strtod(argv[++i], &end);
      return end && *end == '\0';
    };
    double v = 0;
    if (a == "--skip") {
      if (!next(v) || !(v >= 0 && v <= 1e6)) return false;
      o.skip_seconds = v;
    } else if (a == "--min-zero-run") {
      if (!next(v) || !(v >= 1 && v <= 1e9)) return false;
      o.min_zero_run = int(v);
    } else if (a == "--max-step") {
      if (!next(v) || !(v > 0 && v <= 2)) return false;
      o.max_step = float(v);
    } else if (o.file.empty() && !a.starts_with("--")) {
      o.file = a;
    } else {
      return false;
    }
  }
  return !o.file.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: analyse_recording FILE [--skip SECONDS] [--min-zero-run FRAMES] [--max-step LEVEL]\n");
    return 2;
  }
  std::ifstream in(o.file, std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "analyse_recording: cannot read %s\n", o.file.c_str());
    return 2;
  }
  const std::streamoff bytes = in.tellg();
  const int64_t frames = bytes / int64_t(2 * sizeof(float));
  std::vector<float> s(size_t(2 * frames));
  in.seekg(0);
  if (frames == 0 || !in.read(reinterpret_cast<char*>(s.data()), std::streamsize(s.size() * sizeof(float)))) {
    std::fprintf(stderr, "analyse_recording: %s holds no whole stereo frame\n", o.file.c_str());
    return 2;
  }
  auto silent = [&](int64_t f) { return s[2 * f] == 0.0f && s[2 * f + 1] == 0.0f; };
  const int64_t skip = std::min<int64_t>(frames, int64_t(o.skip_seconds * kRate));
  int64_t first = skip, last = frames - 1;
  while (first < frames && silent(first)) ++first;
  while (last > first && silent(last)) --last;
  if (first >= frames) {
    std::fprintf(stderr, "analyse_recording: %s is silent throughout\n", o.file.c_str());
    return 2;
  }
  int zero_runs = 0, jumps = 0;
  int64_t zero_frames = 0;
  float loudest = 0, largest_step = 0;
  for (int64_t f = first; f <= last;) {
    if (silent(f)) {
      int64_t end = f;
      while (end <= last && silent(end)) ++end;
      if (end - f >= o.min_zero_run) {
        ++zero_runs;
        zero_frames += end - f;
        std::printf("zero run: %lld frames (%.2f ms) at %.4f s\n", (long long)(end - f),
                    1000.0 * double(end - f) / kRate, double(f) / kRate);
      }
      f = end;
      continue;
    }
    for (int c = 0; c < 2; ++c) {
      const float v = s[2 * f + c];
      if (!std::isfinite(v)) {
        ++jumps;
        std::printf("not a number at %.4f s\n", double(f) / kRate);
        continue;
      }
      loudest = std::max(loudest, std::fabs(v));
      if (f > first) {
        const float step = std::fabs(v - s[2 * (f - 1) + c]);
        largest_step = std::max(largest_step, step);
        if (step > o.max_step) {
          ++jumps;
          std::printf("jump: %.3f in one sample at %.4f s (channel %d)\n", step, double(f) / kRate, c);
        }
      }
    }
    ++f;
  }
  std::printf(
      "analysed %.2f s (from %.2f s): %d zero runs of %d frames or more (%lld frames), %d jumps over %.3f; "
      "peak %.3f, largest step %.3f\n",
      double(last - first + 1) / kRate, double(first) / kRate, zero_runs, o.min_zero_run, (long long)zero_frames, jumps,
      o.max_step, loudest, largest_step);
  return zero_runs == 0 && jumps == 0 ? 0 : 1;
}
