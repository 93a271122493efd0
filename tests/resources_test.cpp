// Checks the compiled-in images through the loader, over one table of every image: size, palette,
// a transparent ground (the smiley's is opaque grey), the colours each drawing is made of, the
// mirrored stick, that animation pairs and different images really differ, and the rejection of
// frame numbers that do not exist.
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using doodlix::res::AboutFrame;
using doodlix::res::AboutIcon;
using doodlix::res::SaverFrame;
using doodlix::res::SaverIcon;
using doodlix::res::Smiley;

constexpr int kSide = 32;
constexpr ui::Color kBlack = 0x000000, kRed = 0xFF0000, kYellow = 0xFFFF00, kBlue = 0x0000FF,
                    kGrey = 0x808080;

// Written out here rather than taken from the layer, so a wrong palette there cannot hide a wrong
// colour here.
const std::set<ui::Color> kPalette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Decides which border test a case gets. Transparent ground needs the opaque flag to be clear,
// whatever colour lies beneath it; grey ground needs the flag set and the colour equal to kGrey.
enum class Ground { kTransparent, kGrey };
// Only kOrOnBlack adds checks, those on how many drawn pixels are not black. kCopyOnGrey adds
// none, since black is visible on grey.
enum class Shown { kOrOnBlack, kCopyOnGrey };

// A colour the drawing must be made of, with the fewest pixels it needs to read as that thing.
struct Needs {
  ui::Color color;
  // Inclusive, and counted over opaque pixels only.
  int min_pixels;
};

// One row of the table, run through both ImageTest tests and compared with every other row in
// EveryImageIsItsOwn.
struct Case {
  // The part before " (" becomes the test's identifier, so that part must be unique in the table.
  std::string name;
  // Deferred, so the image is fetched inside the running test. A loader that throws then fails
  // that case instead of breaking the building of the table.
  std::function<const ui::Image&()> get;
  Ground ground;
  Shown shown;
  std::vector<Needs> needs;
};

const std::vector<Needs> kRedNotebook = {{kRed, 150}, {0xFFFFFF, 100}};
// Minimums for a single stick; rows that show two or three sticks multiply both numbers, e.g. 3 x
// 25 = 75 yellow.
const std::vector<Needs> kStick = {{kYellow, 25}, {kRed, 10}};
const std::vector<Needs> kBlueNotebook = {{kBlue, 40}, {0xFFFFFF, 100}};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> AllImages() {
  // The return type must be spelled out: a plain lambda would return the image by value, and the
  // reference handed on by std::function would then point at a dead temporary.
  const auto saver = [](int i) { return [i]() -> const ui::Image& { return SaverFrame(i); }; };
  const auto about = [](int i) { return [i]() -> const ui::Image& { return AboutFrame(i); }; };
  const Ground none = Ground::kTransparent;
  const Shown black = Shown::kOrOnBlack, grey = Shown::kCopyOnGrey;
  return {
      {"saver frame 0 (red notebook)", saver(0), none, black, kRedNotebook},
      {"saver frame 1 (red notebook, corner lifting)", saver(1), none, black, kRedNotebook},
      {"saver frame 2 (red notebook, corner turned)", saver(2), none, black, kRedNotebook},
      {"saver frame 3 (slanted stick)", saver(3), none, black, kStick},
      {"saver frame 4 (slanted stick, mirrored)", saver(4), none, black, kStick},
      {"saver frame 5 (blue notebook, cover open)", saver(5), none, black, kBlueNotebook},
      {"saver frame 6 (blue notebook, cover wider open)", saver(6), none, black, kBlueNotebook},
      {"saver frame 7 (upright stick)", saver(7), none, black, kStick},
      {"saver frame 8 (upright stick, swaying)", saver(8), none, black, kStick},
      {"saver icon (three sticks)", SaverIcon, none, black, {{kYellow, 75}, {kRed, 30}}},
      {"about frame 0 (slanted stick)", about(0), none, grey, kStick},
      {"about frame 1 (stick tipped over a shadow)", about(1), none, grey, kStick},
      {"about frame 2 (red notebook)", about(2), none, grey, kRedNotebook},
      {"about frame 3 (red notebook, corner turned)", about(3), none, grey, kRedNotebook},
      {"about frame 4 (blue notebook, cover open)", about(4), none, grey, kBlueNotebook},
      {"about frame 5 (blue notebook, cover wider open)", about(5), none, grey, kBlueNotebook},
      {"about frame 6 (one stick)", about(6), none, grey, kStick},
      {"about frame 7 (two sticks)", about(7), none, grey, {{kYellow, 50}, {kRed, 20}}},
      {"about frame 8 (three sticks)", about(8), none, grey, {{kYellow, 75}, {kRed, 30}}},
      {"about smiley", Smiley, Ground::kGrey, grey, {{kYellow, 300}, {kBlack, 40}}},
      {"about icon (stick over open notebook)", AboutIcon, none, grey, {{kYellow, 20}, {0xFFFFFF, 100}}},
  };
}

