// Decoding the program's XPM images and drawing them with their transparent ground.
// The decoder is strict: a malformed image is a build mistake, so it is reported, never guessed at.
#include "ui/image.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "ui/layer/strings.h"
#include "ui/layer/surface.h"

namespace ui {

namespace {

// Turns the text lines of an XPM into an Image, which holds a colour and an opaque flag for each
// pixel in two parallel arrays, and draws or converts such images. DecodeXpm settles the header
// and the line count first, then builds a table from pixel key to colour, then looks up each
// character of the rows in it. The first fault found leaves through Fail as an ImageError, so a
// caller never gets a half-filled Image. DrawImage and ImageToArgb work from the finished arrays
// and consult the opaque flag before they use a colour.
constexpr int kMaxSide = 4096;  // far above any image here; keeps a bad header from allocating much

[[noreturn]] void Fail(const std::string& what) { throw ImageError("XPM: " + what); }


// Accepts a word only if from_chars consumes all of it: "16x" stops early and fails, and a number
// too large for int fails through ec. Both min and max are allowed values.
int ParseCount(std::string_view word, const char* what, int min, int max) {
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars takes a leading minus, so that is refused separately; the empty test stands before
  // word[0] so that an empty word is never indexed.
  if (ec != std::errc() || end != word.data() + word.size() || word.empty() || word[0] == '-') {
    Fail(std::string("header: ") + what + " \"" + std::string(word) + "\" is not a number");
  }
  if (value < min || value > max) {
    Fail(std::string("header: ") + what + " " + std::to_string(value) + " is outside " +
         std::to_string(min) + ".." + std::to_string(max));
  }
  return value;
}

// Gives -1 for a character that is not hex; the caller must test for it before doing arithmetic
// with the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds only A to Z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// When opaque is false the pixel is transparent and color is just a filler 0, not black.
struct PixelValue {
  Color color = 0;
  bool opaque = false;
};

// "#RRGGBB" or "None": the only colour values the program's images use.
PixelValue ParseColour(std::string_view v, int line) {
  if (EqualsNoCase(v, "None")) return {0, false};
  const std::string where = "colour line " + std::to_string(line) + ": ";
  // The length is settled here, so the loop below can read v[1] to v[6] without a check of its
  // own.
  if (v.size() != 7 || v[0] != '#') Fail(where + "colour \"" + std::string(v) + "\" is not #RRGGBB or None");
  int digits[6] = {};
  for (std::size_t i = 0; i < 6; ++i) {
    digits[i] = HexDigit(v[i + 1]);
    if (digits[i] < 0) Fail(where + "colour \"" + std::string(v) + "\" has a character that is not hex");
  }
  // Each pair of digits makes one channel: "#FF8000" gives 15 * 16 + 15 = 255, 8 * 16 + 0 = 128
  // and 0.
  return {Rgb(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]), true};
}

// Makes text from an image fit for an error message: bytes outside printable ASCII become \x and
// two hex digits, so a tab shows as \x09.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s) {
    // Where char is signed, a byte from 0x80 up would be negative, and the shift below would index
    // before the start of kHex.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace

// The strings must end in a null character and stay alive during the call; the Image keeps no
// pointer into them.
Image DecodeXpm(const char* const* xpm, std::size_t line_count) {
  if (xpm == nullptr || line_count == 0) Fail("no lines");
  // Every line is read through here, so an index past the end or a null entry becomes an
  // ImageError instead of a bad read.
  const auto line_at = [&](std::size_t i) -> std::string_view {
    if (i >= line_count) Fail("line " + std::to_string(i) + " is missing (the image has " +
                              std::to_string(line_count) + " lines)");
    if (xpm[i] == nullptr) Fail("line " + std::to_string(i) + " is a null pointer");
    return xpm[i];
  };

  // Header: width height ncolors chars-per-pixel, one character a pixel as in every image here.
  const std::vector<std::string_view> header = strings::SplitWords(line_at(0));
  if (header.size() != 4) {
    Fail("header \"" + Printable(line_at(0)) + "\" must be \"width height colours chars-per-pixel\"");
  }
  const int width = ParseCount(header[0], "width", 1, kMaxSide);
  const int height = ParseCount(header[1], "height", 1, kMaxSide);
  const int ncolors = ParseCount(header[2], "colour count", 1, 256);
  // Called for its check alone: the rows are read as one character a pixel, so any other count
  // must stop here.
  ParseCount(header[3], "chars per pixel", 1, 1);
  // A header of "16 16 3 1" needs 1 + 3 + 16 = 20 lines. Both a shortage and a surplus are refused
  // before any colour or row is read.
  const std::size_t expected_lines = 1 + static_cast<std::size_t>(ncolors) + static_cast<std::size_t>(height);
  if (line_count < expected_lines) {
    Fail("the header asks for " + std::to_string(ncolors) + " colour lines and " + std::to_string(height) +
         " rows (" + std::to_string(expected_lines) + " lines) but there are only " +
         std::to_string(line_count) + " lines");
  }
  if (line_count > expected_lines) {
    Fail("there are " + std::to_string(line_count - expected_lines) +
         " lines after the last row (the header says " + std::to_string(height) + " rows)");
  }

  // Colour table.
  std::unordered_map<char, PixelValue> colours;
  for (int i = 0; i < ncolors; ++i) {
    const std::size_t line_no = 1 + static_cast<std::size_t>(i);
    const std::string_view line = line_at(line_no);
    const std::string where = "colour line " + std::to_string(line_no) + ": ";
    if (line.empty()) Fail(where + "shorter than its pixel key");
    // The key is taken before the line is split into words because a space may be a key: in "  c
    // None" the first space is the key.
    const char key = line[0];
    // "KEY c VALUE": the colour key alone, as the images here are written.
    const std::vector<std::string_view> words = strings::SplitWords(line.substr(1));
    if (words.empty()) Fail(where + "has no \"c\" colour");
    if (words[0] != "c") Fail(where + "\"" + Printable(words[0]) + "\" is not the colour key \"c\"");
    if (words.size() < 2) Fail(where + "key \"c\" has no value");
    if (words.size() > 2) Fail(where + "\"" + Printable(words[2]) + "\" follows the colour");
    // emplace leaves an existing entry alone and reports false, which is how a repeated key is
    // noticed.
    if (!colours.emplace(key, ParseColour(words[1], static_cast<int>(line_no))).second) {
      Fail(where + "pixel key \"" + Printable(line.substr(0, 1)) + "\" is defined twice");
    }
  }

  // Rows.
  Image image;
  image.width = width;
  image.height = height;
  // The cast makes the product a std::size_t; with both sides capped by kMaxSide it is at most
  // 4096 * 4096 = 16,777,216 entries.
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  image.opaque.resize(static_cast<std::size_t>(width) * height);
  const std::size_t row_chars = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const std::size_t line_no = 1 + static_cast<std::size_t>(ncolors) + static_cast<std::size_t>(y);
    const std::string_view row = line_at(line_no);
    // An exact length keeps row[x] in range for every x below width.
    if (row.size() != row_chars) {
      Fail("row " + std::to_string(y) + " (line " + std::to_string(line_no) + ") has " +
           std::to_string(row.size()) + " characters, expected " + std::to_string(row_chars));
    }
    for (int x = 0; x < width; ++x) {
      const char p = row[static_cast<std::size_t>(x)];
      const auto found = colours.find(p);
      if (found == colours.end()) {
        Fail("row " + std::to_string(y) + ", column " + std::to_string(x) + ": pixel key \"" +
             Printable(std::string_view(&p, 1)) + "\" is not in the colour table");
      }
      // Pixels lie row after row: at width 16, column 3 of row 2 is entry 2 * 16 + 3 = 35.
      // DrawImage relies on the same order.
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      image.pixels[i] = found->second.color;
      image.opaque[i] = found->second.opaque;
    }
  }
  return image;
}

