// doodlix-xpm-to-ico: turns one of the program's XPM images into a Windows .ico file, for the icon
// resource of DOODLIX.SCR. The XPM is decoded by the layer's own decoder (ui/image.cpp), so the
// icon has exactly the pixels the program draws; transparent pixels stay transparent.
//
// usage: doodlix-xpm-to-ico IN.xpm OUT.ico
//
// The icon holds one image: the XPM's size, 32 bits a pixel (alpha 0 or 255), with the 1-bit mask
// that older readers use.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/image.h"

namespace {

// The string literals of an XPM file in order, comments skipped: the lines of the image.
std::vector<std::string> XpmStrings(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) throw std::runtime_error("unterminated comment");
      i = end + 1;
    } else if (text[i] == '"') {
      std::string s;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        s += text[i];
      }
      if (i >= text.size()) throw std::runtime_error("unterminated string");
      out.push_back(std::move(s));
    }
  }
  return out;
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<std::uint8_t> Ico(const ui::Image& image) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0 || w > 256 || h > 256) throw std::runtime_error("an icon is 1 to 256 pixels a side");
  const std::uint32_t mask_stride = static_cast<std::uint32_t>((w + 31) / 32 * 4);
  const std::uint32_t pixel_bytes = static_cast<std::uint32_t>(w * h * 4);
  const std::uint32_t image_bytes = 40 + pixel_bytes + mask_stride * static_cast<std::uint32_t>(h);

  std::vector<std::uint8_t> out;
  // The directory: one icon image.
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(static_cast<std::uint8_t>(w == 256 ? 0 : w));
  out.push_back(static_cast<std::uint8_t>(h == 256 ? 0 : h));
  out.push_back(0);  // not a palette image
  out.push_back(0);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits a pixel
  Put32(out, image_bytes);
  Put32(out, 6 + 16);
  // The image: a bitmap header whose height counts the colour rows and the mask rows.
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(w));
  Put32(out, static_cast<std::uint32_t>(2 * h));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // uncompressed
  Put32(out, pixel_bytes + mask_stride * static_cast<std::uint32_t>(h));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  // Rows bottom up, blue green red alpha.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      const ui::Color c = image.opaque[i] ? image.pixels[i] : 0;
      out.push_back(static_cast<std::uint8_t>(ui::Blue(c)));
      out.push_back(static_cast<std::uint8_t>(ui::Green(c)));
      out.push_back(static_cast<std::uint8_t>(ui::Red(c)));
      out.push_back(image.opaque[i] ? 0xFF : 0x00);
    }
  }
  // The mask, bottom up too: a set bit is transparent.
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_stride, 0);
    for (int x = 0; x < w; ++x) {
      if (!image.opaque[static_cast<std::size_t>(y) * w + x]) {
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: doodlix-xpm-to-ico IN.xpm OUT.ico\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = XpmStrings(text.str());
    std::vector<const char*> xpm;
    for (const std::string& line : lines) xpm.push_back(line.c_str());
    const ui::Image image = ui::DecodeXpm(xpm.data(), xpm.size());
    const std::vector<std::uint8_t> ico = Ico(image);
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
      if (!out.flush()) throw std::runtime_error("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
      throw std::runtime_error(std::string("cannot write ") + argv[2]);
    }
  } catch (const std::exception& e) {
    std::cerr << "doodlix-xpm-to-ico: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