// Row-major index: (31, 0) is 31, (0, 1) is 32 and (31, 31) is 1023. Nothing is range-checked, so
// callers assert the pixel count first.
std::size_t At(int x, int y) { return static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x); }

std::string Hex(ui::Color c) {
  // Room for six digits and the terminator. The zero padding keeps dark colours readable, 0x80
  // giving "000080", and snprintf cuts a value too wide for the buffer rather than overrunning it.
  char text[8];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(c));
  return text;
}

// Colours stored under transparent pixels are ignored. The opaque vector must be at least as long
// as pixels, because both are indexed by the same counter.
int CountOpaque(const ui::Image& image, ui::Color color) {
  int n = 0;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) n += image.opaque[i] && image.pixels[i] == color;
  return n;
}

// Counts pixels that would look different: one drawn and the other not, or both drawn in different
// colours. Only the length common to both images is compared, so a difference in size alone counts
// as 0.
int CountDifferences(const ui::Image& a, const ui::Image& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    // Once the first test is false both flags are equal, so looking at a's flag is enough to know
    // that both pixels are drawn.
    const bool differ = a.opaque[i] != b.opaque[i] || (a.opaque[i] && a.pixels[i] != b.pixels[i]);
    n += differ;
  }
  return n;
}

class ImageTest : public testing::TestWithParam<Case> {};

TEST_P(ImageTest, Is32By32InThePaletteWithItsGround) {
  const Case& c = GetParam();
  const ui::Image& image = c.get();
  // These four are ASSERTs because the loops below index with At; going on with a wrong size could
  // read past the vectors.
  ASSERT_EQ(image.width, kSide) << c.name << ": width";
  ASSERT_EQ(image.height, kSide) << c.name << ": height";
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(kSide * kSide)) << c.name;
  ASSERT_EQ(image.opaque.size(), static_cast<std::size_t>(kSide * kSide)) << c.name;

  int outside_palette = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // The counter is stepped last, so it moves only for an opaque pixel outside the palette. The
      // first three are reported, which already fails the test, and the rest stay silent to keep
      // the output short.
      if (image.opaque[At(x, y)] && !kPalette.contains(image.pixels[At(x, y)]) && outside_palette++ < 3) {
        ADD_FAILURE() << c.name << ": pixel (" << x << ", " << y << ") is " << Hex(image.pixels[At(x, y)])
                      << ", not one of the 16 palette colours";
      }
    }
  }

  // The one-pixel border ring: its corners must be ground, and nearly all the rest.
  const auto is_ground = [&](int x, int y) {
    return c.ground == Ground::kTransparent ? !image.opaque[At(x, y)]
                                            : image.opaque[At(x, y)] && image.pixels[At(x, y)] == kGrey;
  };
  const char* ground = c.ground == Ground::kTransparent ? "transparent" : "opaque grey 808080";
  const std::pair<int, int> corners[] = {{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1}};
  for (const auto& [x, y] : corners) {
    EXPECT_TRUE(is_ground(x, y)) << c.name << ": corner (" << x << ", " << y << ") should be " << ground;
  }
  // The ring has 4 x 32 - 4 = 124 pixels. At least nine tenths must be ground, compared in whole
  // numbers: 112 passes (1120 >= 1116), 111 does not, so a drawing may touch the border in up to
  // 12 places.
  int ring = 0, ring_ground = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (x != 0 && y != 0 && x != kSide - 1 && y != kSide - 1) continue;
      ++ring;
      ring_ground += is_ground(x, y);
    }
  }
  EXPECT_GE(ring_ground * 10, ring * 9) << c.name << ": only " << ring_ground << " of the " << ring
                                        << " border pixels are " << ground;
}

TEST_P(ImageTest, IsDrawnInTheColoursOfWhatItShows) {
  const Case& c = GetParam();
  const ui::Image& image = c.get();
  for (const Needs& need : c.needs) {
    EXPECT_GE(CountOpaque(image, need.color), need.min_pixels)
        << c.name << ": expected at least " << need.min_pixels << " pixels of " << Hex(need.color);
  }
  // OR onto black adds nothing where a pixel is black, so a saver frame must show mostly in colour.
  if (c.shown == Shown::kOrOnBlack) {
    int opaque = 0, lit = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      opaque += image.opaque[i];
      lit += image.opaque[i] && image.pixels[i] != kBlack;
    }
    // The fixed minimum is needed beside the ratio below, which an image with nothing drawn would
    // pass as 0 >= 0.
    EXPECT_GE(lit, 100) << c.name << ": only " << lit << " pixels would show when OR-ed onto black";
    // At most a tenth of the drawn pixels may be black: with 400 drawn, 360 must be coloured.
    EXPECT_GE(lit * 10, opaque * 9) << c.name << ": " << opaque - lit << " of " << opaque
                                    << " drawn pixels are black, which OR onto black cannot show";
  }
}

