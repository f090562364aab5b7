#pragma once
// TrueType text on the CPU: a face loaded from a .ttf, glyph atlases baked lazily per
// pixel size with stb_truetype, and line layout. The renderer uploads the atlases.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace eng::gl {

enum class TextAlign { Left, Center, Right };

// A glyph's quad relative to the pen on the baseline (pixels, y down) and its place
// in the atlas (0..1).
struct Glyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  int glyphIndex = 0;
};

// Zeroed bytes that cost memory only where they are written: an atlas is sized for
// the whole set, and most text bakes a few shelves of it.
class ZeroedBytes {
 public:
  ZeroedBytes() = default;
  explicit ZeroedBytes(std::size_t size);
  ZeroedBytes(ZeroedBytes&& other) noexcept { *this = std::move(other); }
  ZeroedBytes& operator=(ZeroedBytes&& other) noexcept;
  ~ZeroedBytes() { Release(); }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release();
  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

// One face at one pixel size: a single-channel coverage atlas that glyphs are baked
// into the first time text uses them (a title needs its few letters, not 220).
// Shelves fill from the top left, so what is baked lies within UsedWidth() ×
// UsedHeight() (a blank texel past every glyph included).
class FontAtlas {
 public:
  int PixelSize() const { return pixelSize_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::span<const uint8_t> Coverage() const { return {coverage_.data(), coverage_.size()}; }
  int UsedWidth() const { return usedWidth_; }
  int UsedHeight() const { return usedHeight_; }
  // The top row of the shelf being filled: glyphs baked from now on lie below it.
  int ShelfTop() const { return shelfY_; }
  float Ascent() const { return ascent_; }
  float LineHeight() const { return lineHeight_; }
  // Null when the code point is not baked yet, or never will be (outside the set).
  const Glyph* Find(uint32_t codepoint) const;
  // Number of code points baked.
  std::size_t GlyphCount() const { return glyphs_.size(); }
  // Raised whenever glyphs are added (the coverage, and maybe the size, changed).
  uint32_t Version() const { return version_; }

 private:
  friend class FontFace;
  int pixelSize_ = 0, width_ = 0, height_ = 0;
  uint32_t version_ = 0;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;  // where the next glyph goes
  int usedWidth_ = 0, usedHeight_ = 0;
  float ascent_ = 0, lineHeight_ = 0;
  ZeroedBytes coverage_;
  std::map<uint32_t, Glyph> glyphs_;
};

struct PlacedGlyph {
  float x0, y0, x1, y1;  // pixels relative to the anchor
  float u0, v0, u1, v1;
};

struct TextLayout {
  const FontAtlas* atlas = nullptr;
  std::vector<PlacedGlyph> glyphs;
  glm::vec2 size{0.0f};  // widest line × total line height
};

// A TrueType face. Atlases cover Latin-1 and a few symbols the game's UI uses
// (arrows, reset, gear, stars, hearts, check marks, the play badge, warning sign,
// typographic quotes and dashes), each glyph baked when it is first laid out.
class FontFace {
 public:
  FontFace();
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Logs and returns false when the file is missing or not a font.
  bool Load(const std::string& path);
  bool Loaded() const;

  // The atlas used for text of `pixelSize` (sizes are bucketed and capped, so the
  // atlas may be smaller; scale its metrics by pixelSize / atlas->PixelSize()).
  const FontAtlas* AtlasFor(float pixelSize);
  static int AtlasSizeFor(float pixelSize);
  // The glyph of `codepoint` in `atlas` (one of this face's), baked now if needed;
  // null outside the set.
  const Glyph* GlyphFor(const FontAtlas* atlas, uint32_t codepoint);

  // Lines split at '\n'; each line starts at x = 0 (Left), is centred on it (Center)
  // or ends at it (Right); the first line's top is y = 0. Unknown characters show
  // as '?'.
  TextLayout Layout(std::string_view utf8, float pixelSize, TextAlign align);
  // The same into `out`, reusing its storage (no allocation once it has grown).
  void Layout(std::string_view utf8, float pixelSize, TextAlign align, TextLayout& out);
  glm::vec2 Measure(std::string_view utf8, float pixelSize);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::gl
