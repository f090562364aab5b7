/*
 * Turns UTF-8 text into textured quads. Load reads a face and notes which extra symbols it has;
 * Layout then picks the atlas for the size asked, has Ensure bake the glyphs not yet in it, and
 * scales their boxes and advances to the exact size. Atlases and the kerning cache live in Impl,
 * which Load replaces, so atlas and glyph pointers handed out earlier end with it. A raised atlas
 * version tells its reader that glyphs were added.
 */
#include "app/gl/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <unordered_map>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

#include <stb_truetype.h>

#include "app/gl/utf8.h"
#include "engine/core/log.h"

namespace eng::gl {
namespace {

constexpr int kMinAtlasSize = 6;
constexpr int kMaxAtlasSize = 160;

// Symbols beyond Latin-1 that menus and HUDs use.
constexpr uint32_t kExtraCodepoints[] = {
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191,
    0x2192, 0x2193, 0x21BA, 0x21BB, 0x25A0, 0x25B2, 0x25B6, 0x25BC, 0x25C0, 0x25CF, 0x2605,
    0x2606, 0x2665, 0x2699, 0x266A, 0x26A0, 0x2713, 0x2714, 0x2715, 0x2716, 0x2764};

}  // namespace

// A size of 0 leaves data_ null. When mmap fails the bytes come from calloc instead, and mapped_
// records which of the two Release has to undo.
ZeroedBytes::ZeroedBytes(std::size_t size) : size_(size) {
  if (size == 0) return;
#if defined(__unix__) || defined(__APPLE__)
  // Fresh anonymous pages read as zero and take no memory until written.
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p != MAP_FAILED) {
    data_ = static_cast<uint8_t*>(p);
    mapped_ = true;
    return;
  }
#endif
  data_ = static_cast<uint8_t*>(std::calloc(size, 1));
  if (data_ == nullptr) throw std::bad_alloc();
}

// The move constructor runs this on an object still at its member defaults, so Release finds
// nothing to free. The source is left empty, and its destructor then frees nothing either.
ZeroedBytes& ZeroedBytes::operator=(ZeroedBytes&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void ZeroedBytes::Release() {
#if defined(__unix__) || defined(__APPLE__)
  if (mapped_) munmap(data_, size_);
  else std::free(data_);
#else
  std::free(data_);
#endif
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

const Glyph* FontAtlas::Find(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  return it == glyphs_.end() ? nullptr : &it->second;
}

struct FontFace::Impl {
  std::string path;
  // info keeps a pointer into these bytes, so they must stay unchanged for as long as the face is
  // in use.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool loaded = false;
  std::map<int, std::unique_ptr<FontAtlas>> atlases;
  std::vector<uint32_t> extras;  // the symbols of kExtraCodepoints this face has, sorted
  std::unordered_map<uint64_t, int> kerning;  // font units, by glyph pair
  TextLayout measureScratch;  // reused by Measure

  std::unique_ptr<FontAtlas> NewAtlas(int size);
  const Glyph* Ensure(FontAtlas& atlas, uint32_t cp);
  // ASCII gives 95 code points and Latin-1 96, the counts NewAtlas sizes for; change them
  // together. The binary search needs extras sorted, as Load leaves it.
  bool InSet(uint32_t cp) const {
    return (cp >= 32 && cp <= 126) || (cp >= 160 && cp <= 255) || std::binary_search(extras.begin(), extras.end(), cp);
  }
  // The left glyph sits in the high 32 bits, so the pairs (3, 5) and (5, 3) get separate entries.
  // Pairs without kerning are cached as 0, which saves asking the font again.
  int Kern(int a, int b) {
    const uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
    auto it = kerning.find(key);
    if (it != kerning.end()) return it->second;
    const int k = stbtt_GetGlyphKernAdvance(&info, a, b);
    kerning.emplace(key, k);
    return k;
  }
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

bool FontFace::Load(const std::string& path) {
  impl_ = std::make_unique<Impl>();
  impl_->path = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogError(Cat("font: cannot open ", path));
    return false;
  }
  impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const int offset = impl_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl_->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl_->info, impl_->data.data(), offset)) {
    LogError(Cat("font: ", path, " is not a TrueType font"));
    impl_->data.clear();
    return false;
  }
  for (uint32_t cp : kExtraCodepoints) {
    // Glyph index 0 means the face lacks the symbol; left out of extras, it falls outside the set
    // and Layout shows '?'.
    if (stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0) impl_->extras.push_back(cp);
  }
  std::sort(impl_->extras.begin(), impl_->extras.end());
  impl_->loaded = true;
  return true;
}

bool FontFace::Loaded() const { return impl_->loaded; }

