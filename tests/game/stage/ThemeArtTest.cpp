// The stage's theme art on the shipped scene: each theme's record dresses the buttons, boards, desk,
// light and speakers in one theme change, each theme's event switches its decoration; the changers
// register half a second after they appear, once, and are never called once destroyed.
#include "engine/core/Node.h"
#include "game/stage/EventChanger.h"
#include "game/stage/ImageChanger.h"
#include "game/stage/StageFixture.h"
#include "game/stage/ThemeAssetHolder.h"

namespace stage_testing {
namespace {

constexpr int kRegisterFrames = 30;  // half a second at 60 frames a second

class ThemeArtTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    if (HasFatalFailure()) return;
    engine::Node* art = world.scene->Find(std::string(kStagePath) + "/ThemeArt");
    ASSERT_NE(art, nullptr);
    images = art->GetComponent<ImageChanger>();
    events = art->GetComponent<EventChanger>();
    holder = world.scene->Find("ThemeAssetHolder")->GetComponent<ThemeAssetHolder>();
    ASSERT_TRUE(images && events && holder);
  }
  // What the stage wears now, in the record's order: the seven pictures, the light, the speed.
  struct Worn {
    std::vector<std::string> pictures;
    bool light;
    float speed1, speed2;
  };
  Worn Wearing() const {
    std::vector<std::string> pictures;
    for (auto* image :
         {images->_imgBtnHome.get(), images->_imgBtnTutorial.get(), images->_imgBtnSetting.get(),
          images->_imgBtnReset.get(), images->_imgTable.get(), images->_imgStage1.get(), images->_imgStage2.get()})
      pictures.push_back(image->sprite);
    return {pictures, images->_goLight->active_self(), world.screen->_speaker1->time_scale,
            world.screen->_speaker2->time_scale};
  }
  static std::vector<std::string> PicturesOf(const std::string& theme) {
    std::vector<std::string> out;
    for (const char* file : {"btn_home", "btn_tutorial", "btn_setting", "btn_reset", "table", "stage1", "stage2"})
      out.push_back("art/" + theme + "/" + file + ".png");
    return out;
  }
  // The decorations switched on, by theme name.
  std::vector<std::string> DecorOn() const {
    std::vector<std::string> on;
    for (auto& child : world.scene->Find(std::string(kStagePath) + "/ThemeArt/Decor")->children())
      if (child->active_self()) on.push_back(child->name());
    return on;
  }
  void Register() { world.Step(kRegisterFrames); }

  ImageChanger* images = nullptr;
  EventChanger* events = nullptr;
  ThemeAssetHolder* holder = nullptr;
};

struct ThemeLook {
  ThemeEnum theme;
  bool light;
  float speed;
};

class EveryTheme : public ThemeArtTest, public ::testing::WithParamInterface<ThemeLook> {};

TEST_P(EveryTheme, OneThemeChangeAppliesItsPicturesLightSpeedAndDecoration) {
  Register();
  const std::string name(NameOf(GetParam().theme));
  // From another theme, so every value has to change.
  world.screen->SetTheme(GetParam().theme == ThemeEnum::Theme4 ? ThemeEnum::Theme1 : ThemeEnum::Theme4);
  world.screen->SetTheme(GetParam().theme);
  const Worn worn = Wearing();
  EXPECT_EQ(worn.pictures, PicturesOf(name));
  EXPECT_EQ(worn.light, GetParam().light);
  EXPECT_FLOAT_EQ(worn.speed1, GetParam().speed);
  EXPECT_FLOAT_EQ(worn.speed2, GetParam().speed);
  EXPECT_EQ(DecorOn(), std::vector<std::string>{name});
  EXPECT_EQ(world.screen->_imgCycle->sprite, "art/" + name + "/cycle.png");
  EXPECT_EQ(world.screen->_speaker1->data_path, "skeletons/" + name + "/speaker.json");
  EXPECT_EQ(world.screen->_speaker2->data_path, "skeletons/" + name + "/speaker.json");
}

INSTANTIATE_TEST_SUITE_P(
    Stage, EveryTheme,
    ::testing::Values(ThemeLook{ThemeEnum::Theme1, true, 1}, ThemeLook{ThemeEnum::Theme2, true, 0.9f},
                      ThemeLook{ThemeEnum::Theme3, true, 1}, ThemeLook{ThemeEnum::Theme4, false, 0.9f},
                      ThemeLook{ThemeEnum::Theme5, true, 1}, ThemeLook{ThemeEnum::Theme6, true, 0.9f}),
    [](const auto& info) { return std::string(NameOf(info.param.theme)); });

