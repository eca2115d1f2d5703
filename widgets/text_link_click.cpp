/*
 * Turns a click on a text into a callback with the id and text of the link under the pointer.
 * Start looks up the text component once, and clicks that hit no link are ignored.
 */
#include "widgets/text_link_click.hpp"

#include <cstddef>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/framework/log.hpp"
#include "tools/tools.hpp"

void TextLinkClick::Start() {
  text = engine::MakeHandle(GetGameObject().GetComponent<engine::Text>());
}

void TextLinkClick::OnPointerClick(engine::PointerEventData& event) {
  const engine::Text* shown = text.Get();
  if (shown == nullptr) {
    framework::Log::Debug("TextLinkClick: no text component on {0}", GetGameObject().GetName());
    return;
  }
  const int index =
      shown->FindIntersectingLink(engine::Vector3(event.position, 0.0f), Brem::Tools::UICamera());
  const std::vector<engine::TextLink> links = shown->Links();
  // A negative index or one past the list counts as no link.
  if (index < 0 || static_cast<std::size_t>(index) >= links.size()) {
    return;
  }
  // Refers into the local list, so it stays valid even if the callback changes the text.
  const engine::TextLink& link = links[static_cast<std::size_t>(index)];
  framework::Log::Debug("TextLinkClick: link {0} \"{1}\"", link.id, link.text);
  if (OnClickLink) {
    const LinkCallback call = OnClickLink;  // the callback may replace the field
    call(link.id, link.text);
  }
}
