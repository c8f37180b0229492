// The palette's one floating icon, drawn above the stage while a drag has left its cell.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"

class DragItemOnTop : public engine::Component {
  MIXSTAGE_COMPONENT(DragItemOnTop, "DragItemOnTop")

 public:
  // A drag holds the floating icon; a second drag may not take it meanwhile.
  bool IsUsing = false;
  // The picture the floating icon shows.
  engine::Handle<engine::Image> ImgItem;

  // IsUsing, ImgItem.
  void Fields(engine::FieldVisitor& visitor) override {
    visitor.Field("IsUsing", IsUsing);
    visitor.Field("ImgItem", ImgItem);
  }

 protected:
  // Hidden until a drag shows it.
  void Awake() override { node()->SetActive(false); }
};