TEST_F(ThemeArtTest, TheFirstRecordAndTheFirstEventOfAThemeWin) {
  ThemeAsset second = *holder->GetAssetByEnum(ThemeEnum::Theme5);
  second.Theme = ThemeEnum::Theme2;
  second.LightActive = false;
  holder->_themeAssetList.push_back(second);
  EventChangerConfig later = events->_config[4];  // Theme5's decoration
  later.Theme = ThemeEnum::Theme2;
  events->_config.push_back(later);
  Register();
  world.screen->SetTheme(ThemeEnum::Theme2);
  EXPECT_EQ(Wearing().pictures, PicturesOf("Theme2"));
  EXPECT_TRUE(Wearing().light);
  EXPECT_EQ(DecorOn(), std::vector<std::string>{"Theme2"});
}

TEST_F(ThemeArtTest, AThemeWithoutARecordOrEventKeepsWhatTheLastThemeApplied) {
  std::erase_if(holder->_themeAssetList, [](const ThemeAsset& a) { return a.Theme == ThemeEnum::Theme3; });
  std::erase_if(events->_config, [](const EventChangerConfig& c) { return c.Theme == ThemeEnum::Theme3; });
  for (EventChangerConfig& c : events->_config)
    if (c.Theme == ThemeEnum::Theme4) c.Event.calls.clear();  // an entry with an empty event
  Register();
  world.screen->SetTheme(ThemeEnum::Theme2);
  world.screen->SetTheme(ThemeEnum::Theme3);
  EXPECT_EQ(Wearing().pictures, PicturesOf("Theme2"));
  EXPECT_TRUE(Wearing().light);
  EXPECT_FLOAT_EQ(Wearing().speed1, 0.9f);
  EXPECT_EQ(DecorOn(), std::vector<std::string>{"Theme2"});
  world.screen->SetTheme(ThemeEnum::Theme4);
  EXPECT_EQ(Wearing().pictures, PicturesOf("Theme4"));
  EXPECT_EQ(DecorOn(), std::vector<std::string>{"Theme2"}) << "an empty event switches nothing";
}

// The stage changed theme before the changers registered (it loads Theme1 in its own initialisation):
// nothing changes for half a second, then the registration applies the theme of that moment.
TEST_F(ThemeArtTest, AChangerShowsTheCurrentThemeHalfASecondAfterItAppears) {
  world.screen->SetTheme(ThemeEnum::Theme2);
  world.Step(kRegisterFrames - 2);            // the scene loaded kRegisterFrames - 1 frames ago
  world.screen->SetTheme(ThemeEnum::Theme6);  // unseen: no subscription yet
  EXPECT_EQ(Wearing().pictures, PicturesOf("Theme1"));
  world.Step();
  EXPECT_EQ(Wearing().pictures, PicturesOf("Theme6"));
  EXPECT_EQ(DecorOn(), std::vector<std::string>{"Theme6"});

  // One made later, on a button of its own, registers half a second after its creation.
  engine::Node* late = world.screen->node()->AddChild("LateChanger");
  auto* button = late->AddComponent<engine::Image>();
  button->sprite = "art/none.png";
  auto* changer = late->AddComponent<ImageChanger>();
  changer->_imgBtnHome = button;
  world.Step(kRegisterFrames - 1);
  EXPECT_EQ(button->sprite, "art/none.png");
  world.Step();
  EXPECT_EQ(button->sprite, "art/Theme6/btn_home.png");
}

TEST_F(ThemeArtTest, RegisteringAgainKeepsOneSubscriptionAndADestroyedChangerIsNeverCalled) {
  Register();
  engine::Node* art = images->node();
  art->SetActive(false);
  art->SetActive(true);
  Register();
  int applied = 0;
  world.screen->OnThemeChange.Subscribe(this, [&](ThemeEnum) { ++applied; });
  EXPECT_EQ(world.screen->OnThemeChange.size(), 3u) << "one subscription per changer, and this test's";
  world.screen->_btnHome->GetComponent<engine::Image>()->sprite = "art/kept.png";
  engine::Destroy(art);
  world.Step();
  world.screen->SetTheme(ThemeEnum::Theme2);
  world.screen->OnThemeChange.Unsubscribe(this);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(world.screen->_btnHome->GetComponent<engine::Image>()->sprite, "art/kept.png");
  EXPECT_EQ(world.screen->_speaker1->data_path, "skeletons/Theme1/speaker.json");
}

}  // namespace
}  // namespace stage_testing
