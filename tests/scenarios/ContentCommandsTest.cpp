// The content commands find the content folder as every command does: --set Content.Folder, else
// MIXSTAGE_CONTENT, else the build's; --content is the same setting written another way.
#include "ScenarioHarness.h"
#include "support/ContentCopy.h"

namespace scenario {
namespace {

// Each test drives the built program through a shell and judges it by its exit status and its two
// output streams. Every run writes the same two files under work_, so Run reads them into strings
// before another run replaces them.
class ContentCommandsTest : public ScenarioTest {
 protected:
  // A copy of the built content made of hard links to its files, with an empty picture of the first
  // theme's background, which the check names.
  fs::path Spoilt() {
    const fs::path built = MIXSTAGE_CONTENT, copy = work_ / "spoilt";
    // The predicate singles out the one picture that must not be a link: a hard link shares its
    // data with the built file, so the truncating open below would empty the built picture too.
    testing_support::LinkTree(built, copy, [](const fs::path& rel) { return rel == "art/Theme1/bg.png"; });
    std::ofstream(copy / "art/Theme1/bg.png", std::ios::binary);
    return copy;
  }

  struct Result {
    int status = -1;
    std::string out, errors;
  };
  // `environment` goes before the program (VAR=value ...), `args` after it.
  Result Run(const std::string& environment, const std::string& args) {
    const fs::path out = work_ / "out.txt", errors = work_ / "err.txt";
    // env drops any MIXSTAGE_CONTENT inherited from the caller before it applies `environment`, so
    // a case sees the variable only if it sets it. Both strings reach the shell as they are, so
    // paths in them need Quote.
    const std::string command = "env -u MIXSTAGE_CONTENT " + environment + " '" + MIXSTAGE_BIN + "' " + args + " > " +
                                Quote(out) + " 2> " + Quote(errors);
    // std::system gives a wait status, not the exit code, hence the macros; -1 means there was no
    // normal exit.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(errors)};
  }
};

TEST_F(ContentCommandsTest, EveryWayOfNamingTheContentFolderReachesTheChecks) {
  const fs::path spoilt = Spoilt(), built = MIXSTAGE_CONTENT;
  // The message starts with the catalogue's path, so a match also shows which folder was read.
  const std::string problem =
      (spoilt / "catalogue.json").string() + ": Thumbs[0] (Index 1): BG picture 'art/Theme1/bg.png': the file is empty";
  struct Case {
    const char* name;
    std::string environment, args;
    int status;
    // Searched for as substrings, so a stream may hold more, and an empty fragment accepts any
    // output.
    std::string out, errors;  // fragments of each
  };
  // Status 2 covers both bad content and refused arguments; the fragments tell them apart.
  const Case cases[] = {
      {"the variable", "MIXSTAGE_CONTENT=" + Quote(spoilt), "check-content", 2, problem, ""},
      {"the setting", "", "check-content --set Content.Folder=" + Quote(spoilt), 2, problem, ""},
      {"the setting over the variable", "MIXSTAGE_CONTENT=/nowhere",
       "check-content --set Content.Folder=" + Quote(spoilt), 2, problem, ""},
      {"--content", "", "check-content --content " + Quote(spoilt), 2, problem, ""},
      {"--content and the same setting", "",
       "check-content --content " + Quote(spoilt) + " --set Content.Folder=" + Quote(spoilt), 2, problem, ""},
      {"the variable at the built content", "MIXSTAGE_CONTENT=" + Quote(built), "check-content", 0,
       "check-content: 0 problem(s)", ""},
      {"the catalogue named apart", "MIXSTAGE_CONTENT=" + Quote(spoilt),
       "check-content --catalogue " + Quote(built / "catalogue.json"), 2,
       (built / "catalogue.json").string() + ": Thumbs[0] (Index 1): BG picture 'art/Theme1/bg.png': the file is empty",
       ""},
      {"--content against the setting", "",
       "check-content --content " + Quote(spoilt) + " --set Content.Folder=" + Quote(built), 2, "",
       "check-content: --content " + spoilt.string() + " and --set Content.Folder=" + built.string() +
           " name different folders"},
      {"a setting that is none", "", "check-content --set Content.Foldr=" + Quote(spoilt), 2, "",
       "check-content: --set Content.Foldr: no such setting"},
      {"the sheets, through the variable", "MIXSTAGE_CONTENT=" + Quote(spoilt),
       "preview-content " + Quote(work_ / "sheets"), 2, "", problem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Run(c.environment, c.args);
    EXPECT_EQ(r.status, c.status) << r.out.substr(0, 600) << r.errors.substr(0, 600);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out.substr(0, 600);
    EXPECT_NE(r.errors.find(c.errors), std::string::npos) << r.errors.substr(0, 600);
  }
}

}  // namespace
}  // namespace scenario
