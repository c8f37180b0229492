/*
 * Copies a theme's record onto the stage's images, light and speakers. Activation starts a task
 * that waits before subscribing, and from then on each theme change runs UpdateImage, which looks
 * the record up in ThemeAssetHolder. Targets left unwired are skipped one by one, so a partly
 * wired stage still gets the rest.
 */
#include "game/stage/ImageChanger.h"

#include "engine/core/Node.h"
#include "game/stage/ThemeAssetHolder.h"
#include "game/stage/ThemeChangeRegistration.h"

namespace {

// A record's picture; an empty path leaves the image as it is rather than blanking it.
void SetPicture(const engine::Handle<engine::Image>& image, const std::string& picture) {
  if (image && !picture.empty()) image->sprite = picture;
}

}  // namespace

void ImageChanger::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_imgBtnHome", _imgBtnHome);
  visitor.Field("_imgBtnTutorial", _imgBtnTutorial);
  visitor.Field("_imgBtnSetting", _imgBtnSetting);
  visitor.Field("_imgBtnReset", _imgBtnReset);
  visitor.Field("_imgTable", _imgTable);
  visitor.Field("_imgStage1", _imgStage1);
  visitor.Field("_imgStage2", _imgStage2);
  visitor.Field("_goLight", _goLight);
  visitor.Field("_speaker1", _speaker1);
  visitor.Field("_speaker2", _speaker2);
}

void ImageChanger::OnEnable() { StartTask(IERegisterEvent()); }

engine::Task ImageChanger::IERegisterEvent() {
  co_await engine::Wait(kThemeChangeRegisterDelay);
  SubscribeToThemeChanges(*this, [this](ThemeEnum theme) { UpdateImage(theme); });
}

void ImageChanger::UpdateImage(ThemeEnum theme) {
  const ThemeAsset* asset = ThemeAssetHolder::Instance()->GetAssetByEnum(theme);
  if (!asset) return;
  SetPicture(_imgBtnHome, asset->BtnHome);
  SetPicture(_imgBtnTutorial, asset->BtnTutorial);
  SetPicture(_imgBtnSetting, asset->BtnSetting);
  SetPicture(_imgBtnReset, asset->BtnReset);
  SetPicture(_imgTable, asset->Table);
  SetPicture(_imgStage1, asset->Stage1);
  SetPicture(_imgStage2, asset->Stage2);
  // Unlike an empty picture path, a false here is applied, so a theme can switch off a light that
  // the theme before it left on.
  if (_goLight) _goLight->SetActive(asset->LightActive);
  for (const auto& speaker : {_speaker1, _speaker2})
    if (speaker) speaker->time_scale = asset->SpeakerTimeScale;
}
