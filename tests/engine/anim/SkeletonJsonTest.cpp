// Reading skeleton JSON: a full document, and every kind of malformed input giving a clear error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/anim/SkeletonJson.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace engine {
namespace {

// Children listed before their parents on purpose: the reader must reorder them.
constexpr const char* kPerformer = R"({
  "name": "performer",
  "atlas": {"path": "art/performer_atlas.png", "width": 64, "height": 32,
            "regions": [{"name": "hand", "x": 16, "y": 8, "width": 32, "height": 16}]},
  "bones": [
    {"name": "arm", "parent": "body", "x": 20, "rotation": 90, "length": 40},
    {"name": "body", "parent": "root", "y": 50, "scaleX": 2},
    {"name": "root"}
  ],
  "slots": [
    {"name": "torso", "bone": "body", "color": "#ff000080", "attachment": "box",
     "attachments": [
       {"name": "box", "type": "rectangle", "width": 40, "height": 60},
       {"name": "round", "type": "roundedRectangle", "width": 40, "height": 60, "radius": 10}
     ]},
    {"name": "hand", "bone": "arm", "color": [0, 1, 0],
     "attachments": [
       {"name": "dot", "type": "ellipse", "width": 10, "height": 10, "segments": 8},
       {"name": "pic", "type": "sprite", "path": "art/hand.png", "width": 16, "height": 8, "x": 4},
       {"name": "tri", "type": "polygon", "points": [[0, 0], [10, 0], [0, 10]]},
       {"name": "painted", "type": "region", "region": "hand", "width": 20, "height": 10, "y": 5}
     ]}
  ],
  "animations": [
    {"name": "wave", "duration": 2,
     "bones": {"arm": {"rotate": [{"time": 0, "value": 0, "curve": "stepped"}, {"time": 1, "value": 45, "curve": [0.4, 0, 0.6, 1]}]}},
     "slots": {"hand": {"attachment": [{"time": 0, "name": "dot"}, {"time": 1.5, "name": null}],
                        "color": [{"time": 0, "color": "#ffffff"}]}}},
    {"name": "bob", "bones": {"body": {"translate": [{"time": 0}, {"time": 0.75, "y": 5}]}}}
  ]
})";

