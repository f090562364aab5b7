#include "app/gl/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>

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

const Glyph* FontAtlas::Find(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  return it == glyphs_.end() ? nullptr : &it->second;
}

struct FontFace::Impl {
  std::string path;
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool loaded = false;
  std::map<int, std::unique_ptr<FontAtlas>> atlases;
  std::unordered_map<uint64_t, int> kerning;  // font units, by glyph pair

  std::unique_ptr<FontAtlas> Bake(int size);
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
  impl_->loaded = true;
  return true;
}

bool FontFace::Loaded() const { return impl_->loaded; }

int FontFace::AtlasSizeFor(float pixelSize) {
  if (!std::isfinite(pixelSize)) return kMinAtlasSize;
  int size = static_cast<int>(std::lround(pixelSize));
  // Fewer atlases for big text: it tolerates a slight rescale.
  if (size > 64) size = (size + 4) / 8 * 8;
  else if (size > 32) size = (size + 1) / 2 * 2;
  return std::clamp(size, kMinAtlasSize, kMaxAtlasSize);
}

std::unique_ptr<FontAtlas> FontFace::Impl::Bake(int size) {
  std::vector<int> extras;
  for (uint32_t cp : kExtraCodepoints) {
    if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0) extras.push_back(static_cast<int>(cp));
  }
  std::vector<stbtt_packedchar> ascii(95), latin(96), extra(extras.size());
  stbtt_pack_range ranges[3] = {};
  ranges[0].font_size = static_cast<float>(size);
  ranges[0].first_unicode_codepoint_in_range = 32;
  ranges[0].num_chars = 95;
  ranges[0].chardata_for_range = ascii.data();
  ranges[1].font_size = static_cast<float>(size);
  ranges[1].first_unicode_codepoint_in_range = 160;
  ranges[1].num_chars = 96;
  ranges[1].chardata_for_range = latin.data();
  ranges[2].font_size = static_cast<float>(size);
  ranges[2].array_of_unicode_codepoints = extras.data();
  ranges[2].num_chars = static_cast<int>(extras.size());
  ranges[2].chardata_for_range = extra.data();

  auto atlas = std::make_unique<FontAtlas>();
  // Grow the atlas until everything fits, starting near the area the glyphs need.
  const double estimate = static_cast<double>(95 + 96 + extras.size()) * (0.62 * size + 2) * (1.15 * size + 2);
  constexpr int kDims[][2] = {{128, 128}, {256, 128}, {256, 256}, {512, 256}, {512, 512},
                              {1024, 512}, {1024, 1024}, {2048, 1024}, {2048, 2048}, {4096, 2048}};
  for (const auto& dims : kDims) {
    const int w = dims[0], h = dims[1];
    if (static_cast<double>(w) * h < estimate && w < 4096) continue;
    atlas->coverage_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, atlas->coverage_.data(), w, h, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, 1, 1);
    const int ok = stbtt_PackFontRanges(&pc, data.data(), 0, ranges, 3);
    stbtt_PackEnd(&pc);
    if (ok) {
      atlas->width_ = w;
      atlas->height_ = h;
      break;
    }
  }
  if (atlas->width_ == 0) {
    LogError(Cat("font: could not bake ", path, " at ", size, " px"));
    return nullptr;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(size));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  atlas->pixelSize_ = size;
  atlas->ascent_ = static_cast<float>(ascent) * scale;
  atlas->lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;
  const float iw = 1.0f / static_cast<float>(atlas->width_);
  const float ih = 1.0f / static_cast<float>(atlas->height_);
  auto add = [&](uint32_t cp, const stbtt_packedchar& pc) {
    Glyph g;
    g.x0 = pc.xoff;
    g.y0 = pc.yoff;
    g.x1 = pc.xoff2;
    g.y1 = pc.yoff2;
    g.u0 = static_cast<float>(pc.x0) * iw;
    g.v0 = static_cast<float>(pc.y0) * ih;
    g.u1 = static_cast<float>(pc.x1) * iw;
    g.v1 = static_cast<float>(pc.y1) * ih;
    g.advance = pc.xadvance;
    g.glyphIndex = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    atlas->glyphs_.emplace(cp, g);
  };
  for (uint32_t i = 0; i < 95; ++i) add(32 + i, ascii[i]);
  for (uint32_t i = 0; i < 96; ++i) add(160 + i, latin[i]);
  for (std::size_t i = 0; i < extras.size(); ++i) add(static_cast<uint32_t>(extras[i]), extra[i]);
  return atlas;
}

const FontAtlas* FontFace::AtlasFor(float pixelSize) {
  if (!impl_->loaded) return nullptr;
  const int size = AtlasSizeFor(pixelSize);
  auto it = impl_->atlases.find(size);
  if (it == impl_->atlases.end()) it = impl_->atlases.emplace(size, impl_->Bake(size)).first;
  return it->second.get();
}

TextLayout FontFace::Layout(std::string_view utf8, float pixelSize, TextAlign align) {
  TextLayout out;
  if (!std::isfinite(pixelSize) || pixelSize <= 0.0f) return out;
  const FontAtlas* atlas = AtlasFor(pixelSize);
  if (atlas == nullptr) return out;
  out.atlas = atlas;
  const float s = pixelSize / static_cast<float>(atlas->PixelSize());
  const float lineHeight = atlas->LineHeight() * s;
  const float kernScale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(atlas->PixelSize())) * s;
  const Glyph* fallback = atlas->Find('?');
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
    const Glyph* g = atlas->Find(cp == '\t' ? ' ' : cp);
    if (g == nullptr) g = fallback;
    if (g == nullptr) continue;
    if (previous != 0) pen += static_cast<float>(impl_->Kern(previous, g->glyphIndex)) * kernScale;
    if (g->x1 > g->x0) {
      out.glyphs.push_back({pen + g->x0 * s, y + g->y0 * s, pen + g->x1 * s, y + g->y1 * s, g->u0,
                            g->v0, g->u1, g->v1});
    }
    pen += g->advance * s;
    previous = g->glyphIndex;
  }
  finishLine(pen);
  out.size.y = static_cast<float>(lines) * lineHeight;
  return out;
}

glm::vec2 FontFace::Measure(std::string_view utf8, float pixelSize) {
  return Layout(utf8, pixelSize, TextAlign::Left).size;
}

}  // namespace eng::gl
