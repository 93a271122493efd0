// Checks the drawing of the classic look: access-key captions (a table), text that is crisp (only
// the two colours), clipped and underlined in the right place, push buttons (outline, corners,
// bevel, focus mark), labels, the dialog frame's rings and caption colours, and PNG output read
// back with libpng. Pixels are checked directly on small surfaces pre-filled with a marker colour.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/temp_folder.h"
#include "ui/layer/paint.h"
#include "ui/hosts/sim/png_write.h"
#include "ui/kit/dialog_frame.h"
#include "ui/layer/surface_target.h"

namespace ui {
namespace {

constexpr Color kMarker = Rgb(0, 128, 128);  // what lies behind; never drawn by the layer itself

// The renderer is made on the first call and shared by every test after it. Tests take their
// expected sizes from this same renderer's Measure, so the bounds they check come from the font
// that drew the pixels.
TextRenderer& Text() {
  static TextRenderer renderer(MakeFreeTypeGlyphSource());
  return renderer;
}

// The drawing functions draw through a target; these draw onto a test's own surface.
template <class... A>
void TextOn(Surface& s, A&&... args) {
  // The target lasts for one call. The forwarded arguments are the clip, the pen's x and y, the
  // font, the text and the colour, with the underline index as an optional last one.
  SurfaceTarget target(s);
  Text().Draw(target, std::forward<A>(args)...);
}
// The drawing function arrives as a plain pointer, which carries no default arguments, so a call
// must spell out every one, such as the trailing false for "no focus". An overloaded function
// could not be passed by its bare name.
template <class F, class... A>
void On(Surface& s, F draw, A&&... args) {
  SurfaceTarget target(s);
  draw(target, std::forward<A>(args)...);
}

// Pads to six digits, so black reads 000000. The buffer has room for the eight digits of a 32-bit
// value and the terminator.
std::string Hex(Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", c);
  return buf;
}

std::string At(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Bounding box of the pixels of colour c inside r.
Rect InkBox(const Surface& s, const Rect& r, Color c) {
  // Starts as an empty rectangle, which Union has to treat as nothing: taken as a point at 0,0 it
  // would stretch the result to the surface's corner. If no pixel matches, the box stays empty,
  // and a caller that needs ink has to assert that itself. Pixels are added as 1x1 rectangles, so
  // ink in columns 3 to 5 gives x 3 and w 3.
  Rect box;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (s.At(x, y) == c) box = box.Union({x, y, 1, 1});
  return box;
}

// Shrinks by d on all four sides, so the size drops by twice d: {2, 3, 75, 23} inset by 3 is {5,
// 6, 69, 17}. Nothing is clamped, and a d above half the size gives a negative width or height.
Rect Inset(const Rect& r, int d) { return {r.x + d, r.y + d, r.w - 2 * d, r.h - 2 * d}; }

TEST(PaintTest, ParseAccessText) {
  struct Case {
    const char* caption;
    const char* text;
    // Counts in the text after the ampersands are resolved, not in the caption; -1 means no
    // underline.
    int index;
    char key;
  };
  // A single & marks the next character, && stands for one literal &, and an & at the very end is
  // kept. In "A && &B" the pair shrinks to one character, so B lands at index 4 of "A & B". In
  // "&&&C" the first two make the literal and the third marks C. With two marks the first wins,
  // though both are removed. Letters give an upper-case key, while "-" is underlined but has no
  // key.
  const std::vector<Case> cases = {
      {"&OK", "OK", 0, 'O'},          {"E&xit", "Exit", 1, 'X'},     {"Plain", "Plain", -1, 0},
      {"&&Co", "&Co", -1, 0},         {"A && &B", "A & B", 4, 'B'},  {"&1st", "1st", 0, '1'},
      {"end&", "end&", -1, 0},        {"&-x", "-x", 0, 0},           {"&a&b", "ab", 0, 'A'},
      {"", "", -1, 0},                {"&&&C", "&C", 1, 'C'},
  };
  for (const Case& c : cases) {
    const AccessText got = ParseAccessText(c.caption);
    EXPECT_EQ(got.text, c.text) << "caption \"" << c.caption << "\"";
    EXPECT_EQ(got.underline_index, c.index) << "caption \"" << c.caption << "\"";
    EXPECT_EQ(got.access_key, c.key) << "caption \"" << c.caption << "\"";
  }
}

TEST(PaintTest, TextIsCrispAndStaysInItsLineBox) {
  // Lower-case accents only: at small sizes the font's accents on capitals reach a pixel above its
  // ascent (such text loses that row at the top of a clip).
  const std::string sample = "Quick &fox Wg 0123 \xC3\xA4\xC3\xA9\xC3\x9F";
  for (const FontSpec font : {FontSpec{11, true}, FontSpec{11, false}, FontSpec{13, true},
                              FontSpec{8, false}, FontSpec{24, true}}) {
    SCOPED_TRACE("font " + std::to_string(font.pixel_height) + (font.bold ? " bold" : " regular"));
    const TextMetrics m = Text().Measure(font, sample);
    ASSERT_GT(m.width, 0);
    ASSERT_GT(m.ascent, 0);
    ASSERT_GT(m.height, m.ascent);
    // The pen at 5,4 leaves 5 pixels free on the left, 4 above, 15 on the right and 6 below. With
    // the whole surface as the clip, ink that leaves the line box still lands on the surface,
    // where the box checks below can see it.
    Surface s(m.width + 20, m.height + 10, kLightGrey);
    TextOn(s, s.Bounds(), 5, 4, font, sample, kBlack);
    int ink = 0;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) {
        const Color c = s.At(x, y);
        // Smoothed glyph edges would show up here as blends of the two colours.
        ASSERT_TRUE(c == kBlack || c == kLightGrey)
            << "expected only 000000 and C0C0C0, got " << Hex(c) << " at " << At(x, y);
        ink += c == kBlack;
      }
    // The size is in bytes: 25 here for 22 characters, as each accented letter takes two. It
    // serves only as a low floor for the ink count.
    EXPECT_GT(ink, static_cast<int>(sample.size())) << "the text drew almost nothing";
    const Rect box = InkBox(s, s.Bounds(), kBlack);
    EXPECT_GE(box.y, 4) << "ink above the line box";
    EXPECT_LE(box.y + box.h, 4 + m.height) << "ink below the line box";
    // A glyph may reach one pixel past its advance on either side, so both horizontal bounds allow
    // that much.
    EXPECT_GE(box.x, 5 - 1) << "ink far left of the pen";
    EXPECT_LE(box.x + box.w, 5 + m.width + 1) << "ink beyond the measured width";
  }
}

TEST(PaintTest, TextIsClippedAndBadUtf8MeasuresAsReplacement) {
  const FontSpec font{11, true};
  // The clip cuts through the first letters, its underline and the lower half of the line.
  Surface full(120, 20, kWhite);
  TextOn(full, full.Bounds(), 2, 2, font, "Clipped text", kBlack, 0);
  // Covers columns 6 to 45 and rows 5 to 13, while the text starts at 2,2, so the clip cuts it on
  // the left and at the top as well.
  const Rect clip{6, 5, 40, 9};
  Surface clipped(120, 20, kWhite);
  TextOn(clipped, clip, 2, 2, font, "Clipped text", kBlack, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x) {
      // Inside the clip each pixel must equal the unclipped drawing, so clipping may hide parts of
      // the text but never shift it or lay it out again.
      const Color want = clip.Contains(x, y) ? full.At(x, y) : kWhite;
      ASSERT_EQ(clipped.At(x, y), want) << "at " << At(x, y);
    }
  EXPECT_EQ(Text().Measure(font, "\xFF").width, Text().Measure(font, "\xEF\xBF\xBD").width)
      << "a byte that is not UTF-8 should be drawn as U+FFFD";
  EXPECT_EQ(Text().Measure(font, "\xC3\xA9").width, Text().Measure(font, "e").width)
      << "the two bytes of U+00E9 should make one character as wide as e";
}

TEST(PaintTest, UnderlineSitsBelowTheChosenCharacter) {
  const FontSpec font{11, true};
  const TextMetrics m = Text().Measure(font, "OK");
  const int o_width = Text().Measure(font, "O").width;
  for (int index : {0, 1}) {
    SCOPED_TRACE("underline index " + std::to_string(index));
    Surface plain(60, 20, kWhite), marked(60, 20, kWhite);
    TextOn(plain, plain.Bounds(), 3, 1, font, "OK", kBlack);
    TextOn(marked, marked.Bounds(), 3, 1, font, "OK", kBlack, index);
    // Both surfaces hold the same text, so the pixels that differ are the underline alone, less
    // any that fall on ink already black.
    Rect diff;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 60; ++x)
        if (plain.At(x, y) != marked.At(x, y)) diff = diff.Union({x, y, 1, 1});
    ASSERT_FALSE(diff.Empty()) << "no underline drawn";
    EXPECT_EQ(diff.h, 1) << "expected a one-pixel line";
    EXPECT_GE(diff.y, 1 + m.ascent) << "underline should be below the baseline";
    EXPECT_LT(diff.y, 1 + m.height) << "underline should be inside the line box";
    // "O" covers 3 up to 3 + o_width and "K" runs from there to the end of the measured text. This
    // takes K to start exactly one O-width after the pen.
    const int start = 3 + (index == 0 ? 0 : o_width);
    const int end = index == 0 ? 3 + o_width : 3 + m.width;
    // The run may overlap ink already there at its ends, never extend past the character.
    EXPECT_GE(diff.x, start) << "underline starts left of the character";
    EXPECT_LE(diff.x + diff.w, end) << "underline runs past the character";
    EXPECT_GE(diff.w, (end - start) / 2) << "underline much shorter than the character";
  }
}

TEST(PaintTest, MissingFontNamesFileAndPackage) {
  try {
    // The test accepts the throw from either the glyph source or the renderer's constructor. The
    // file name checked below stops at the dash, so it does not matter which style is looked for
    // first.
    TextRenderer renderer(MakeFreeTypeGlyphSource("/nonexistent-font-dir"));
    ADD_FAILURE() << "expected std::runtime_error for a missing font";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("/nonexistent-font-dir/LiberationSans-"), std::string::npos) << what;
    EXPECT_NE(what.find("fonts-liberation"), std::string::npos) << what;
  }
}