// Rounds to whole pixels, then to even sizes above 32 and multiples of 8 above 64: 33 becomes 34,
// 67 becomes 64, 68 becomes 72. The cap turns 200 into 160, and Layout makes up the difference
// with a scale of 1.25.
int FontFace::AtlasSizeFor(float pixelSize) {
  if (!std::isfinite(pixelSize)) return kMinAtlasSize;
  int size = static_cast<int>(std::lround(pixelSize));
  // Fewer atlases for big text: it tolerates a slight rescale.
  if (size > 64) size = (size + 4) / 8 * 8;
  else if (size > 32) size = (size + 1) / 2 * 2;
  return std::clamp(size, kMinAtlasSize, kMaxAtlasSize);
}

std::unique_ptr<FontAtlas> FontFace::Impl::NewAtlas(int size) {
  auto atlas = std::make_unique<FontAtlas>();
  // Room for the whole set from the start, so texture coordinates never change and
  // text laid out earlier in a frame stays right when later text adds glyphs. Shelf
  // packing wastes some space: half as much again as the glyphs need.
  const double need = 1.5 * static_cast<double>(95 + 96 + extras.size()) * (0.62 * size + 2) * (1.15 * size + 2);
  constexpr int kDims[][2] = {{128, 128}, {256, 128}, {256, 256}, {512, 256}, {512, 512},
                              {1024, 512}, {1024, 1024}, {2048, 1024}, {2048, 2048}, {4096, 2048}};
  // Takes the first size with enough area. At 16 px with no extras need is about 69,700 texels, so
  // 256 × 256 (65,536) is passed over for 512 × 256. The largest case, 160 px with all 32 extras,
  // needs about 6.3 million and fits the last entry's 8.4 million.
  for (const auto& dims : kDims) {
    atlas->width_ = dims[0];
    atlas->height_ = dims[1];
    if (static_cast<double>(dims[0]) * dims[1] >= need) break;
  }
  atlas->coverage_ = ZeroedBytes(static_cast<std::size_t>(atlas->width_) * static_cast<std::size_t>(atlas->height_));
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  atlas->pixelSize_ = size;
  atlas->ascent_ = static_cast<float>(ascent) * scale;
  // descent is negative below the baseline, so subtracting it adds: 800, -200 and a gap of 100
  // give 1100 units, which at 16 px (scale 16 / 1000) is 17.6 px.
  atlas->lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
  return atlas;
}

// Returns the baked glyph or bakes it now; null means outside the set or no room left. The map's
// nodes never move, so the pointer survives later bakes.
const Glyph* FontFace::Impl::Ensure(FontAtlas& atlas, uint32_t cp) {
  auto it = atlas.glyphs_.find(cp);
  if (it != atlas.glyphs_.end()) return &it->second;
  if (!InSet(cp)) return nullptr;
  const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(atlas.pixelSize_));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
  stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
  stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
  const int w = x1 - x0, h = y1 - y0;
  Glyph g;
  g.x0 = static_cast<float>(x0);
  g.y0 = static_cast<float>(y0);
  g.x1 = static_cast<float>(x1);
  g.y1 = static_cast<float>(y1);
  g.advance = static_cast<float>(advance) * scale;
  g.glyphIndex = index;
  // A space has an empty box: it takes no atlas room and keeps zero texture coordinates, but is
  // still stored for its advance.
  if (w > 0 && h > 0) {
    // Shelves left to right, a pixel apart so filtering never bleeds between glyphs.
    if (atlas.shelfX_ + w + 1 > atlas.width_) {
      atlas.shelfY_ += atlas.shelfHeight_ + 1;
      atlas.shelfX_ = 1;
      atlas.shelfHeight_ = 0;
    }
    if (w + 2 > atlas.width_ || atlas.shelfY_ + h + 1 > atlas.height_) {
      LogError(Cat("font: the ", atlas.pixelSize_, " px atlas of ", path, " is full; U+", std::hex, cp, " is not drawn"));
      return nullptr;
    }
    stbtt_MakeGlyphBitmap(&info, atlas.coverage_.data() + static_cast<std::size_t>(atlas.shelfY_) * static_cast<std::size_t>(atlas.width_) +
                                     static_cast<std::size_t>(atlas.shelfX_),
                          w, h, atlas.width_, scale, scale, index);
    const float iw = 1.0f / static_cast<float>(atlas.width_);
    const float ih = 1.0f / static_cast<float>(atlas.height_);
    g.u0 = static_cast<float>(atlas.shelfX_) * iw;
    g.v0 = static_cast<float>(atlas.shelfY_) * ih;
    g.u1 = static_cast<float>(atlas.shelfX_ + w) * iw;
    g.v1 = static_cast<float>(atlas.shelfY_ + h) * ih;
    atlas.shelfX_ += w + 1;
    atlas.shelfHeight_ = std::max(atlas.shelfHeight_, h);
    atlas.usedWidth_ = std::max(atlas.usedWidth_, std::min(atlas.shelfX_, atlas.width_));
    atlas.usedHeight_ = std::max(atlas.usedHeight_, std::min(atlas.shelfY_ + h + 1, atlas.height_));
  }
  ++atlas.version_;
  return &atlas.glyphs_.emplace(cp, g).first->second;
}