INSTANTIATE_TEST_SUITE_P(AllImages, ImageTest, testing::ValuesIn(AllImages()),
                         [](const testing::TestParamInfo<Case>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and no
                           // duplicates. "saver frame 0 (red notebook)" becomes "saver_frame_0";
                           // with no " (" in the name, find returns npos and substr keeps it
                           // whole, giving "about_smiley".
                           std::string id;
                           for (char ch : info.param.name.substr(0, info.param.name.find(" ("))) {
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             id += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return id;
                         });

TEST(Resources, SaverFrameFourIsFrameThreeMirroredLeftRight) {
  const ui::Image& three = SaverFrame(3);
  const ui::Image& four = SaverFrame(4);
  ASSERT_EQ(three.pixels.size(), static_cast<std::size_t>(kSide * kSide));
  ASSERT_EQ(four.pixels.size(), static_cast<std::size_t>(kSide * kSide));
  int wrong = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Column 0 of frame 4 is matched with column 31 of frame 3, column 1 with 30, and so on.
      // Each source pixel is used exactly once, so one pass covers both images completely.
      const std::size_t from = At(kSide - 1 - x, y), to = At(x, y);
      // Two transparent pixels match whatever colours they store.
      const bool same = three.opaque[from] == four.opaque[to] &&
                        (!three.opaque[from] || three.pixels[from] == four.pixels[to]);
      if (!same && wrong++ < 3) {
        ADD_FAILURE() << "frame 4 (" << x << ", " << y << ") should equal frame 3 (" << kSide - 1 - x << ", "
                      << y << "): " << (three.opaque[from] ? Hex(three.pixels[from]) : "None") << " vs "
                      << (four.opaque[to] ? Hex(four.pixels[to]) : "None");
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels of frame 4 that are not frame 3 mirrored";
  // A drawing symmetric about the middle would pass the above trivially; the stick is slanted.
  EXPECT_GE(CountDifferences(three, four), 100) << "frame 3 and its mirror image should look different";
}

TEST(Resources, AnimationPairsVisiblyDiffer) {
  struct Pair {
    const char* what;
    const ui::Image& a;
    const ui::Image& b;
  };
  const Pair pairs[] = {
      {"saver frames 0 and 1 (notebook, corner lifting)", SaverFrame(0), SaverFrame(1)},
      {"saver frames 1 and 2 (notebook flip)", SaverFrame(1), SaverFrame(2)},
      {"saver frames 5 and 6 (cover at two angles)", SaverFrame(5), SaverFrame(6)},
      {"saver frames 7 and 8 (upright stick)", SaverFrame(7), SaverFrame(8)},
      {"about frames 2 and 3 (red notebook)", AboutFrame(2), AboutFrame(3)},
      {"about frames 4 and 5 (blue notebook)", AboutFrame(4), AboutFrame(5)},
  };
  for (const Pair& p : pairs) {
    // A dozen changed pixels is the least accepted as visible movement, a stricter bar than the
    // single pixel that EveryImageIsItsOwn asks for.
    EXPECT_GE(CountDifferences(p.a, p.b), 12) << p.what << ": the two frames should visibly differ";
  }
}

TEST(Resources, EveryImageIsItsOwn) {
  // Catches two names or frame numbers handing out the same XPM.
  const std::vector<Case> all = AllImages();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Starting at i + 1 compares each pair once and never an image with itself; the 21 rows make
    // 210 pairs.
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_GT(CountDifferences(all[i].get(), all[j].get()), 0)
          << all[i].name << " and " << all[j].name << " are the same image";
    }
  }
}

TEST(Resources, FrameNumbersOutsideZeroToEightThrow) {
  // -1 and 9 sit just outside the valid range. The smallest int is written as a subtraction
  // because 2147483648 does not fit in an int, and the list's elements must all have one type.
  for (const int index : {-1, 9, 100, -2147483647 - 1}) {
    EXPECT_THROW(SaverFrame(index), std::out_of_range) << "saver frame " << index;
    EXPECT_THROW(AboutFrame(index), std::out_of_range) << "about frame " << index;
  }
}

}  // namespace
