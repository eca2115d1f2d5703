#pragma once

#include <string>
#include <string_view>

#include "platform/engine/callback.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/pointer_events.hpp"
#include "platform/engine/text.hpp"

// Turns a click on a link of its object's rich text into a callback with the
// link's id and text, hit-testing through the UI camera.
class TextLinkClick : public engine::Cloneable<TextLinkClick>, public engine::PointerClickHandler {
 public:
  TextLinkClick() = default;
  // A clone starts without a callback and finds its own text.
  TextLinkClick(const TextLinkClick& other) : Cloneable(other) {}
  using LinkCallback = engine::Callback<void(const std::string&, const std::string&)>;

  std::string_view TypeName() const noexcept override { return "TextLinkClick"; }

  void OnPointerClick(engine::PointerEventData& event) override;

  LinkCallback OnClickLink;
  engine::Handle<engine::Text> text;

 protected:
  void Start() override;
};