TEST(PaintTest, PushButtonOutlineCornersAndBevel) {
  const Rect r{2, 3, 75, 23};
  // x1 and y1 are the last column and row inside the button, 76 and 25 here, not one past them.
  // The surface is larger on every side, so the probes just outside the button still read real
  // pixels.
  const int x0 = r.x, y0 = r.y, x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
  Surface s(82, 30, kMarker);
  On(s, DrawPushButton, Text(), r, "&OK", FontSpec{11, true}, false);

  struct Probe {
    int x, y;
    Color want;
    const char* what;
  };
  // From the edge inwards come one pixel of outline, two of bevel, then the face: columns 2, 3 to
  // 4 and 5 on the left. Where light and shadow meet, the outer shadow wins: (3,24) is grey with
  // (3,23) above it still white, and (75,4) is grey while (73,4) is white.
  const std::vector<Probe> probes = {
      {x0, y0, kMarker, "top-left corner left out"},      {x1, y0, kMarker, "top-right corner left out"},
      {x0, y1, kMarker, "bottom-left corner left out"},   {x1, y1, kMarker, "bottom-right corner left out"},
      {x0 + 1, y0, kBlack, "outline top"},                {x1 - 1, y1, kBlack, "outline bottom"},
      {x0, y0 + 1, kBlack, "outline left"},               {x1, y1 - 1, kBlack, "outline right"},
      {x0 + 1, y0 + 1, kWhite, "highlight, outer"},       {x0 + 2, y0 + 2, kWhite, "highlight, inner"},
      {x0 + 1, y1 - 2, kWhite, "highlight left, low"},    {x1 - 3, y0 + 1, kWhite, "highlight top, right"},
      {x1 - 1, y1 - 1, kGrey, "shadow, outer"},           {x1 - 2, y1 - 2, kGrey, "shadow, inner"},
      {x1 - 1, y0 + 1, kGrey, "shadow right, top"},       {x0 + 1, y1 - 1, kGrey, "shadow bottom, left"},
      {x0 + 3, y0 + 3, kLightGrey, "face"},               {x1 - 3, y1 - 3, kLightGrey, "face"},
      {x0 - 1, y0 + 5, kMarker, "outside left"},          {x1 + 1, y0 + 5, kMarker, "outside right"},
      {x0 + 5, y0 - 1, kMarker, "outside top"},           {x0 + 5, y1 + 1, kMarker, "outside bottom"},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(s.At(p.x, p.y), p.want) << p.what << " at " << At(p.x, p.y) << ": expected " << Hex(p.want)
                                      << ", got " << Hex(s.At(p.x, p.y));
  }
  // Runs from x0 + 1 to x1 - 1, because the four corner pixels keep the marker colour.
  for (int x = x0 + 1; x < x1; ++x) {
    ASSERT_EQ(s.At(x, y0), kBlack) << "outline top at " << At(x, y0);
    ASSERT_EQ(s.At(x, y1), kBlack) << "outline bottom at " << At(x, y1);
  }
  for (int y = y0 + 1; y < y1; ++y) {
    ASSERT_EQ(s.At(x0, y), kBlack) << "outline left at " << At(x0, y);
    ASSERT_EQ(s.At(x1, y), kBlack) << "outline right at " << At(x1, y);
  }
  // The caption: black on the face, centred.
  const Rect face = Inset(r, 3);
  for (int y = face.y; y < face.y + face.h; ++y)
    for (int x = face.x; x < face.x + face.w; ++x)
      ASSERT_TRUE(s.At(x, y) == kLightGrey || s.At(x, y) == kBlack)
          << "face should hold only the face colour and black text, got " << Hex(s.At(x, y)) << " at "
          << At(x, y);
  // The face's ink includes the underline of the O, which pulls its centre down a little; the
  // wider vertical tolerance leaves room for that.
  const Rect ink = InkBox(s, face, kBlack);
  ASSERT_FALSE(ink.Empty()) << "no caption drawn";
  EXPECT_NEAR(ink.x + ink.w / 2.0, r.x + r.w / 2.0, 2.0) << "caption not centred horizontally";
  EXPECT_NEAR(ink.y + ink.h / 2.0, r.y + r.h / 2.0, 2.5) << "caption not centred vertically";
}