// Walks one document that uses all the sections of the format, checking values that the reader has
// to derive: bone order, indices in place of names, defaults, generated geometry and durations.
// Later checks index into the arrays checked first, which is why the sizes are asserted rather
// than expected.
TEST(SkeletonJson, ReadsAFullDocument) {
  SkeletonLoadResult r = ParseSkeletonJson(kPerformer, "performer.json");
  ASSERT_TRUE(r.ok()) << r.error;
  const SkeletonData& d = *r.data;
  EXPECT_EQ(d.name, "performer");
  ASSERT_EQ(d.bones.size(), 3u);
  // Parents first; every parent index lower than its child's.
  EXPECT_EQ(d.bones[0].name, "root");
  // The file lists arm, body, root. After the reorder root is 0, body is 1 and arm is 2, and the
  // indices checked below for parents, slots and animated bones all refer to this new order.
  EXPECT_EQ(d.bones[1].name, "body");
  EXPECT_EQ(d.bones[2].name, "arm");
  EXPECT_EQ(d.bones[2].parent, 1);
  EXPECT_EQ(d.bones[1].parent, 0);
  // Only scaleX is given for this bone, so the other axis keeps its default of 1.
  EXPECT_FLOAT_EQ(d.bones[1].scale_x, 2);
  EXPECT_FLOAT_EQ(d.bones[1].scale_y, 1);
  EXPECT_FLOAT_EQ(d.bones[2].rotation, 90);

  ASSERT_EQ(d.slots.size(), 2u);
  // The slot names its bone as body, which is index 1 after the reorder and also in the file. The
  // arm is the bone that tells the two orders apart: it is 0 in the file and 2 here.
  EXPECT_EQ(d.slots[0].bone, 1);
  // The name box is resolved to its position in the slot's own attachment list, so 0 is the first
  // attachment there and not an index into the whole skeleton.
  EXPECT_EQ(d.slots[0].attachment, 0);
  // The last two digits of #ff000080 are the alpha: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(d.slots[0].color.a, 128 / 255.0, 1e-6);
  EXPECT_EQ(d.slots[1].attachment, -1);  // none shown unless named
  // A colour given as three numbers is opaque, so [0, 1, 0] is read with an alpha of 1.
  EXPECT_EQ(d.slots[1].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(d.slots[1].attachments[0].vertices.size(), 9u);  // centre + 8
  EXPECT_EQ(d.slots[1].attachments[1].sprite, "art/hand.png");
  // Three points need a single triangle, hence three indices.
  EXPECT_EQ(d.slots[1].attachments[2].indices.size(), 3u);
  // A region is a quad over its part of the atlas: corners top-left, top-right, bottom-right, bottom-left.
  const AttachmentData& painted = d.slots[1].attachments[3];
  // The four attachments keep their file order, which makes painted number 3 in the hand slot.
  EXPECT_EQ(painted.type, AttachmentType::Region);
  EXPECT_EQ(painted.sprite, "art/performer_atlas.png");
  // The quad is drawn as two triangles of three indices each, sharing its four corners.
  EXPECT_EQ(painted.indices.size(), 6u);
  // The offset is already added to the corners. A width of 20 around x 0 gives -10 to 10, and a
  // height of 10 around y 5 gives 0 to 10. Here y points up, so the top corners have the larger y.
  EXPECT_EQ(painted.vertices, (std::vector<Vec2>{{-10, 10}, {10, 10}, {10, 0}, {-10, 0}}));
  // Texture coordinates are the region's pixels divided by the atlas size. Across, 16 / 64 is 0.25
  // and (16 + 32) / 64 is 0.75; down, 8 / 32 is 0.25 and (8 + 16) / 32 is 0.75. Here v grows
  // downwards, so the top corners have the smaller v, the reverse of the vertices above.
  EXPECT_EQ(painted.uvs, (std::vector<Vec2>{{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}}));

  const AnimationData* wave = d.FindAnimation("wave");
  ASSERT_NE(wave, nullptr);
  // A stated duration wins over the last key, which in this animation is at 1.5 s.
  EXPECT_FLOAT_EQ(wave->duration, 2);
  ASSERT_EQ(wave->bones.size(), 1u);
  // The timeline is keyed by the name arm in the file and must point at the bone's place after the
  // reorder.
  EXPECT_EQ(wave->bones[0].bone, 2);
  // Each key carries its own curve: a name such as stepped gives a fixed type, and an array of
  // four numbers gives a bezier.
  EXPECT_EQ(wave->bones[0].rotate[0].curve.type, CurveType::Stepped);
  EXPECT_EQ(wave->bones[0].rotate[1].curve.type, CurveType::Bezier);
  ASSERT_EQ(wave->slots[0].attachment.size(), 2u);
  // A null name in an attachment key hides the slot's attachment, stored as -1 just like a slot
  // that names none at the start.
  EXPECT_EQ(wave->slots[0].attachment[1].attachment, -1);
  // Without a duration the last key ends the animation.
  EXPECT_FLOAT_EQ(d.FindAnimation("bob")->duration, 0.75f);
}

// One malformed document with the message it must produce. The label becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores, as GoogleTest demands.
struct BadCase {
  const char* label;
  const char* json;
  const char* error;  // the whole expected message after "bad.json: "
};

// Empty on purpose: it only ties the parameter type to the test below, which runs once for each
// BadCase.
class SkeletonJsonErrors : public testing::TestWithParam<BadCase> {};

// The message is compared whole, so a change to its wording or to the reported path means changing
// the table too. A failed read must also leave no data behind, not a half-filled skeleton.
TEST_P(SkeletonJsonErrors, NamesThePlaceAndTheProblem) {
  SkeletonLoadResult r = ParseSkeletonJson(GetParam().json, "bad.json");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.data, nullptr);
  EXPECT_EQ(r.error, std::string("bad.json: ") + GetParam().error);
}

