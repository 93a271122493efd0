// Icon sizes made by whole-pixel scaling and crisp halving, and their PNG and .ico encodings.
#include "tools/icons.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace icons {
namespace {

// What one pixel of an image is: a colour, or nothing.
struct Pixel {
  bool opaque = false;
  ui::Color color = 0;
  // HalveCrisp counts equal pixels with this, so colour and opacity both have to match.
  bool operator==(const Pixel&) const = default;
};

// Gives a transparent pixel colour 0 whatever the image stores there, so that all transparent
// pixels compare equal. The caller keeps x and y inside the image.
Pixel At(const ui::Image& image, int x, int y) {
  const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
  return {static_cast<bool>(image.opaque[i]), image.opaque[i] ? image.pixels[i] : 0};
}

// Starts fully transparent, so whatever is not painted later, such as the margin around an icon,
// stays clear.
ui::Image Blank(int width, int height) {
  ui::Image out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  out.opaque.assign(static_cast<std::size_t>(width) * height, false);
  return out;
}

void Put(ui::Image& image, int x, int y, const Pixel& p) {
  const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
  image.pixels[i] = p.color;
  image.opaque[i] = p.opaque;
}

// Weighted brightness in thousandths, kept in integers because it is only compared: white gives
// 255000.
int Luma(ui::Color c) { return 299 * ui::Red(c) + 587 * ui::Green(c) + 114 * ui::Blue(c); }

// Whether a should win over b when both are as frequent in their block.
bool WinsTie(const Pixel& a, const Pixel& b) {
  // Opaque beats transparent, so thin lines at the edge of the art survive halving; between two
  // colours the darker one wins.
  if (a.opaque != b.opaque) return a.opaque;
  if (Luma(a.color) != Luma(b.color)) return Luma(a.color) < Luma(b.color);
  return a.color < b.color;  // any fixed order, so that the result never depends on the scan
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The bitmap form of an icon image: a header whose height counts the colour rows and the mask
// rows, the rows bottom up in blue green red alpha, then the mask (a set bit is transparent).
std::vector<std::uint8_t> IcoBitmap(const ui::Image& image) {
  const int w = image.width, h = image.height;
  // One bit a pixel, each row padded to 4 bytes: a width of 16 takes 4 bytes, a width of 48 takes
  // 8.
  const std::uint32_t mask_stride = static_cast<std::uint32_t>((w + 31) / 32 * 4);
  const std::uint32_t pixel_bytes = static_cast<std::uint32_t>(w * h * 4);
  std::vector<std::uint8_t> out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(w));
  Put32(out, static_cast<std::uint32_t>(2 * h));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits a pixel
  Put32(out, 0);   // uncompressed
  // Colour and mask bytes together, without the header: 1024 + 64 = 1088 for 16 x 16.
  Put32(out, pixel_bytes + mask_stride * static_cast<std::uint32_t>(h));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Pixel p = At(image, x, y);
      out.push_back(static_cast<std::uint8_t>(ui::Blue(p.color)));
      out.push_back(static_cast<std::uint8_t>(ui::Green(p.color)));
      out.push_back(static_cast<std::uint8_t>(ui::Red(p.color)));
      out.push_back(p.opaque ? 0xFF : 0x00);
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_stride, 0);
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (!At(image, x, y).opaque) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The string literals of an XPM file in order, comments skipped: the lines of the image.
std::vector<std::string> XpmStrings(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) throw std::runtime_error("unterminated comment");
      // Stops on the closing slash; the loop's own increment then steps past it.
      i = end + 1;
    } else if (text[i] == '"') {
      std::string s;
      // Consumes the string up to its closing quote, so a comment opener inside a string is taken
      // as text.
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Drops the backslash and keeps the next character as it is, so an escaped quote does not
        // end the string.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        s += text[i];
      }
      if (i >= text.size()) throw std::runtime_error("unterminated string");
      out.push_back(std::move(s));
    }
  }
  return out;
}

}  // namespace

// Each 2 x 2 block becomes its most frequent pixel. Nothing is blended, so no colour appears that
// the source did not have.
ui::Image HalveCrisp(const ui::Image& image) {
  // Odd sizes round up, 33 to 17, so the last column or row is kept; its blocks hold only two
  // pixels or one.
  ui::Image out = Blank((image.width + 1) / 2, (image.height + 1) / 2);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      std::array<Pixel, 4> block{};
      int n = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          if (2 * x + dx < image.width && 2 * y + dy < image.height) {
            block[static_cast<std::size_t>(n++)] = At(image, 2 * x + dx, 2 * y + dy);
          }
        }
      }
      Pixel best = block[0];
      int best_count = 0;
      for (int i = 0; i < n; ++i) {
        const Pixel& p = block[static_cast<std::size_t>(i)];
        // Counts only the n pixels really read; the unused entries of the block are transparent
        // and would otherwise add votes.
        const int count = static_cast<int>(std::count(block.begin(), block.begin() + n, p));
        // Two red and two transparent pixels tie at 2, and WinsTie picks red.
        if (count > best_count || (count == best_count && WinsTie(p, best))) {
          best = p;
          best_count = count;
        }
      }
      Put(out, x, y, best);
    }
  }
  return out;
}