TEST(PaintTest, FocusedButtonAddsDottedRectangleAroundCaption) {
  const Rect r{1, 1, 75, 23};
  Surface plain(78, 26, kMarker), focused(78, 26, kMarker);
  On(plain, DrawPushButton, Text(), r, "&Setup", FontSpec{11, true}, false);
  On(focused, DrawPushButton, Text(), r, "&Setup", FontSpec{11, true}, true);
  // The two buttons differ only in the focus flag, so the changed pixels are the focus mark and
  // their bounding box is its rectangle.
  Rect mark;
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 78; ++x)
      if (plain.At(x, y) != focused.At(x, y)) {
        ASSERT_EQ(focused.At(x, y), kBlack) << "focus mark should be black at " << At(x, y);
        mark = mark.Union({x, y, 1, 1});
      }
  ASSERT_FALSE(mark.Empty()) << "focus drew nothing";
  const Rect ink = InkBox(plain, Inset(r, 3), kBlack);
  EXPECT_LT(mark.x, ink.x) << "mark should enclose the caption";
  EXPECT_GT(mark.x + mark.w, ink.x + ink.w) << "mark should enclose the caption";
  EXPECT_LE(mark.y, ink.y) << "mark should enclose the caption";
  EXPECT_GE(mark.y + mark.h, ink.y + ink.h) << "mark should enclose the caption";
  // Dotted: every other pixel along the top and left edges, nothing inside the mark's rectangle.
  for (int x = mark.x; x < mark.x + mark.w; ++x) {
    // The mark's top row may coincide with the caption's first row, so a pixel already black
    // without focus does not count as a dot. The left column lies clear of the caption, as checked
    // above, so black alone is enough there.
    const bool on = focused.At(x, mark.y) == kBlack && plain.At(x, mark.y) != kBlack;
    EXPECT_EQ(on, (x - mark.x) % 2 == 0) << "top edge at " << At(x, mark.y);
  }
  for (int y = mark.y; y < mark.y + mark.h; ++y) {
    const bool on = focused.At(mark.x, y) == kBlack;
    EXPECT_EQ(on, (y - mark.y) % 2 == 0) << "left edge at " << At(mark.x, y);
  }
  for (int y = mark.y + 1; y < mark.y + mark.h - 1; ++y)
    for (int x = mark.x + 1; x < mark.x + mark.w - 1; ++x)
      ASSERT_EQ(plain.At(x, y), focused.At(x, y)) << "focus changed the inside at " << At(x, y);
}