// The path in each message follows the JSON from the root, with array positions counted from 0 in
// file order. A missing field is reported at the object that lacks it, a wrong value or unknown
// field at the field itself. Some limits depend on other fields: a region at x 4 in an atlas 8
// wide may be at most 4 wide, and a 10 by 4 rounded rectangle allows a radius up to 2, so 3 is
// refused. To add a case, give it a new label; the lambda at the end turns labels into test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkeletonJsonErrors,
    testing::Values(
        BadCase{"NotAnObject", "[1, 2]", "/: expected an object, found array"},
        BadCase{"NoBones", "{}", "/: missing field 'bones'"},
        BadCase{"EmptyBones", R"({"bones": []})", "/bones: a skeleton needs at least one bone"},
        BadCase{"UnknownTopField", R"({"bones": [{"name": "r"}], "bone": 1})", "/bone: unknown field 'bone'"},
        BadCase{"BoneWithoutName", R"({"bones": [{"x": 1}]})", "/bones/0: missing field 'name'"},
        BadCase{"MisspeltBoneField", R"({"bones": [{"name": "r", "rotaton": 3}]})",
                "/bones/0/rotaton: unknown field 'rotaton'"},
        BadCase{"NumberAsString", R"({"bones": [{"name": "r", "x": "3"}]})",
                "/bones/0/x: expected a number, found string"},
        BadCase{"DuplicateBone", R"({"bones": [{"name": "r"}, {"name": "r"}]})", "/bones/1/name: duplicate bone 'r'"},
        BadCase{"UnknownParent", R"({"bones": [{"name": "r"}, {"name": "a", "parent": "hips"}]})",
                "/bones/1/parent: unknown bone 'hips'"},
        BadCase{"OwnParent", R"({"bones": [{"name": "a", "parent": "a"}]})",
                "/bones/0/parent: a bone cannot be its own parent"},
        BadCase{"ParentCycle",
                R"({"bones": [{"name": "r"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})",
                "/bones/1/parent: parent cycle through bone 'a'"},
        BadCase{"SlotUnknownBone", R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "x"}]})",
                "/slots/0/bone: unknown bone 'x'"},
        BadCase{"SlotMissingBone", R"({"bones": [{"name": "r"}], "slots": [{"name": "s"}]})",
                "/slots/0: missing field 'bone'"},
        BadCase{"SlotShowsUnknown",
                R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachment": "a"}]})",
                "/slots/0/attachment: unknown attachment 'a' in slot 's'"},
        BadCase{"BadColour", R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "color": "#12345"}]})",
                "/slots/0/color: expected a colour \"#rrggbb\" or \"#rrggbbaa\""},
        BadCase{"ColourOutOfRange",
                R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "color": [2, 0, 0]}]})",
                "/slots/0/color/0: colour components are from 0 to 1"},
        BadCase{
            "UnknownAttachmentType",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "star"}]}]})",
            "/slots/0/attachments/0/type: unknown attachment type 'star' (rectangle, ellipse, polygon, "
            "roundedRectangle, sprite or region)"},
        BadCase{
            "RectangleWithoutHeight",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "rectangle", "width": 3}]}]})",
            "/slots/0/attachments/0: missing field 'height'"},
        BadCase{
            "ZeroWidth",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "ellipse", "width": 0, "height": 3}]}]})",
            "/slots/0/attachments/0/width: must be greater than 0, found 0"},
        BadCase{
            "RadiusTooLarge",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "roundedRectangle", "width": 10, "height": 4, "radius": 3}]}]})",
            "/slots/0/attachments/0/radius: must be from 0 to half the shorter side"},
        BadCase{
            "CrossingPolygon",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "polygon", "points": [[0,0],[10,10],[10,0],[0,10]]}]}]})",
            "/slots/0/attachments/0/points: the points do not outline a simple polygon (crossing edges or no area)"},
        BadCase{
            "PolygonPointShape",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "polygon", "points": [[0,0],[1],[0,1]]}]}]})",
            "/slots/0/attachments/0/points/1: expected a point [x, y]"},
        BadCase{
            "SpriteWithoutPath",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "sprite", "width": 1, "height": 1}]}]})",
            "/slots/0/attachments/0: missing field 'path'"},
        BadCase{
            "RegionWithoutAtlas",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "region", "region": "x", "width": 1, "height": 1}]}]})",
            "/slots/0/attachments/0/region: a region attachment needs the skeleton's 'atlas'"},
        BadCase{
            "UnknownRegion",
            R"({"atlas": {"path": "a.png", "width": 8, "height": 8, "regions": []}, "bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "attachments": [{"name": "a", "type": "region", "region": "x", "width": 1, "height": 1}]}]})",
            "/slots/0/attachments/0/region: unknown region 'x'"},
        BadCase{
            "RegionOutsideTheAtlas",
            R"({"atlas": {"path": "a.png", "width": 8, "height": 8, "regions": [{"name": "x", "x": 4, "width": 8, "height": 2}]}, "bones": [{"name": "r"}]})",
            "/atlas/regions/0/width: must be from 1 to 4, found 8"},
        BadCase{
            "DuplicateRegion",
            R"({"atlas": {"path": "a.png", "width": 8, "height": 8, "regions": [{"name": "x", "width": 1, "height": 1}, {"name": "x", "width": 1, "height": 1}]}, "bones": [{"name": "r"}]})",
            "/atlas/regions/1/name: duplicate region 'x'"},
        BadCase{"AtlasWithoutSize", R"({"atlas": {"path": "a.png", "regions": []}, "bones": [{"name": "r"}]})",
                "/atlas: missing field 'width'"},
        BadCase{"DuplicateAnimation", R"({"bones": [{"name": "r"}], "animations": [{"name": "a"}, {"name": "a"}]})",
                "/animations/1/name: duplicate animation 'a'"},
        BadCase{
            "AnimationUnknownBone",
            R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"leg": {"rotate": [{"time": 0, "value": 1}]}}}]})",
            "/animations/0/bones/leg: unknown bone 'leg'"},
        BadCase{"AnimationUnknownSlot",
                R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "slots": {"s": {"color": []}}}]})",
                "/animations/0/slots/s: unknown slot 's'"},
        BadCase{"UnknownTimeline",
                R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"shear": []}}}]})",
                "/animations/0/bones/r/shear: unknown field 'shear'"},
        BadCase{
            "KeysOutOfOrder",
            R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"rotate": [{"time": 1, "value": 0}, {"time": 0.5, "value": 1}]}}}]})",
            "/animations/0/bones/r/rotate/1/time: keys out of order: 0.5 s comes after 1 s"},
        BadCase{
            "TwoKeysAtOneTime",
            R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "slots": {}, "bones": {"r": {"translate": [{"time": 0.25}, {"time": 0.25}]}}}]})",
            "/animations/0/bones/r/translate/1/time: two keys at 0.25 s"},
        BadCase{"KeyWithoutTime",
                R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"scale": [{"x": 2}]}}}]})",
                "/animations/0/bones/r/scale/0: missing field 'time'"},
        BadCase{
            "RotateWithoutValue",
            R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"rotate": [{"time": 0}]}}}]})",
            "/animations/0/bones/r/rotate/0: missing field 'value'"},
        BadCase{
            "KeyPastDuration",
            R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "duration": 1, "bones": {"r": {"translate": [{"time": 2}]}}}]})",
            "/animations/0/duration: a key at 2 s lies past the duration of 1 s"},
        BadCase{
            "UnknownCurve",
            R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"rotate": [{"time": 0, "value": 0, "curve": "wobbly"}]}}}]})",
            "/animations/0/bones/r/rotate/0/curve: unknown curve 'wobbly' (linear, stepped, easeIn, easeOut, easeInOut "
            "or [x1, y1, x2, y2])"},
        BadCase{
            "BezierOutOfRange",
            R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"rotate": [{"time": 0, "value": 0, "curve": [1.5, 0, 0.5, 1]}]}}}]})",
            "/animations/0/bones/r/rotate/0/curve/0: a bezier's x1 is from 0 to 1"},
        BadCase{
            "SwapToUnknownAttachment",
            R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}], "animations": [{"name": "a", "slots": {"s": {"attachment": [{"time": 0, "name": "x"}]}}}]})",
            "/animations/0/slots/s/attachment/0/name: unknown attachment 'x' in slot 's'"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