ui::Image IconAtSize(const ui::Image& art, int size_px) {
  if (art.width <= 0 || art.height <= 0) throw std::runtime_error("the art is empty");
  if (size_px <= 0 || size_px > 256) throw std::runtime_error("an icon is 1 to 256 pixels a side");
  ui::Image source = art;
  while (source.width > size_px || source.height > size_px) source = HalveCrisp(source);
  // At least 1, since the halving above ends only when both sides fit. Art of 48 x 32 for size 32
  // is halved to 24 x 16 and gets scale 1, with margins of 4 and 8.
  const int scale = std::min(size_px / source.width, size_px / source.height);
  // An odd remainder leaves the extra pixel on the right, and likewise at the bottom.
  const int left = (size_px - source.width * scale) / 2;
  const int top = (size_px - source.height * scale) / 2;
  ui::Image out = Blank(size_px, size_px);
  for (int y = 0; y < source.height * scale; ++y) {
    for (int x = 0; x < source.width * scale; ++x) {
      // Integer division repeats each source pixel scale times in both directions.
      Put(out, left + x, top + y, At(source, x / scale, y / scale));
    }
  }
  return out;
}

std::vector<std::uint8_t> EncodePng(const ui::Image& image) {
  std::vector<png_byte> rgba;
  rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Pixel p = At(image, x, y);
      rgba.push_back(static_cast<png_byte>(ui::Red(p.color)));
      rgba.push_back(static_cast<png_byte>(ui::Green(p.color)));
      rgba.push_back(static_cast<png_byte>(ui::Blue(p.color)));
      rgba.push_back(p.opaque ? 0xFF : 0x00);
    }
  }
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = static_cast<png_uint_32>(image.width);
  info.height = static_cast<png_uint_32>(image.height);
  info.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed. The row stride of 0 tells libpng that
  // the rows are tightly packed.
  if (png_image_write_to_memory(&info, nullptr, &size, 0, rgba.data(), 0, nullptr) == 0) {
    const std::string message = info.message;
    png_image_free(&info);
    throw std::runtime_error("cannot encode a PNG: " + message);
  }
  std::vector<std::uint8_t> out(size);
  const int ok = png_image_write_to_memory(&info, out.data(), &size, 0, rgba.data(), 0, nullptr);
  const std::string message = info.message;
  png_image_free(&info);
  if (ok == 0) throw std::runtime_error("cannot encode a PNG: " + message);
  // The second call sets size to the bytes actually written, so any surplus is cut off.
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> EncodeIco(const std::vector<ui::Image>& images) {
  // All images are encoded first, because the directory in front of them has to state each size
  // and offset.
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const ui::Image& image : images) {
    if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256) {
      throw std::runtime_error("an icon is 1 to 256 pixels a side");
    }
    // Large images go in as PNG to save space: 256 x 256 as a bitmap would take over 256 KB.
    bodies.push_back(image.width > 128 ? EncodePng(image) : IcoBitmap(image));
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<unsigned>(images.size()));
  // Image data starts after the 6-byte header and 16 bytes for each entry: with two images the
  // first begins at 38, and if it is a 16 x 16 bitmap of 1128 bytes the second begins at 1166.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // The field is one byte wide, so 256 is written as 0.
    out.push_back(static_cast<std::uint8_t>(images[i].width == 256 ? 0 : images[i].width));
    out.push_back(static_cast<std::uint8_t>(images[i].height == 256 ? 0 : images[i].height));
    out.push_back(0);  // not a palette image
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits a pixel
    Put32(out, static_cast<std::uint32_t>(bodies[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  // The bodies must follow in directory order, as the offsets were added up that way.
  for (const std::vector<std::uint8_t>& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

ui::Image ReadXpmFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<std::string> lines = XpmStrings(text.str());
  std::vector<const char*> xpm;
  // These pointers refer into lines, which has to stay alive and unchanged until DecodeXpm
  // returns.
  for (const std::string& line : lines) xpm.push_back(line.c_str());
  return ui::DecodeXpm(xpm.data(), xpm.size());
}

}  // namespace icons
