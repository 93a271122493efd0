// The program's images: the XPM files of this folder compiled in, each decoded once, on first use.
// The XPM files are the originals; edit them by hand or in an image editor, never here.
#include "resources/resources.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>

namespace doodlix::res {

namespace {

#include "resources/saver_frame0.xpm"
#include "resources/saver_frame1.xpm"
#include "resources/saver_frame2.xpm"
#include "resources/saver_frame3.xpm"
#include "resources/saver_frame4.xpm"
#include "resources/saver_frame5.xpm"
#include "resources/saver_frame6.xpm"
#include "resources/saver_frame7.xpm"
#include "resources/saver_frame8.xpm"
#include "resources/saver_icon.xpm"
#include "resources/about_frame0.xpm"
#include "resources/about_frame1.xpm"
#include "resources/about_frame2.xpm"
#include "resources/about_frame3.xpm"
#include "resources/about_frame4.xpm"
#include "resources/about_frame5.xpm"
#include "resources/about_frame6.xpm"
#include "resources/about_frame7.xpm"
#include "resources/about_frame8.xpm"
#include "resources/about_smiley.xpm"
#include "resources/about_icon.xpm"

// What each image shows. The saver frames are OR-ed onto a black screen, so they are drawn in
// bright colours with no outline (black would vanish); the about frames are copied onto grey and
// carry a black outline.
//
//   saver 0   red spiral notebook, closed, wire spiral along the left edge
//   saver 1   the same notebook, lower right corner of the cover starting to lift
//   saver 2   the same notebook, the corner turned well back over the ruled page
//   saver 3   yellow drawing stick with a red cap, slanted, point to the lower left
//   saver 4   saver 3 mirrored left-right: point to the lower right
//   saver 5   blue notebook, its cover standing open just past upright
//   saver 6   the blue notebook with its cover swung further open
//   saver 7   upright drawing stick, point down
//   saver 8   the upright stick swaying a little to the right about its point
//   saver icon  three upright drawing sticks side by side
//
//   about 0   slanted drawing stick, point to the lower left
//   about 1   the stick tipped the other way, point to the lower right, over a short shadow
//   about 2   red spiral notebook, closed
//   about 3   red spiral notebook, corner of the cover turned back
//   about 4   blue notebook, cover standing open just past upright
//   about 5   blue notebook, cover swung further open
//   about 6   one upright drawing stick
//   about 7   two upright drawing sticks
//   about 8   three upright drawing sticks
//   smiley    yellow smiling face; its ground is opaque grey, not transparent
//   about icon  a drawing stick over an open notebook

// One compiled-in image and its decoded form, filled in by the first caller.
struct Entry {
  const char* const* xpm;
  std::size_t lines;
  bool decoded = false;
  ui::Image image;
};

template <std::size_t N>
Entry Xpm(const char* const (&xpm)[N]) {
  return {xpm, std::size(xpm), false, {}};
}

const ui::Image& Decoded(Entry& entry) {
  // A decoding error leaves the flag unset, so the error is reported again rather than hidden.
  // The program has one thread, as have the tools and tests that use the images.
  if (!entry.decoded) {
    entry.image = ui::DecodeXpm(entry.xpm, entry.lines);
    entry.decoded = true;
  }
  return entry.image;
}

template <std::size_t N>
const ui::Image& Frame(std::array<Entry, N>& frames, int index, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) {
    throw std::out_of_range(std::string(what) + " frame " + std::to_string(index) + " does not exist (0.." +
                            std::to_string(N - 1) + ")");
  }
  return Decoded(frames[static_cast<std::size_t>(index)]);
}

std::array<Entry, 9> saver_frames = {
    Xpm(saver_frame0_xpm), Xpm(saver_frame1_xpm), Xpm(saver_frame2_xpm),
    Xpm(saver_frame3_xpm), Xpm(saver_frame4_xpm), Xpm(saver_frame5_xpm),
    Xpm(saver_frame6_xpm), Xpm(saver_frame7_xpm), Xpm(saver_frame8_xpm),
};

std::array<Entry, 9> about_frames = {
    Xpm(about_frame0_xpm), Xpm(about_frame1_xpm), Xpm(about_frame2_xpm),
    Xpm(about_frame3_xpm), Xpm(about_frame4_xpm), Xpm(about_frame5_xpm),
    Xpm(about_frame6_xpm), Xpm(about_frame7_xpm), Xpm(about_frame8_xpm),
};

Entry saver_icon = Xpm(saver_icon_xpm);
Entry smiley = Xpm(about_smiley_xpm);
Entry about_icon = Xpm(about_icon_xpm);

}  // namespace

const ui::Image& SaverFrame(int index) { return Frame(saver_frames, index, "saver"); }
const ui::Image& SaverIcon() { return Decoded(saver_icon); }
const ui::Image& AboutFrame(int index) { return Frame(about_frames, index, "about"); }
const ui::Image& Smiley() { return Decoded(smiley); }
const ui::Image& AboutIcon() { return Decoded(about_icon); }

}  // namespace doodlix::res