// Only the start of the message is compared, since rfind with position 0 matches nowhere but at
// the beginning. What follows is the detail of the syntax error, which the test leaves open.
TEST(SkeletonJson, TextThatIsNotJsonNamesTheSource) {
  SkeletonLoadResult r = ParseSkeletonJson(R"({"bones": [)", "broken.json");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error.rfind("broken.json: not valid JSON: ", 0), 0u) << r.error;
}

// Every prefix of a good document, and every value in it swapped for each other JSON type, is either
// read or rejected with a message naming the source; none may crash.
TEST(SkeletonJson, DamagedDocumentsNeverCrash) {
  std::string text = kPerformer;
  // The length stops one short of the full text. The last character is the brace that closes the
  // root object, so every shorter piece, the empty one included, is invalid JSON and must be
  // rejected.
  for (size_t n = 0; n < text.size(); ++n) {
    SkeletonLoadResult r = ParseSkeletonJson(std::string_view(text).substr(0, n), "cut.json");
    ASSERT_FALSE(r.ok()) << n;
    ASSERT_EQ(r.error.rfind("cut.json: ", 0), 0u) << r.error;
  }
  // From here on the document is already parsed, so the swaps below test the checks on structure
  // and values rather than the JSON syntax.
  const Json good = Json::parse(text);
  // Besides wrong types, these hold values of a right type that may still break a rule, such as a
  // negative or fractional number, an empty list and a list of mixed elements.
  const Json replacements[] = {nullptr, "x", -1, 0.5, Json::array(), Json::object(), Json::array({1, "a"})};
  std::vector<Json::json_pointer> places;
  // Held in a std::function because the lambda calls itself, which it can do only through a named
  // variable captured by reference.
  std::function<void(const Json&, const Json::json_pointer&)> collect = [&](const Json& j,
                                                                            const Json::json_pointer& at) {
    // The place is noted before going deeper, so whole objects and arrays are swapped as well as
    // the single values inside them.
    places.push_back(at);
    if (j.is_object())
      for (auto it = j.begin(); it != j.end(); ++it) collect(*it, at / it.key());
    if (j.is_array())
      for (size_t i = 0; i < j.size(); ++i) collect(j[i], at / i);
  };
  // The empty pointer stands for the root, so the document as a whole is among the places.
  collect(good, Json::json_pointer());
  int rejected = 0;
  for (const auto& place : places) {
    for (const Json& replacement : replacements) {
      // Each swap starts from a fresh copy, so a document has exactly one change and a failure can
      // be traced to the place printed with it.
      Json damaged = good;
      damaged[place] = replacement;
      SkeletonLoadResult r = ReadSkeletonJson(damaged, "swap.json");
      // A swap may leave a valid document, for example a colour component of 1 changed to 0.5, so
      // a successful read is accepted.
      if (r.ok()) continue;
      ++rejected;
      // The slash after the source name is the start of a path: an error found in parsed JSON has
      // to say where it is, unlike a syntax error.
      ASSERT_EQ(r.error.rfind("swap.json: /", 0), 0u) << place.to_string() << ": " << r.error;
    }
  }
  // Without this, the loop would pass without checking a single message if the reader accepted
  // everything.
  EXPECT_GT(rejected, 0);
}

