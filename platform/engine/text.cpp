/*
 * Turns a UTF-8 string with simple markup into characters, glyph cells and finally quads. Parse
 * decodes the text, strips the tags it knows and records which link each character belongs to;
 * LayOutGlyphs places those characters in the rectangle by alignment, and OnPopulateMesh and
 * FindIntersectingLink both work from the resulting cells, so drawing and hit testing agree.
 * Nothing is cached here: each query parses the text again. The setters only store a value and
 * mark the graphic dirty.
 */
#include "platform/engine/text.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/rect_transform_utility.hpp"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// UTF-8 to code points; each byte of a broken sequence becomes U+FFFD.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the sequence length: 110xxxxx starts two bytes, 1110xxxx
    // three, 11110xxx four. A stray continuation byte (10xxxxxx) gets 0 and counts as broken.
    int length = byte < 0x80           ? 1
                 : (byte >> 5) == 0x6  ? 2
                 : (byte >> 4) == 0xE  ? 3
                 : (byte >> 3) == 0x1E ? 4
                                       : 0;
    char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    // The length is checked against the end of the text before the continuation bytes are read.
    bool whole = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; whole && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by length. It rejects overlong forms: C0
    // 80 decodes to 0, below the 0x80 a two-byte sequence must reach.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!whole || code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(kReplacement);
      // Only one byte is skipped, so that a good character after a cut-off sequence survives: E2
      // 41 gives U+FFFD and then "A".
      ++i;
      continue;
    }
    out.push_back(code);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Needs valid code points and does not check them; Decode lets neither surrogates nor codes above
