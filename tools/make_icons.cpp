// doodlix-make-icons: the program's icons, made at build time from its XPM art: the Windows .ico
// of DOODLIX.SCR and, when asked, the PNGs of the desktop's hicolor icon theme. How each size
// stays crisp is in tools/icons.h.
//
// usage: doodlix-make-icons IN.xpm OUT.ico [HICOLOR_DIR NAME]
//
// OUT.ico holds 16, 32, 48 and 256 px images; HICOLOR_DIR/<N>x<N>/apps/NAME.png is written for
// each hicolor size. Every file is written beside its place and then renamed, so that a build
// stopped half-way leaves no half-written icon.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/icons.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::cerr << "usage: doodlix-make-icons IN.xpm OUT.ico [HICOLOR_DIR NAME]\n";
    return 2;
  }
  try {
    const ui::Image art = icons::ReadXpmFile(argv[1]);
    std::vector<ui::Image> ico_images;
    for (const int size : icons::kIcoSizesPx) ico_images.push_back(icons::IconAtSize(art, size));
    WriteFile(argv[2], icons::EncodeIco(ico_images));
    if (argc == 5) {
      for (const int size : icons::kHicolorSizesPx) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        WriteFile(std::filesystem::path(argv[3]) / dir / "apps" / (std::string(argv[4]) + ".png"),
                  icons::EncodePng(icons::IconAtSize(art, size)));
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "doodlix-make-icons: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