TEST(PaintTest, TextBoxFillsAlignsAndClips) {
  const FontSpec font{11, true};
  const Rect r{10, 5, 80, 15};
  // DrawTextBox takes the background by pointer, with null for none, so the colour needs a
  // variable to point at.
  const Color back = kWhite;
  for (bool centred : {false, true}) {
    SCOPED_TRACE(centred ? "centred" : "left");
    Surface s(100, 30, kMarker);
    On(s, DrawTextBox, Text(), r, "Label", font, kNavy, &back, centred);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 100; ++x) {
        const Color c = s.At(x, y);
        if (!r.Contains(x, y)) {
          ASSERT_EQ(c, kMarker) << "drawn outside the box at " << At(x, y);
        } else {
          ASSERT_TRUE(c == kWhite || c == kNavy) << "expected back or fore, got " << Hex(c) << " at " << At(x, y);
        }
      }
    const Rect ink = InkBox(s, r, kNavy);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.y, r.y);
    // Ink must begin within one ascent of the box's top, which a line placed at the bottom or
    // pushed down would miss.
    EXPECT_LT(ink.y, r.y + Text().Measure(font, "L").ascent) << "text should start at the top";
    if (centred) {
      EXPECT_NEAR(ink.x + ink.w / 2.0, r.x + r.w / 2.0, 1.5) << "not centred";
    } else {
      EXPECT_LE(ink.x, r.x + 2) << "not left-aligned";
      EXPECT_GE(ink.x, r.x);
    }
  }
  // Without a background the box leaves what is there; a long text stays inside the box.
  Surface s(100, 30, kMarker);
  // The box is far narrower than the text and, at 8 pixels, lower than the 11-pixel font, so the
  // text has to be cut on the right and below. The null must be written nullptr: a 0 forwarded
  // through On would arrive as an int and not convert to a pointer.
  On(s, DrawTextBox, Text(), Rect{10, 5, 30, 8}, "A much longer line of text", font, kBlack, nullptr, false);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = Rect{10, 5, 30, 8}.Contains(x, y);
      if (!inside) {
        ASSERT_EQ(s.At(x, y), kMarker) << "drawn outside the box at " << At(x, y);
      } else {
        ASSERT_TRUE(s.At(x, y) == kMarker || s.At(x, y) == kBlack) << "expected back or text at " << At(x, y);
      }
    }
}