// 0x10FFFF through. U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
std::string Encode(std::u32string_view codes) {
  std::string out;
  for (char32_t code : codes) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

// Blank characters get no quad but still take up their advance in the layout.
bool IsVisible(char32_t code) noexcept {
  return code > 0x20 && code != 0x7F && code != 0xA0 && code != 0x3000 && code != 0xFEFF &&
         !(code >= 0x2000 && code <= 0x200B);
}

bool StartsWith(std::u32string_view text, std::u32string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The value of a tag <name=value>, quotes removed.
std::u32string TagValue(std::u32string_view inside) {
  // Cuts at the first '=', so a later one stays part of the value.
  std::u32string_view value = inside.substr(inside.find(U'=') + 1);
  if (value.size() >= 2 && (value.front() == U'"' || value.front() == U'\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::u32string(value);
}

}  // namespace

void Text::SetText(std::string text) {
  if (text != text_) {
    text_ = std::move(text);
    SetVerticesDirty();
  }
}

void Text::SetFont(std::shared_ptr<Font> font) {
  font_ = std::move(font);
  SetAllDirty();
}

void Text::SetFontSize(int size) {
  font_size_ = std::max(size, 0);
  SetVerticesDirty();
}

void Text::SetSupportRichText(bool rich) {
  rich_text_ = rich;
  SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor alignment) {
  alignment_ = alignment;
  SetVerticesDirty();
}

void Text::SetLineSpacing(float spacing) {
  // An infinite or NaN spacing would spread through LineHeight into each cell's position.
  line_spacing_ = std::isfinite(spacing) ? spacing : 1.0f;
  SetVerticesDirty();
}

float Text::Advance() const noexcept {
  return (font_ ? font_->Advance() : Font::kDefaultAdvance) * static_cast<float>(font_size_);
}

// Reads the text once from the front, either dropping a known tag or moving one character to the
// output. characters and link_of grow together, so an index into one is valid for the other.
Text::Parsed Text::Parse() const {
  Parsed parsed;
  std::u32string source = Decode(text_);
  std::u32string_view rest = source;
  int open_link = -1;
  // Must run before any character after the link is appended, because the link's text is taken as
  // everything from first_character to the end. The open link is held as an index, which stays
  // valid when the vector of links reallocates.
  auto close_link = [&] {
    if (open_link >= 0) {
      TextLink& link = parsed.links[static_cast<std::size_t>(open_link)];
      link.character_count = static_cast<int>(parsed.characters.size()) - link.first_character;
      link.text = Encode(
          std::u32string_view(parsed.characters).substr(static_cast<std::size_t>(link.first_character)));
      open_link = -1;
    }
  };
  while (!rest.empty()) {
    if (rich_text_ && rest.front() == U'<') {
      // A tag ends at the next '>' when no '<' comes first. The search stops at
      // either, so a text full of unclosed '<' is read once, not once per '<'.
      std::size_t end = rest.find_first_of(U"<>", 1);
      if (end != std::u32string_view::npos && rest[end] == U'>') {
        std::u32string_view inside = rest.substr(1, end - 1);
        bool known = true;
        if (inside == U"/link") {
          close_link();
        } else if (StartsWith(inside, U"link=")) {
          // Links do not nest: a new opening tag ends the link before it.
          close_link();
          TextLink link;
          link.id = Encode(TagValue(inside));
          link.first_character = static_cast<int>(parsed.characters.size());
          parsed.links.push_back(std::move(link));
          open_link = static_cast<int>(parsed.links.size()) - 1;
        } else {
          // These tags are removed without any effect on the layout or color. Any other tag is not
          // known and stays in the text as typed, so "<x>" shows three characters.
          known = inside == U"b" || inside == U"/b" || inside == U"i" || inside == U"/i" ||
                  inside == U"/color" || inside == U"/size" || StartsWith(inside, U"color=") ||
                  StartsWith(inside, U"size=");
        }
        if (known) {
          rest.remove_prefix(end + 1);
          continue;
        }
      }
    }
    parsed.characters.push_back(rest.front());
    parsed.link_of.push_back(open_link);
    rest.remove_prefix(1);
  }
  // A link without a closing tag runs to the end of the text.
  close_link();
  return parsed;
}

std::string Text::ShownText() const {
  return Encode(Parse().characters);
}

std::vector<TextLink> Text::Links() const {
  return Parse().links;
}

// Returns one cell per character shown, line breaks included, so a cell's index is also an index
// into the parsed characters. Lines break only at '\n'; long ones are not wrapped and may leave
// the rectangle.
std::vector<GlyphCell> Text::LayOutGlyphs() const {
  Parsed parsed = Parse();
  float advance = Advance();
  float size = static_cast<float>(font_size_);
  // Line lengths in characters, for the alignment.
  std::vector<int> line_lengths{0};
  for (char32_t code : parsed.characters) {
    if (code == U'\n') {
      line_lengths.push_back(0);
    } else {
      ++line_lengths.back();
    }
  }
  // Line spacing counts between lines but not after the last: three lines at size 10 and spacing
  // 1.5 take 2 * 15 + 10 = 40.
  float block_height = static_cast<float>(line_lengths.size() - 1) * LineHeight() + size;
  Rect area = GetPixelAdjustedRect();
  // Relies on the numbering of TextAnchor, three columns to a row: MiddleRight is 5, so column 2
  // and row 1.
  int column = static_cast<int>(alignment_) % 3;
  int row = static_cast<int>(alignment_) / 3;
  float top = row == 0   ? area.YMax()
              : row == 1 ? area.Center().y + block_height / 2
                         : area.YMin() + block_height;

  std::vector<GlyphCell> cells;
  cells.reserve(parsed.characters.size());
  std::size_t line = 0;
  auto line_start = [&] {
    // Each line is aligned by its own width. Four characters of advance 7 are 28 wide, so around a
    // center of 50 they start at 36.
    float width = static_cast<float>(line_lengths[line]) * advance;
    return column == 0 ? area.XMin() : column == 1 ? area.Center().x - width / 2 : area.XMax() - width;
  };
  float pen = line_start();
  for (std::size_t i = 0; i < parsed.characters.size(); ++i) {
    char32_t code = parsed.characters[i];
    float line_top = top - static_cast<float>(line) * LineHeight();
    GlyphCell cell;
    cell.code = code;
    cell.link = parsed.link_of[i];
    if (code == U'\n') {
      // A line break gets a cell of zero width, which stays invisible and cannot be hit.
      cell.rect = Rect(pen, line_top - size, 0.0f, size);
      cells.push_back(cell);
      // The line must advance first, since line_start reads the current line's length. The lengths
      // hold one more entry than there are breaks, so the index stays in range.
      ++line;
      pen = line_start();
      continue;
    }
    cell.rect = Rect(pen, line_top - size, advance, size);
    cell.visible = IsVisible(code);
    cells.push_back(cell);
    pen += advance;
  }
  return cells;
}

float Text::PreferredWidth() const {
  std::u32string characters = Parse().characters;
  int longest = 0;
  int current = 0;
  for (char32_t code : characters) {
    current = code == U'\n' ? 0 : current + 1;
    longest = std::max(longest, current);
  }
  return static_cast<float>(longest) * Advance();
}

// Uses the same sum as the block height in LayOutGlyphs, so the two must change together. Empty
// text still counts as one line.
float Text::PreferredHeight() const {
  std::u32string characters = Parse().characters;
  auto breaks = std::count(characters.begin(), characters.end(), U'\n');
  return static_cast<float>(breaks) * LineHeight() + static_cast<float>(font_size_);
}

int Text::FindIntersectingLink(Vector3 screen_point, const Camera* camera) const {
  RectTransform* rect = GetRectTransform();
  if (rect == nullptr) {
    return -1;
  }
  auto local =
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen_point.ToVector2(), camera);
  if (!local) {
    return -1;
  }
  for (const GlyphCell& cell : LayOutGlyphs()) {
    // Cells are tested in text order and the first hit wins, which matters when a small or
    // negative line spacing makes lines overlap.
    if (cell.link >= 0 && cell.rect.width > 0.0f && cell.rect.Contains(*local)) {
      return cell.link;
    }
  }
  return -1;
}

void Text::OnPopulateMesh(VertexHelper& geometry) {
  geometry.Clear();
  Color32 color = VertexColor();
  constexpr float kCell = 1.0f / 16.0f;
  for (const GlyphCell& cell : LayOutGlyphs()) {
    if (!cell.visible) {
      continue;
    }
    // The code picks one of 256 slots in a 16 by 16 grid: "A" is 65, so column 1 and row 4, giving
    // u 0.0625 and v 0.25. Codes that are 256 apart share a slot.
    auto slot = static_cast<float>(cell.code % 256);
    float u = std::fmod(slot, 16.0f) * kCell;
    float v = std::floor(slot / 16.0f) * kCell;
    Rect r = cell.rect;
    // Taken before the four vertices are added, so that both triangles index this quad and not an
    // earlier one.
    int start = geometry.CurrentVertCount();
    geometry.AddVert(Vector3(r.XMin(), r.YMin()), color, {u, v, 0, 0});
    geometry.AddVert(Vector3(r.XMin(), r.YMax()), color, {u, v + kCell, 0, 0});
    geometry.AddVert(Vector3(r.XMax(), r.YMax()), color, {u + kCell, v + kCell, 0, 0});
    geometry.AddVert(Vector3(r.XMax(), r.YMin()), color, {u + kCell, v, 0, 0});
    geometry.AddTriangle(start, start + 1, start + 2);
    geometry.AddTriangle(start + 2, start + 3, start);
  }
}

}  // namespace engine
