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
  // Clears the unlock button's listeners: the rewarded advertisement that unlocks a sound is not
  // part of this build yet, so the button stays without a handler.
  void Awake() override;
};
