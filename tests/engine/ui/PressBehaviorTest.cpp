// The press state every pressable control shares: what each pointer event changes, in sequences a
// finger makes (press and let go, slide off and back, a refused press, a cut press).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/PressBehavior.h"

namespace engine {
namespace {

using Change = PressBehavior::Change;

enum class Event { Press, Refused, Exit, Enter, Release, Cancel };

struct Step {
  Event event;
  Change change;
  bool held, pressed;
};

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
};

const SequenceCase kSequences[] = {
    {"press and let go", {{Event::Press, Change::Taken, true, true}, {Event::Release, Change::Released, false, false}}},
    {"slide off and back on while held",
     {{Event::Press, Change::Taken, true, true},
      {Event::Exit, Change::Left, true, false},
      {Event::Enter, Change::Returned, true, true},
      {Event::Exit, Change::Left, true, false},
      {Event::Release, Change::Released, false, false}}},
    {"a refused press holds nothing, sliding changes nothing",
     {{Event::Refused, Change::None, false, false},
      {Event::Exit, Change::None, false, false},
      {Event::Enter, Change::None, false, false},
      {Event::Release, Change::None, false, false}}},
    {"a press cut off by the control going away",
     {{Event::Press, Change::Taken, true, true},
      {Event::Cancel, Change::Cancelled, false, false},
      {Event::Release, Change::None, false, false}}},
    {"hovering without a press",
     {{Event::Enter, Change::None, false, false}, {Event::Cancel, Change::None, false, false}}},
    {"a press after a lost release replaces it",
     {{Event::Press, Change::Taken, true, true},
      {Event::Exit, Change::Left, true, false},
      {Event::Press, Change::Taken, true, true},
      {Event::Refused, Change::None, false, false}}},
};

TEST(PressBehavior, EachEventChangesWhatItShould) {
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(c.name);
    PressBehavior press;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      Change got = Change::None;
      switch (s.event) {
        case Event::Press: got = press.Press(true); break;
        case Event::Refused: got = press.Press(false); break;
        case Event::Exit: got = press.Exit(); break;
        case Event::Enter: got = press.Enter(); break;
        case Event::Release: got = press.Release(); break;
        case Event::Cancel: got = press.Cancel(); break;
      }
      EXPECT_EQ(got, s.change) << "step " << i;
      EXPECT_EQ(press.held(), s.held) << "step " << i;
      EXPECT_EQ(press.pressed(), s.pressed) << "step " << i;
    }
  }
}

// A control that lists its held state as a field of its own sees it follow the press, and a value
// set there (a copy of a template) is the state the next event starts from.
TEST(PressBehavior, KeepsItsStateInTheControlsOwnFlag) {
  bool on_hold = false;
  PressBehavior press(on_hold);
  press.Press(true);
  EXPECT_TRUE(on_hold);
  press.Release();
  EXPECT_FALSE(on_hold);
  on_hold = true;
  EXPECT_EQ(press.Cancel(), Change::Cancelled);
  EXPECT_FALSE(on_hold);
}

}  // namespace
}  // namespace engine