// Draws with the image's top left corner at x, y, clipped to the surface; transparent pixels leave
// what is already there.
void DrawImage(Surface& dst, int x, int y, const Image& image) {
  // A negative side counts as 0, since converted as it is it would become a huge unsigned number.
  const std::size_t count = static_cast<std::size_t>(std::max(image.width, 0)) *
                            static_cast<std::size_t>(std::max(image.height, 0));
  if (image.pixels.size() < count || image.opaque.size() < count) {
    throw ImageError("image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                     " has only " + std::to_string(std::min(image.pixels.size(), image.opaque.size())) +
                     " pixels");
  }
  const Rect area = Rect{x, y, image.width, image.height}.Intersect(dst.Bounds());
  for (int py = area.y; py < area.y + area.h; ++py) {
    // Offsets are taken from the unclipped x and y. With x = -4 on a surface that starts at 0, px
    // begins at 0 and reads column 0 - (-4) = 4, so the hidden columns are skipped.
    const std::size_t row = static_cast<std::size_t>(py - y) * image.width;
    for (int px = area.x; px < area.x + area.w; ++px) {
      const std::size_t i = row + static_cast<std::size_t>(px - x);
      if (image.opaque[i]) dst.Set(px, py, image.pixels[i]);
    }
  }
}

// Gives one value per entry of pixels, in the same order: opaque ones get 0xFF in the top byte
// above the low 24 bits of their colour, transparent ones stay 0 throughout.
std::vector<std::uint32_t> ImageToArgb(const Image& image) {
  std::vector<std::uint32_t> argb(image.pixels.size(), 0);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    if (image.opaque[i]) argb[i] = 0xFF000000u | (image.pixels[i] & 0xFFFFFFu);
  }
  return argb;
}

}  // namespace ui