// Gives each test a directory of its own on disk, made before the test and removed with all its
// files afterwards, even when an assertion ends the test early.
class SkeletonFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the path, which keeps the tests of this fixture out of
    // each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("mixstage_anim_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The stream is a temporary that is destroyed at the end of its statement, so the text is
  // flushed and the file closed before the path is handed back for loading. An existing file of
  // that name is overwritten.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  std::filesystem::path dir_;
};

// The directory exists and only the file is absent. The error starts with the path exactly as it
// was passed in.
TEST_F(SkeletonFiles, MissingFileIsAClearError) {
  std::string path = (dir_ / "absent.json").string();
  SkeletonLoadResult r = LoadSkeletonFile(path);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, path + ": cannot open the file");
}

TEST_F(SkeletonFiles, AssetIsLoadedOnceAndShared) {
  std::string path = Write("one.json", kPerformer);
  // Both look-ups have to go through this same object, as it is what lets the second find the
  // asset loaded by the first.
  Resources resources;
  auto first = LoadSkeletonAsset(resources, path);
  ASSERT_NE(first, nullptr);
  std::filesystem::remove(path);  // the second look-up must not need the file
  // Equal, non-null results mean that the second call returned the very same asset and did not
  // read the file again.
  EXPECT_EQ(LoadSkeletonAsset(resources, path), first);
}

TEST_F(SkeletonFiles, BadAssetLogsTheErrorWithTheFile) {
  // Keeps the error that this test provokes out of the test output; the capture below still sees
  // it.
  Log::SetPrintToStderr(false);
  std::string path = Write("bad.json", R"({"bones": [{"name": "a", "parent": "b"}]})");
  Resources resources;
  // Must exist before the load, so that the error is logged while it is listening.
  LogCapture log;
  EXPECT_EQ(LoadSkeletonAsset(resources, path), nullptr);
  // The asset loader returns only null, so the reason is found in the log alone: a fixed opening,
  // then the reader's message with the file's path as its source. Bone a names a parent b that the
  // document does not define.
  EXPECT_TRUE(log.Has(LogLevel::Error, "Skeleton data not loaded: " + path + ": /bones/0/parent: unknown bone 'b'"));
}

}  // namespace
}  // namespace engine