TEST(PaintTest, DialogFrameRingsAndCaptionColours) {
  const Rect outer{3, 2, 140, 70};
  const Rect inside = Inset(outer, kDialogBorderPx);
  // One row shorter than the caption height, because the caption's last row is the black line
  // checked below. The client area starts right after that line.
  const Rect bar{inside.x, inside.y, inside.w, kDialogCaptionPx - 1};
  const Rect client{inside.x, inside.y + kDialogCaptionPx, inside.w, inside.h - kDialogCaptionPx};
  struct Case {
    bool active;
    Color bar_back, title;
  };
  for (const Case& c : {Case{true, kNavy, kWhite}, Case{false, kWhite, kBlack}}) {
    SCOPED_TRACE(c.active ? "active" : "inactive");
    Surface s(150, 80, kMarker);
    On(s, DrawDialogFrame, Text(), outer, "Doodlix Setup", c.active);
    // From the outermost ring inwards. Rings are looked up by number up to kDialogBorderPx, so a
    // wider border needs more entries here.
    const std::vector<Color> rings = {kBlack, kLightGrey, kLightGrey, kBlack};
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 150; ++x) {
        const Color got = s.At(x, y);
        // The frame must leave the client area untouched as well as everything outside, or drawing
        // it would wipe the window's contents.
        if (!outer.Contains(x, y) || client.Contains(x, y)) {
          ASSERT_EQ(got, kMarker) << "outside the frame or in the client area at " << At(x, y);
          continue;
        }
        // The distance to the nearest outer edge gives the ring, corners included. For (5,30) the
        // four distances are 2, 28, 137 and 41, so it is in ring 2, which is light grey.
        const int ring = std::min({x - outer.x, y - outer.y, outer.x + outer.w - 1 - x, outer.y + outer.h - 1 - y});
        if (ring < kDialogBorderPx) {
          ASSERT_EQ(got, rings[static_cast<std::size_t>(ring)])
              << "border ring " << ring << " at " << At(x, y) << ": got " << Hex(got);
        } else if (y == bar.y + bar.h) {
          ASSERT_EQ(got, kBlack) << "line under the caption at " << At(x, y) << ": got " << Hex(got);
        } else {
          ASSERT_TRUE(bar.Contains(x, y)) << At(x, y);
          ASSERT_TRUE(got == c.bar_back || got == c.title)
              << "caption should hold " << Hex(c.bar_back) << " and " << Hex(c.title) << ", got " << Hex(got)
              << " at " << At(x, y);
        }
      }
    // The search stays inside bar because an inactive title is black, like the line under the
    // caption and the inner border ring. Including either would stretch the box and make the
    // centring check meaningless.
    const Rect title = InkBox(s, bar, c.title);
    ASSERT_FALSE(title.Empty()) << "no title drawn";
    EXPECT_NEAR(title.x + title.w / 2.0, bar.x + bar.w / 2.0, 2.0) << "title not centred";
    EXPECT_NEAR(title.y + title.h / 2.0, bar.y + bar.h / 2.0, 3.0) << "title not centred vertically";
  }
}

