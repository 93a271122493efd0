// Checks the saver's stamping animation on the simulation host through the blits and pictures of the
// trace: the first stamps one by one, the rows and pages with their pause, the frames of each page
// style, the window too short for a row, and the first full page pixel for pixel against a golden.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "startup/program.h"
#include "tests/golden.h"
#include "tests/trace_query.h"
#include "apps/doodlix-sim/doodlix_sim.h"

namespace doodlix {
namespace {

using testing::Select;
using testing::Stamp;
using ui::TraceRecord;
using doodlix::sim::Session;

constexpr std::int64_t kTickMs = 100;
constexpr std::int64_t kPauseMs = 5000;
constexpr int kStampsPerRow = 35;
constexpr int kRowsPerPage = 5;
constexpr int kStampsPerPage = kStampsPerRow * kRowsPerPage;
// A page's stamps plus the pause before the next one starts.
constexpr std::int64_t kPageCycleMs = kStampsPerPage * kTickMs + kPauseMs;

// The blits on the saver window; every one must be a 34 x 34 SRCPAINT copy of the whole stamp buffer.
std::vector<Stamp> Stamps(const std::vector<TraceRecord>& trace) {
  std::vector<Stamp> out;
  for (const TraceRecord* r : Select(trace, "blit", "dst", "frmDoodlix")) {
    const Stamp s = testing::StampOf(*r);
    EXPECT_EQ(r->Int("w"), 34) << s;
    EXPECT_EQ(r->Int("h"), 34) << s;
    EXPECT_EQ(r->Str("src"), "picPaws") << s;
    EXPECT_EQ(r->Int("sx"), 0) << s;
    EXPECT_EQ(r->Int("sy"), 0) << s;
    EXPECT_EQ(r->Str("rop"), "SRCPAINT") << s;
    out.push_back(s);
  }
  return out;
}

std::vector<Stamp> Between(const std::vector<Stamp>& stamps, std::int64_t from, std::int64_t to) {
  std::vector<Stamp> out;
  for (const Stamp& s : stamps)
    if (s.t >= from && s.t <= to) out.push_back(s);
  return out;
}

// The frames loaded into the stamp buffer, in order, between two times.
std::vector<std::string> FramesLoaded(const std::vector<TraceRecord>& trace, std::int64_t from, std::int64_t to) {
  std::vector<std::string> out;
  for (const TraceRecord* r : Select(trace, "picture", "control", "picPaws"))
    if (r->t >= from && r->t <= to) out.push_back(r->Str("image"));
  return out;
}

// Rows split where x falls back.
std::vector<std::vector<Stamp>> Rows(const std::vector<Stamp>& page) {
  std::vector<std::vector<Stamp>> rows;
  for (const Stamp& s : page) {
    if (rows.empty() || s.x < rows.back().back().x) rows.emplace_back();
    rows.back().push_back(s);
  }
  return rows;
}

// The times a timer fired.
// The records written at time t, as event and the name they carry, with timer switches spelled out.
std::vector<std::string> AtTime(const std::vector<TraceRecord>& trace, std::int64_t t) {
  std::vector<std::string> out;
  for (const TraceRecord& r : trace) {
    if (r.t != t) continue;
    std::string line = r.ev;
    for (const char* field : {"name", "control", "form", "dst", "image"}) {
      const auto* v = std::get_if<std::string>(r.Find(field));
      if (v != nullptr) line += " " + *v;
    }
    if (r.ev == "timer") line += r.Bool("enabled") ? " on" : " off";
    if (r.ev == "blit") line += " " + std::to_string(r.Int("x")) + "," + std::to_string(r.Int("y"));
    out.push_back(line);
  }
  return out;
}

TEST(Animation, FirstStampsOneATick) {
  Session s;
  s.Start();
  s.RunUntil(500);
  const std::vector<Stamp> expected = {{100, 15, 41, "picFrame(4)"},
                                       {200, 35, 11, "picFrame(3)"},
                                       {300, 50, 43, "picFrame(3)"},
                                       {400, 70, 13, "picFrame(4)"},
                                       {500, 85, 45, "picFrame(4)"}};
  EXPECT_EQ(Stamps(s.Trace()), expected);
  // The first tick readies the buffer, then stamps; each upper stamp loads its frame first.
  EXPECT_EQ(AtTime(s.Trace(), 100), (std::vector<std::string>{"tick tmrDoodlix", "picture picPaws picFrame(4)",
                                                               "blit frmDoodlix picFrame(4) 15,41"}));
  EXPECT_EQ(AtTime(s.Trace(), 400), (std::vector<std::string>{"tick tmrDoodlix", "picture picPaws picFrame(4)",
                                                               "blit frmDoodlix picFrame(4) 70,13"}));
  EXPECT_EQ(AtTime(s.Trace(), 500), (std::vector<std::string>{"tick tmrDoodlix", "blit frmDoodlix picFrame(4) 85,45"}));
}

TEST(Animation, PageOfFiveRowsThenAPauseThenTheNextPage) {
  Session s;
  s.Start();
  s.RunUntil(kPageCycleMs + 3 * kTickMs);
  const auto& trace = s.Trace();
  const std::vector<Stamp> all = Stamps(trace);
  const std::vector<Stamp> page = Between(all, 0, kPageCycleMs);
  ASSERT_EQ(page.size(), static_cast<std::size_t>(kStampsPerPage));
  for (std::size_t i = 0; i < page.size(); ++i)
    ASSERT_EQ(page[i].t, static_cast<std::int64_t>(i + 1) * kTickMs) << "one stamp a tick: " << page[i];

  const auto rows = Rows(page);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRowsPerPage));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].size(), static_cast<std::size_t>(kStampsPerRow)) << "row " << r + 1;
    if (r > 0) {
      EXPECT_GT(rows[r].front().y, rows[r - 1].back().y) << "row " << r + 1 << " lies below";
    }
  }
  EXPECT_EQ(rows[0].back(), (Stamp{3500, 610, 75, rows[0].back().image})) << "the first row's last, lower stamp";
  EXPECT_EQ(rows[1].front(), (Stamp{3600, 20, 106, rows[1].front().image})) << "the second row's first, upper stamp";
  EXPECT_EQ(rows[4].back(), (Stamp{17'500, 610, 455, rows[4].back().image})) << "the page's last stamp";

  // The page ends on its last tick: style 1's frame is loaded, the animation pauses.
  EXPECT_EQ(AtTime(trace, 17'500),
            (std::vector<std::string>{"tick tmrDoodlix", "blit frmDoodlix picFrame(3) 610,455",
                                      "picture picPaws picFrame(1)", "timer tmrDoodlix off", "timer tmrPause on"}));
  EXPECT_TRUE(Between(all, 17'501, kPageCycleMs).empty()) << "nothing is drawn during the pause";
  for (const std::int64_t t : testing::TickTimes(trace, "tmrDoodlix"))
    EXPECT_FALSE(t > 17'500 && t <= kPageCycleMs) << "the animation timer ticked at " << t << " ms, in the pause";
  EXPECT_EQ(testing::TickTimes(trace, "tmrPause"), (std::vector<std::int64_t>{kPageCycleMs}));
  EXPECT_EQ(AtTime(trace, kPageCycleMs), (std::vector<std::string>{"tick tmrPause", "cls frmDoodlix",
                                                                   "timer tmrDoodlix on", "timer tmrPause off"}));
  EXPECT_EQ(Between(all, kPageCycleMs, kPageCycleMs + 3 * kTickMs),
            (std::vector<Stamp>{{22'600, 20, 9, "picFrame(2)"},
                                {22'700, 35, 41, "picFrame(2)"},
                                {22'800, 55, 11, "picFrame(1)"}}));
}

TEST(Animation, EachPageStampsTheFramesOfItsStyle) {
  struct PageCase {
    std::vector<std::string> frames;  // the two frames the upper stamps alternate between
    std::string loaded_at_end;        // the frame readied for the next page
  };
  // Styles 0 to 5, then style 0 again.
  const std::vector<PageCase> pages = {
      {{"picFrame(3)", "picFrame(4)"}, "picFrame(1)"}, {{"picFrame(1)", "picFrame(2)"}, "picFrame(4)"},
      {{"picFrame(3)", "picFrame(4)"}, "picFrame(5)"}, {{"picFrame(5)", "picFrame(6)"}, "picFrame(4)"},
      {{"picFrame(3)", "picFrame(4)"}, "picFrame(5)"}, {{"picFrame(1)", "picFrame(5)"}, "picFrame(4)"},
      {{"picFrame(3)", "picFrame(4)"}, "picFrame(1)"},
  };
  Session s;
  s.Start();
  s.RunUntil(static_cast<std::int64_t>(pages.size()) * kPageCycleMs);
  const auto& trace = s.Trace();
  const std::vector<Stamp> all = Stamps(trace);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::string what = "page " + std::to_string(p + 1);
    const std::int64_t start = static_cast<std::int64_t>(p) * kPageCycleMs;
    const std::int64_t last_tick = start + kStampsPerPage * kTickMs;
    const std::vector<Stamp> page = Between(all, start + 1, start + kPageCycleMs);
    ASSERT_EQ(page.size(), static_cast<std::size_t>(kStampsPerPage)) << what;
    EXPECT_EQ(page.front().t, start + kTickMs) << what;
    EXPECT_EQ(page.back().t, last_tick) << what;
    const auto rows = Rows(page);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kRowsPerPage)) << what;
    for (const auto& row : rows) EXPECT_EQ(row.size(), static_cast<std::size_t>(kStampsPerRow)) << what;

    const std::string& a = pages[p].frames[0];
    const std::string& b = pages[p].frames[1];
    for (const Stamp& st : page) EXPECT_TRUE(st.image == a || st.image == b) << what << ": " << st;
    // The upper stamps' frames, without the loads at the page's ends.
    const std::vector<std::string> loaded = FramesLoaded(trace, start + kTickMs, last_tick - 1);
    ASSERT_GT(loaded.size(), 80u) << what;
    for (std::size_t i = 1; i < loaded.size(); ++i)
      ASSERT_NE(loaded[i], loaded[i - 1]) << what << ": the frames alternate, load " << i;
    const std::vector<std::string> at_end = FramesLoaded(trace, last_tick, last_tick);
    ASSERT_FALSE(at_end.empty()) << what << ": no frame loaded at the page's end";
    EXPECT_EQ(at_end.back(), pages[p].loaded_at_end) << what;
  }
  EXPECT_FALSE(s.Ended());
}

TEST(Animation, AWindowTooShortForARowEndsAPageAfterEveryTick) {
  // A stamp without its time: where, and which frame.
  struct Spot {
    std::int64_t x;
    std::int64_t y;
    const char* image;
  };
  struct Case {
    ui::Size screen;
    std::vector<std::vector<Spot>> pages;  // the stamps of the first pages
  };
  // The bottom limit is the height less 35; the first upper stamp, at y 9, ends a page when the
  // limit is 8 or less. A page ended mid-row starts the next at the left, and each page end moves
  // on to the next style.
  const std::vector<std::vector<Spot>> one_a_page = {{{15, 41, "picFrame(4)"}},
                                                     {{20, 9, "picFrame(1)"}},
                                                     {{15, 41, "picFrame(4)"}},
                                                     {{20, 9, "picFrame(6)"}},
                                                     {{15, 41, "picFrame(4)"}}};
  const std::vector<Case> cases = {
      {{200, 40}, one_a_page},
      {{640, 43}, one_a_page},
      {{640, 44},
       {{{15, 41, "picFrame(4)"}},
        {{20, 9, "picFrame(1)"}, {35, 41, "picFrame(1)"}},
        {{20, 9, "picFrame(4)"}, {35, 41, "picFrame(4)"}},
        {{20, 9, "picFrame(5)"}, {35, 41, "picFrame(5)"}}}},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.screen.w) + "x" + std::to_string(c.screen.h);
    Session s;
    s.host().SetScreenSize(c.screen);
    s.Start();
    s.RunUntil(60'000);
    const auto& trace = s.Trace();
    const auto pauses = Select(trace, "tick", "name", "tmrPause");
    ASSERT_GE(pauses.size(), c.pages.size()) << what;
    const std::vector<Stamp> all = Stamps(trace);
    std::int64_t start = 0;  // when the page's animation started
    for (std::size_t p = 0; p < c.pages.size(); ++p) {
      // One stamp a tick from 100 ms after the page starts; the pause runs from the last one.
      std::vector<Stamp> expected;
      for (const Spot& spot : c.pages[p])
        expected.push_back({start + static_cast<std::int64_t>(expected.size() + 1) * kTickMs, spot.x, spot.y, spot.image});
      EXPECT_EQ(Between(all, start + 1, pauses[p]->t), expected) << what << " page " << p + 1;
      EXPECT_EQ(pauses[p]->t, expected.back().t + kPauseMs) << what << " page " << p + 1;
      start = pauses[p]->t;
    }
    EXPECT_FALSE(s.Ended()) << what;
  }
}

TEST(Animation, ARowEndsOnlyPastTheRightLimit) {
  struct Case {
    int width;
    std::size_t first_row;  // stamps in the first row
    Stamp last;             // its last stamp
    Stamp next;             // the second row's first
  };
  // The right limit is the width less 36: 609 lets the stamp at x 610 end the row, 610 does not.
  const std::vector<Case> cases = {
      {640, 35, {3500, 610, 75, "picFrame(3)"}, {3600, 20, 106, "picFrame(4)"}},
      {645, 35, {3500, 610, 75, "picFrame(3)"}, {3600, 20, 106, "picFrame(4)"}},
      {646, 36, {3600, 630, 45, "picFrame(4)"}, {3700, 15, 137, "picFrame(4)"}},
  };
  for (const Case& c : cases) {
    Session s;
    s.host().SetScreenSize({c.width, 480});
    s.Start();
    s.RunUntil(4000);
    const auto rows = Rows(Stamps(s.Trace()));
    ASSERT_GE(rows.size(), 2u) << "width " << c.width;
    EXPECT_EQ(rows[0].size(), c.first_row) << "width " << c.width;
    EXPECT_EQ(rows[0].back(), c.last) << "width " << c.width;
    EXPECT_EQ(rows[1].front(), c.next) << "width " << c.width;
  }
}

TEST(Animation, FirstFullPageMatchesTheGolden) {
  Session s;
  s.Start();
  s.RunUntil(17'500);
  const std::string diff = testing::CompareWithGolden(s.Screenshot(), "saver_page1_640x480.png");
  EXPECT_TRUE(diff.empty()) << diff;
}

}  // namespace
}  // namespace doodlix
