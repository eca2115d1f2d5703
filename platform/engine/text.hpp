#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/graphic.hpp"
#include "platform/engine/texture.hpp"

namespace engine {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

// A link of rich text: <link="id">text</link>.
struct TextLink {
  std::string id;
  std::string text;         // the link's characters, markup left out
  int first_character = 0;  // in the characters shown
  int character_count = 0;
};

// The cell of one character shown, in the text's local space.
struct GlyphCell {
  Rect rect;
  char32_t code = 0;
  bool visible = false;  // drawn: neither a space nor a control character
  int link = -1;         // index of the link it belongs to
};

// A string laid out by the fixed-advance glyph model (docs/engine.md,
// "Text"): every character takes the font's advance times the font size, one
// quad per visible character.
class Text : public Cloneable<Text, MaskableGraphic> {
 public:
  std::string_view TypeName() const noexcept override { return "Text"; }

  const std::string& GetText() const noexcept { return text_; }
  void SetText(std::string text);
  const std::shared_ptr<Font>& GetFont() const noexcept { return font_; }
  void SetFont(std::shared_ptr<Font> font);
  int FontSize() const noexcept { return font_size_; }
  // Sizes below 0 count as 0.
  void SetFontSize(int size);
  bool SupportRichText() const noexcept { return rich_text_; }
  void SetSupportRichText(bool rich);
  TextAnchor Alignment() const noexcept { return alignment_; }
  void SetAlignment(TextAnchor alignment);
  float LineSpacing() const noexcept { return line_spacing_; }
  void SetLineSpacing(float spacing);

  // The characters shown (markup removed), in UTF-8.
  std::string ShownText() const;
  std::vector<TextLink> Links() const;
  std::vector<GlyphCell> LayOutGlyphs() const;
  float PreferredWidth() const;
  float PreferredHeight() const;
  // The index of the link under a screen point seen through a camera (null
  // for the screen itself), or -1.
  int FindIntersectingLink(Vector3 screen_point, const Camera* camera) const;

 protected:
  void OnPopulateMesh(VertexHelper& geometry) override;

 private:
  struct Parsed {
    std::u32string characters;
    std::vector<int> link_of;  // per character
    std::vector<TextLink> links;
  };
  Parsed Parse() const;
  float Advance() const noexcept;
  float LineHeight() const noexcept { return static_cast<float>(font_size_) * line_spacing_; }

  std::string text_;
  std::shared_ptr<Font> font_;
  int font_size_ = 14;
  bool rich_text_ = true;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float line_spacing_ = 1.0f;
};

}  // namespace engine