TEST(PaintTest, WritePngRoundTrips) {
  Surface s(7, 5);
  // Red follows the column and green the row, so swapped axes, flipped rows or exchanged channels
  // would show. The mask keeps blue within a byte: at (6,4) the product is 312, which becomes 56.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) s.Set(x, y, Rgb(x * 36, y * 60, (x * y * 13) & 0xFF));
  const doodlix::testing::TempFolder folder;
  const std::string path = folder.File("roundtrip.png");
  sim::WritePng(path, s);
  png_image image{};
  // libpng's simplified API needs a zeroed struct with its version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, 7u);
  EXPECT_EQ(image.height, 5u);
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it. At three bytes a pixel the buffer is 7 * 5 * 3 = 105 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  // A stride of 0 means rows packed without padding, which the index below relies on: pixel (3,2)
  // starts at (2 * 7 + 3) * 3 = 51.
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 7 + x) * 3;
      EXPECT_EQ(Rgb(rgb[i], rgb[i + 1], rgb[i + 2]), s.At(x, y)) << "at " << At(x, y);
    }
  std::remove(path.c_str());
  EXPECT_THROW(sim::WritePng("/nonexistent-dir/x.png", s), std::runtime_error);
  // The same path was written successfully above, so this throw comes from the empty surface and
  // not from the file name.
  EXPECT_THROW(sim::WritePng(path, Surface()), std::runtime_error);
}

}  // namespace
}  // namespace ui
