// The strict reads of a remote value: what a server sends in place of a number or a boolean must be
// told apart from a real 0 or false.
#include "services/remoteconfig/ConfigValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using services::ConfigSource;
using services::ConfigValue;
using J = nlohmann::json;

TEST(ConfigValueStrictTest, NumbersAndBooleansOnlyFromValuesOfTheirKind) {
  struct Case {
    J value;
    std::optional<double> number;
    std::optional<bool> flag;
  };
  const Case cases[] = {
      {12.9, 12.9, std::nullopt},
      {0, 0, false},
      {1, 1, true},
      {2, 2, std::nullopt},
      {-0.5, -0.5, std::nullopt},
      {" 7 ", 7, std::nullopt},
      {"0", 0, false},
      {"1", 1, true},
      {true, std::nullopt, true},
      {false, std::nullopt, false},
      {"false", std::nullopt, false},
      {" TRUE ", std::nullopt, true},
      {"off", std::nullopt, false},
      {"abc", std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {nullptr, std::nullopt, std::nullopt},
      {J::array({1}), std::nullopt, std::nullopt},
      {J{{"v", true}}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    const ConfigValue v(c.value, ConfigSource::Remote);
    EXPECT_EQ(v.Number(), c.number);
    EXPECT_EQ(v.Bool(), c.flag);
  }
  // Text beyond a double's range reads as the infinity it is, for the caller to refuse.
  EXPECT_EQ(ConfigValue("1e999", ConfigSource::Remote).Number(), INFINITY);
  EXPECT_EQ(ConfigValue("-Infinity", ConfigSource::Remote).Number(), -INFINITY);
  EXPECT_TRUE(std::isnan(ConfigValue("nan", ConfigSource::Remote).Number().value_or(0)));
  EXPECT_EQ(ConfigValue().Number(), std::nullopt);  // neither served nor a default
}

}  // namespace
