// One palette cell: a sound's icon, its in-use picture while the sound is on the stage, and the unlock
// button over a sound the player has not unlocked yet in its theme.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/data/CharacterSoundData.h"

class SoundUIItem : public engine::Component {
  MIXSTAGE_COMPONENT(SoundUIItem, "SoundUIItem")

 public:
  // Designer fields, in declaration order.
  engine::Handle<engine::Image> _imgIcon;
  engine::Handle<engine::Image> _imgDisabled;
  engine::Handle<engine::Node> _goContent;
  engine::Handle<engine::Button> _btnUnlock;
  int _index = 0;

  // _imgIcon, _imgDisabled, _goContent, _btnUnlock, _index.
  void Fields(engine::FieldVisitor& visitor) override;

  // Shows `data` free (null hides the cell); a locked sound shows the unlock button unless the user
  // record lists it for its theme. A theme without an unlock entry gets an empty one (saved later).
  void SetData(const CharacterSoundData* data);
  // The in-use picture instead of the icon while the sound is on the stage.
  void SetUsing(bool isUsing);
  // The unlock button's handler: clicks and asks for a rewarded advertisement; once the player has
  // earned the reward the stage records the unlock and the cell drops its unlock button.
  void ClickUnlock();
  // Hides the unlock button; the unlock itself is recorded by the stage.
  void Unlock();
  // Shows or hides the cell's visible content.
  void ShowContent(bool isShow);
  // The active icon's picture.
  std::string GetIcon() const;
  int Index() const { return _index; }
  // The in-use picture is showing.
  bool IsUsing() const;

 protected:
  // Replaces the unlock button's listeners by ClickUnlock.
  void Awake() override;
};
