// doodlix-make-icons: the program's icons, made at build time from its XPM art: the Windows .ico
// of DOODLIX.SCR and, when asked, the PNGs of the desktop's hicolor icon theme. How each size
// stays crisp is in tools/icons.h.
//
// usage: doodlix-make-icons IN.xpm OUT.ico [HICOLOR_DIR NAME]
//
// OUT.ico holds 16, 32, 48 and 256 px images; HICOLOR_DIR/<N>x<N>/apps/NAME.png is written for
// each hicolor size.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/icons.h"
#include "tools/write_whole.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::cerr << "usage: doodlix-make-icons IN.xpm OUT.ico [HICOLOR_DIR NAME]\n";
    return 2;
  }
  try {
    const ui::Image art = icons::ReadXpmFile(argv[1]);
    std::vector<ui::Image> ico_images;
    for (const int size : icons::kIcoSizesPx) ico_images.push_back(icons::IconAtSize(art, size));
    const std::filesystem::path ico = argv[2];
    if (ico.has_parent_path()) std::filesystem::create_directories(ico.parent_path());
    tools::WriteWhole(ico.string(), icons::EncodeIco(ico_images));
    if (argc == 5) {
      for (const int size : icons::kHicolorSizesPx) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[3]) / dir / "apps";
        std::filesystem::create_directories(folder);
        tools::WriteWhole((folder / (std::string(argv[4]) + ".png")).string(),
                          icons::EncodePng(icons::IconAtSize(art, size)));
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "doodlix-make-icons: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