const FontAtlas* FontFace::AtlasFor(float pixelSize) {
  if (!impl_->loaded) return nullptr;
  const int size = AtlasSizeFor(pixelSize);
  auto it = impl_->atlases.find(size);
  if (it == impl_->atlases.end()) it = impl_->atlases.emplace(size, impl_->NewAtlas(size)).first;
  return it->second.get();
}

// Finds the writable atlas behind the const pointer. Comparing addresses as well as sizes keeps a
// glyph of this face out of another face's atlas.
const Glyph* FontFace::GlyphFor(const FontAtlas* atlas, uint32_t codepoint) {
  if (atlas == nullptr) return nullptr;
  auto it = impl_->atlases.find(atlas->PixelSize());
  if (it == impl_->atlases.end() || it->second.get() != atlas) return nullptr;
  return impl_->Ensure(*it->second, codepoint);
}

TextLayout FontFace::Layout(std::string_view utf8, float pixelSize, TextAlign align) {
  TextLayout out;
  Layout(utf8, pixelSize, align, out);
  return out;
}

void FontFace::Layout(std::string_view utf8, float pixelSize, TextAlign align, TextLayout& out) {
  out.atlas = nullptr;
  out.glyphs.clear();
  out.size = glm::vec2(0.0f);
  if (!std::isfinite(pixelSize) || pixelSize <= 0.0f) return;
  const FontAtlas* atlas = AtlasFor(pixelSize);
  if (atlas == nullptr) return;
  out.atlas = atlas;
  const float s = pixelSize / static_cast<float>(atlas->PixelSize());
  const float lineHeight = atlas->LineHeight() * s;
  const float kernScale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(atlas->PixelSize())) * s;
  FontAtlas& mutableAtlas = *impl_->atlases.find(atlas->PixelSize())->second;
  const Glyph* fallback = impl_->Ensure(mutableAtlas, '?');
  float y = atlas->Ascent() * s;
  std::size_t lineStart = 0;
  int lines = 0;
  auto finishLine = [&](float width) {
    const float shift = align == TextAlign::Left ? 0.0f : (align == TextAlign::Center ? -width * 0.5f : -width);
    for (std::size_t i = lineStart; i < out.glyphs.size(); ++i) {
      out.glyphs[i].x0 += shift;
      out.glyphs[i].x1 += shift;
    }
    lineStart = out.glyphs.size();
    out.size.x = std::max(out.size.x, width);
    ++lines;
  };
  float pen = 0.0f;
  int previous = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const uint32_t cp = NextCodepoint(utf8, pos);
    if (cp == '\n') {
      finishLine(pen);
      pen = 0.0f;
      previous = 0;
      y += lineHeight;
      continue;
    }
    if (cp == '\r') continue;
    const Glyph* g = impl_->Ensure(mutableAtlas, cp == '\t' ? ' ' : cp);
    if (g == nullptr) g = fallback;
    if (g == nullptr) continue;
    // Kerning comes in font units and kernScale takes it to output pixels. A previous of 0 marks
    // the start of a line, where there is no left neighbour.
    if (previous != 0) pen += static_cast<float>(impl_->Kern(previous, g->glyphIndex)) * kernScale;
    if (g->x1 > g->x0) {
      out.glyphs.push_back({pen + g->x0 * s, y + g->y0 * s, pen + g->x1 * s, y + g->y1 * s, g->u0,
                            g->v0, g->u1, g->v1});
    }
    pen += g->advance * s;
    previous = g->glyphIndex;
  }
  // The last line has no '\n' to close it. Empty text therefore counts as one line high, and text
  // ending in '\n' as one line more.
  finishLine(pen);
  out.size.y = static_cast<float>(lines) * lineHeight;
}

// Lays the text out in full, so it bakes missing glyphs and can raise the atlas version as Layout
// does.
glm::vec2 FontFace::Measure(std::string_view utf8, float pixelSize) {
  Layout(utf8, pixelSize, TextAlign::Left, impl_->measureScratch);
  return impl_->measureScratch.size;
}

}  // namespace eng::gl
