// The standard and library headers nearly every file of ours includes, compiled once per target
// (MIXSTAGE_PCH): parsing them is most of each file's compile time. Every file still includes what
// it uses, so a build without them (the release preset) compiles the same.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
