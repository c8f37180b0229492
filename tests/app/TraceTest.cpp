// The trace's own stamps (frame, game and real time, type) are never replaced by a record's fields.
#include "app/Trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/platform/TempDir.h"

namespace {

using engine::Json;

TEST(TraceTest, ARecordsFieldNamedLikeAStampIsKeptBesideTheStamp) {
  testutil::TempDir dir;
  engine::Engine engine;
  // The frames stepped here give the clock its stamps: 300 simulated frames come to 5.0 s, so 60
  // frames make one second.
  engine.StepSimFrames(300);
  mixstage::Trace trace;
  std::string error;
  const std::string file = (dir.path() / "trace.jsonl").string();
  ASSERT_TRUE(trace.Open(file, error)) << error;
  trace.set_clock(&engine);
  // Four of the five fields clash with a stamp, and each is written under its own name with
  // record_ in front. The field name has no clash and keeps its key.
  trace.Event("analytics", {{"t", 1767225605.0}, {"frame", "own"}, {"rt", 2}, {"type", "event"}, {"name", "x"}});
  // Closing comes before the read so that the line is complete in the file.
  ASSERT_TRUE(trace.Close());
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  const Json line = Json::parse(text);
  EXPECT_EQ(line["frame"], 300);
  EXPECT_EQ(line["t"], 5.0);
  EXPECT_EQ(line["rt"], 5.0);
  EXPECT_EQ(line["type"], "analytics");
  EXPECT_EQ(line["record_t"], 1767225605.0);
  EXPECT_EQ(line["record_frame"], "own");
  EXPECT_EQ(line["record_rt"], 2);
  EXPECT_EQ(line["record_type"], "event");
  EXPECT_EQ(line["name"], "x");
}

}  // namespace
