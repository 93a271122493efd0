// Checks the record of a run (ui/run/host_record.h) and its replay (ui/hosts/sim/replay_host.h): each entry's
// line and back, as a table; that the writer's folding of repeated stretches unfolds to exactly what
// was written, and keeps a steadily ticking run to a few lines; that a record cut after any entry
// holds every entry so far; malformed lines named by line; %p and %% in the file names; a table of
// records altered one way each against the first divergence the replay names; and the round trip:
// a simulated run recorded through the wrapper replays to the identical trace, times included, and
// the identical screen, and killed at any moment replays at least as far as its trace went.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/golden.h"
#include "tests/temp_folder.h"
#include "apps/doodlix-sim/doodlix_sim.h"
#include "ui/run/host_record.h"
#include "ui/run/record_host.h"
#include "ui/run/trace_file.h"
#include "ui/hosts/sim/replay_run.h"
#include "ui/layer/surface.h"

namespace ui {
namespace {

using Kind = RecordEntry::Kind;

RecordEntry Now(std::int64_t t) {
  RecordEntry e;
  e.kind = Kind::kNow;
  e.value = t;
  return e;
}

RecordEntry Wait(std::int64_t deadline) {
  RecordEntry e;
  e.kind = Kind::kWait;
  e.value = deadline;
  return e;
}

RecordEntry NoInput() {
  RecordEntry e;
  e.kind = Kind::kInput;
  e.has_value = false;
  return e;
}

// The writer's whole output for these entries, finished as a run that is over unless told.
std::string Write(const std::vector<RecordEntry>& entries, bool finish = true) {
  std::string out;
  {
    RecordWriter writer(RecordIntoString(out), "/c  two", 1234);
    for (const RecordEntry& e : entries) writer.Add(e);
    if (!finish) {
      const std::string cut = out;
      writer.Finish(false);
      return cut;
    }
  }
  return out;
}

std::vector<std::string> ReadLines(const std::string& text, bool* ended = nullptr) {
  RecordReader reader(text);
  RecordClock clock;
  std::vector<std::string> lines;
  if (ended != nullptr) *ended = false;
  while (const std::optional<RecordEntry> e = reader.Next()) {
    if (e->kind == Kind::kEnd) {
      if (ended != nullptr) *ended = true;
      break;
    }
    lines.push_back(FormatRecordEntry(*e, clock));
  }
  return lines;
}

std::vector<std::string> Lines(const std::vector<RecordEntry>& entries) {
  RecordClock clock;
  std::vector<std::string> lines;
  for (const RecordEntry& e : entries) lines.push_back(FormatRecordEntry(e, clock));
  return lines;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(RecordTest, EachEntryHasItsLineAndReadsBack) {
  InputEvent key;
  key.kind = InputEvent::Kind::kKey;
  key.key_code = 65;
  key.shift = 1;
  key.char_code = 65;
  key.window = 2;
  InputEvent click;
  click.kind = InputEvent::Kind::kDblClick;
  click.window = kNoWindow;
  click.x = 300;
  click.y = -4;
  click.shift = 2;
  InputEvent quit;
  quit.kind = InputEvent::Kind::kQuit;
  RecordEntry e;
  std::vector<std::pair<RecordEntry, std::string>> cases;
  const auto add = [&](const RecordEntry& entry, const std::string& line) { cases.emplace_back(entry, line); };
  add(Now(0), "now");
  add(Now(7), "now +7");
  add(Wait(107), "wait +100");
  add(Now(107), "now");         // on time: no difference from the deadline
  add(Wait(207), "wait +100");
  add(Now(150), "now -57");     // woken early, by input
  e = {};
  e.kind = Kind::kWait;
  e.has_value = false;
  add(e, "wait");
  add(Now(150), "now");
  add(Wait(307), "wait +100");  // from the last deadline, 207
  add(Now(308), "now +1");      // a late wake
  add(Wait(407), "wait +100");
  e = {};
  e.kind = Kind::kInput;
  e.input = key;
  add(e, "input key code=65 shift=1 char=65 window=2");
  e.input = click;
  add(e, "input dblclick window=-1 x=300 y=-4 shift=2");
  InputEvent sent_key = key;
  sent_key.sent = true;  // made up by another program: the layer drops it, the replay must too
  e.input = sent_key;
  add(e, "input key code=65 shift=1 char=65 window=2 sent=1");
  InputEvent sent_move = click;
  sent_move.kind = InputEvent::Kind::kMouseMove;
  sent_move.sent = true;
  e.input = sent_move;
  add(e, "input move window=-1 x=300 y=-4 shift=2 sent=1");
  e.input = quit;
  add(e, "input quit");
  add(NoInput(), "input none");
  e = {};
  e.kind = Kind::kScreen;
  e.size = {1920, 1080};
  add(e, "screen 1920 1080");
  e = {};
  e.kind = Kind::kPrimary;
  e.rect = {1920, 0, 1280, 1024};
  add(e, "primary 1920 0 1280 1024");
  e = {};
  e.kind = Kind::kOpen;
  e.window = 3;
  e.yes = false;
  add(e, "open 3 no");
  e = {};
  e.kind = Kind::kCursor;
  e.yes = false;
  e.value = -2;
  add(e, "cursor hide -2");
  e.yes = true;
  e.has_value = false;
  add(e, "cursor show none");
  e = {};
  e.kind = Kind::kCopy;
  e.yes = true;
  add(e, "copy yes");
  e = {};
  e.kind = Kind::kBox;
  e.value = 6;
  add(e, "box 6");
  e.has_value = false;
  add(e, "box none");
  e = {};
  e.kind = Kind::kSession;
  add(e, "session no");
  e = {};
  e.kind = Kind::kSound;
  e.yes = true;
  e.value = 3;
  e.text = " my tada\\.wav\n";
  add(e, "sound yes 3 \\x20my tada\\\\.wav\\n");
  e = {};
  e.kind = Kind::kEnd;
  add(e, "end");

  RecordClock write_clock, read_clock;
  for (const auto& [entry, line] : cases) {
    EXPECT_EQ(FormatRecordEntry(entry, write_clock), line);
    const RecordEntry back = ParseRecordEntry(line, read_clock);
    EXPECT_EQ(back.kind, entry.kind) << line;
    EXPECT_EQ(back.has_value, entry.has_value) << line;
    if (entry.has_value) {
      EXPECT_EQ(back.value, entry.value) << line;
    }
    EXPECT_EQ(back.yes, entry.yes) << line;
    EXPECT_EQ(back.text, entry.text) << line;
    EXPECT_EQ(back.size, entry.size) << line;
    EXPECT_EQ(back.rect, entry.rect) << line;
    if (entry.kind == Kind::kOpen) {
      EXPECT_EQ(back.window, entry.window) << line;
    }
    if (entry.kind == Kind::kInput && entry.has_value) {
      EXPECT_EQ(static_cast<int>(back.input.kind), static_cast<int>(entry.input.kind)) << line;
      EXPECT_EQ(back.input.key_code, entry.input.key_code) << line;
      EXPECT_EQ(back.input.shift, entry.input.shift) << line;
      EXPECT_EQ(back.input.char_code, entry.input.char_code) << line;
      EXPECT_EQ(back.input.window, entry.input.window) << line;
      EXPECT_EQ(back.input.x, entry.input.x) << line;
      EXPECT_EQ(back.input.y, entry.input.y) << line;
      EXPECT_EQ(back.input.sent, entry.input.sent) << line;
    }
    EXPECT_EQ(read_clock.base_ms, write_clock.base_ms) << "the clocks part after '" << line << "'";
    EXPECT_EQ(read_clock.deadline_ms, write_clock.deadline_ms) << "the clocks part after '" << line << "'";
  }
}

TEST(RecordTest, RepeatedStretchesUnfoldToWhatWasWritten) {
  // A timer ticking every 100 ms, on time, with a short repeat inside each tick (two readings in a
  // row), a late wake now and then, and input in the middle.
  std::vector<RecordEntry> entries;
  std::int64_t t = 0;
  for (int tick = 0; tick < 5000; ++tick) {
    entries.push_back(Wait(t + 100));
    t += 100;
    if (tick % 1000 == 999) ++t;  // late by a millisecond
    entries.push_back(Now(t));
    entries.push_back(NoInput());
    entries.push_back(Now(t));
    entries.push_back(Now(t));
    if (tick == 2500) {
      RecordEntry key;
      key.kind = Kind::kInput;
      key.input.key_code = 37;
      entries.push_back(key);
    }
  }
  const std::string text = Write(entries);
  bool ended = false;
  EXPECT_EQ(ReadLines(text, &ended), Lines(entries));
  EXPECT_TRUE(ended);
  EXPECT_LT(LineCount(text), 200) << "500 s of ticks should take a few lines:\n" << text;

  // Every period up to the longest, and runs of one line, each broken part-way through.
  for (int period = 1; period <= 300; period += 23) {
    std::vector<RecordEntry> cycle;
    for (int rep = 0; rep < 40; ++rep)
      for (int i = 0; i < period; ++i) cycle.push_back(i == 0 ? NoInput() : Wait(i));
    for (int i = 0; i < period / 2; ++i) cycle.push_back(Wait(i + 1));
    cycle.push_back(Now(99));
    EXPECT_EQ(ReadLines(Write(cycle)), Lines(cycle)) << "period " << period;
  }
}

TEST(RecordTest, RecordCutAfterAnyEntryHoldsEveryEntrySoFar) {
  // A run killed while it waits (as Wine's server ends the saver) must leave in its record every
  // answer the layer had received, or its replay stops short of the real screen: here a timer that
  // ticks on time, the stretch a writer folds, with a late wake in it. The record is read after
  // each entry, without an end, from a string and from the file a real host writes.
  std::vector<RecordEntry> entries;
  for (int i = 0; i < 300; ++i) {
    entries.push_back(Wait(i * 10 + 10));
    entries.push_back(Now(i * 10 + 10 + (i == 150 ? 1 : 0)));
    entries.push_back(NoInput());
  }
  const doodlix::testing::TempFolder folder;
  const std::string path = folder.File("record_cut.rec");
  std::string problem;
  std::unique_ptr<RecordWriter> to_file =
      RecordToFile(path, "/s", 1234, [&problem](const std::string& line) { problem += line; });
  ASSERT_NE(to_file, nullptr) << problem;
  std::string record;
  bool shorter = false;
  RecordWriter to_string(
      [&](std::size_t at, const std::string& text) {
        shorter |= at + text.size() < record.size();  // a file is not cut: a shorter text would leave a tail
        RecordIntoString(record)(at, text);
      },
      "/s", 1234);
  const std::vector<std::string> all = Lines(entries);
  for (std::size_t n = 1; n <= entries.size(); ++n) {
    to_file->Add(entries[n - 1]);
    to_string.Add(entries[n - 1]);
    const std::vector<std::string> so_far(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    bool ended = true;
    ASSERT_EQ(ReadLines(record, &ended), so_far) << "cut after entry " << n << ":\n" << record;
    EXPECT_FALSE(ended);
    ASSERT_EQ(ReadLines(FileText(path)), so_far) << "the file, cut after entry " << n;
  }
  EXPECT_FALSE(shorter) << "a text replaced a longer one";
  EXPECT_LT(LineCount(record), 40) << "3 s of ticks should take a few lines:\n" << record;

  RecordReader reader(Write({}));
  EXPECT_EQ(reader.CommandLine(), "/c  two");
  EXPECT_EQ(reader.EpochMs(), 1234);
}

TEST(RecordTest, MalformedRecordsAreNamedByLine) {
  const std::string head = std::string(kRecordMagic) + "\nargs \nepoch 0\n";
  struct Case {
    std::string body;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"now +x\n", "record line 4: bad number '+x'"},
      {"now\nteleport 3\n", "record line 5: unknown entry 'teleport'"},
      {"now\nagain 2 5\n", "record line 5: 'again' reaches back 2 lines, 1 are there"},
      {"now\nagain 1 0\n", "record line 5: bad line count '0'"},
      {"input key code=1 colour=3\n", "record line 4: unknown input field 'colour'"},
      {"input sneeze\n", "record line 4: unknown input 'sneeze'"},
      {"open 1 maybe\n", "record line 4: expected yes or no, got 'maybe'"},
      {"screen 640\n", "record line 4: 'screen' takes 2 value(s), got 1"},
      {"sound yes 1 bad\\q\n", "record line 4: unknown escape \\q"},
  };
  for (const Case& c : cases) {
    RecordReader reader(head + c.body);
    try {
      while (reader.Next()) {
      }
      ADD_FAILURE() << "no error for " << c.body;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.body;
    }
  }
  EXPECT_THROW(RecordReader("doodlix-record 2\n"), std::invalid_argument);
  EXPECT_THROW(RecordReader(""), std::invalid_argument);
}

// The real X11 record `name` (tests/data/records) with its line `number` replaced by `line`.
std::string RealRecordWith(const std::string& name, int number, const std::string& line) {
  std::istringstream in(FileText(std::string(DOODLIX_TEST_DATA) + "/records/" + name));
  std::string out;
  int n = 0;
  for (std::string l; std::getline(in, l);) out += (++n == number ? line : l) + "\n";
  return out;
}

TEST(RecordTest, HostileNumbersAreMalformedLinesNamedAtOnce) {
  // Each would have wrapped the clock, asked for gigabytes or an endless replay, or overflowed
  // the layer's or the program's arithmetic. The record is a real run's, its line 5 the first
  // clock reading (1 ms), 10 a screen, 21 an "again", 26 an input, 8 the clock after 5.
  struct Case {
    int line;
    std::string text;
    std::string error;  // the start of the reason
  };
  const std::string huge(100'000, '\0');
  const std::vector<Case> cases = {
      {5, "now +9223372036854775807", "clock step '+9223372036854775807' from 0 ms takes the clock beyond 1099511627776 ms"},
      {5, "now +9223372036854775808", "number out of range '+9223372036854775808'"},
      {5, "now -9223372036854775808", "clock step '-9223372036854775808' from 0 ms takes the clock beyond"},
      {5, "now +1099511627777", "clock step '+1099511627777' from 0 ms takes the clock beyond"},
      {8, "now -1", "the clock goes back from 1 ms to 0 ms"},
      {6, "wait +9223372036854775807", "deadline step '+9223372036854775807' from 1 ms takes the clock beyond"},
      {10, "screen 30000 30000", "screen width '30000' out of range (1 to 16384)"},
      {10, "screen 1024 -768", "screen height '-768' out of range (1 to 16384)"},
      {10, "screen 2147483647 2147483647", "screen width '2147483647' out of range"},
      {10, "primary 0 0 1024 16385", "primary height '16385' out of range (0 to 16384)"},
      {10, "primary -2147483648 0 1024 768", "primary x '-2147483648' out of range (-16384 to 16384)"},
      {21, "again 9 9223372036854775807", "bad line count '9223372036854775807'"},
      {21, "again 9 4294967297", "bad line count '4294967297'"},
      {21, "again 9 9223372036854775808", "number out of range '9223372036854775808'"},
      {26, "input move window=1 x=2147483647 y=0 shift=0", "x '2147483647' out of range (-32768 to 32768)"},
      {26, "input click window=1 x=0 y=-2147483648 shift=0", "y '-2147483648' out of range"},
      {26, "input key code=2147483647 shift=0 char=-1 window=1", "key code '2147483647' out of range (0 to 65535)"},
      {26, "input key code=65 shift=0 char=-2 window=1", "character '-2' out of range (-1 to 1114111)"},
      {26, "input expose window=-2", "window '-2' out of range (-1 to 2147483647)"},
      {26, "input expose window=2147483648", "window '2147483648' out of range (-1 to 2147483647)"},
      {24, "cursor hide -2147483648", "cursor count '-2147483648' out of range"},
      {6, "box 2147483647", "answer '2147483647' out of range (0 to 255)"},
      {6, "sound yes 2147483647 TADA.WAV", "sound flags '2147483647' out of range (0 to 3)"},
      // Raw bytes and a long word come back as a short, escaped excerpt.
      {6, "copy\x01" + huge, "unknown entry 'copy\\x01\\x00\\x00"},
      {6, "now +" + std::string(100'000, '7'), "number out of range '+777777777777777777777777777777777777777...'"},
  };
  for (const Case& c : cases) {
    const std::string record = RealRecordWith("x11_saver_key.rec", c.line, c.text);
    const auto started = std::chrono::steady_clock::now();
    try {
      sim::ReplayRun run(doodlix::sim::Program(), record);
      run.Run();
      ADD_FAILURE() << "no error for '" << c.text.substr(0, 60) << "'";
    } catch (const RecordError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      const std::string expected = "record line " + std::to_string(c.line) + ": " + c.error;
      EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
      EXPECT_LT(std::string(e.what()).size(), 200u);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 1.0) << c.text.substr(0, 60);
  }
  // The bounds themselves are numbers a run may hold.
  for (const std::string fine : {"screen 16384 16384", "now +1099511627775", "screen 1 1"}) {
    RecordReader reader(RealRecordWith("x11_saver_key.rec", fine[0] == 's' ? 10 : 5, fine));
    EXPECT_NO_THROW({
      while (reader.Next() && reader.Line() < 12) {
      }
    }) << fine;
  }
}

TEST(RecordTest, AProgramAskingWithoutEndAtOneMomentIsNoRun) {
  // Four lines the program asks again and again while the clock stands, the stretch repeated as
  // far as a count may say: the reader stops it long before its replay would end.
  std::string record = std::string(kRecordMagic) + "\nargs /s\nepoch 0\nnow +5\ninput none\nnow\ninput none\nagain 2 4294967296\n";
  RecordReader reader(record);
  const auto started = std::chrono::steady_clock::now();
  try {
    while (reader.Next()) {
    }
    ADD_FAILURE() << "read to the end";
  } catch (const RecordError& e) {
    EXPECT_EQ(e.line(), 8);
    EXPECT_EQ(std::string(e.what()), "record line 8: more than " + std::to_string(kRecordMaxStill) +
                                         " entries at 5 ms without the clock moving on");
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
}

TEST(RecordTest, FileNamesTakeTheProcessId) {
  const std::string pid = std::to_string(getpid());
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"run.rec", "run.rec"},
      {"/tmp/%p.rec", "/tmp/" + pid + ".rec"},
      {"%p-%p", pid + "-" + pid},
      {"100%%-%p%", "100%-" + pid + "%"},
      {"%d%", "%d%"},
      {"", ""},
  };
  for (const auto& [value, path] : cases) {
    ::setenv("DOODLIX_TEST_RECORD_PATH", value.c_str(), 1);
    EXPECT_EQ(PathFromEnvironment("DOODLIX_TEST_RECORD_PATH"), path) << value;
  }
  ::unsetenv("DOODLIX_TEST_RECORD_PATH");
  EXPECT_EQ(PathFromEnvironment("DOODLIX_TEST_RECORD_PATH"), "");
}

// ---- Replay

// A simulated run recorded through the wrapper, driven as a real host drives the loop (once, to
// the end, with input arriving while it waits): the saver stamps, a typed key opens the about
// window, which counts down, Ctrl+Shift+R brings the saver back, mouse moves end it again, and
// Ctrl+Shift+Q on the about window ends the program.
struct Recorded {
  std::string record;
  std::vector<TraceRecord> trace;
  Surface screen_after_4200;  // just before the first clock reading past 4200 ms
};

Recorded RecordSimulatedRun() {
  Recorded r;
  doodlix::sim::Session session;
  session.RecordTo(RecordIntoString(r.record));
  session.host().SetScreenSize({800, 600});
  int step = 0;
  session.OnTrace([&](const TraceRecord& record) {
    const auto due = [&](std::int64_t t) { return record.t >= t; };
    if (step == 0 && due(3000)) {
      session.Key("a");
      ++step;
    } else if (step == 1 && record.t > 4200 && record.ev == "tick") {
      r.screen_after_4200 = session.Screenshot();
      ++step;
    } else if (step == 2 && due(5500)) {
      session.Key("ctrl+shift+R");
      ++step;
    } else if (step == 3 && due(6200)) {
      for (int i = 1; i <= 12; ++i) session.Move(40 * i, 30 * i);
      ++step;
    } else if (step == 4 && due(6700)) {
      session.Key("ctrl+shift+Q");
      ++step;
    }
  });
  session.RunToEnd();
  EXPECT_EQ(step, 5);
  EXPECT_TRUE(session.Ended());
  r.trace = session.Trace();
  return r;
}

std::vector<std::string> Json(const std::vector<TraceRecord>& trace) {
  std::vector<std::string> out;
  for (const TraceRecord& record : trace) out.push_back(ToJsonLine(record));
  return out;
}

struct Replayed {
  std::vector<TraceRecord> trace;
  sim::ReplayOutcome outcome;
  std::string error;
};

Replayed Replay(const std::string& record, std::int64_t shot_ms = -1, const std::string& shot = "") {
  Replayed out;
  sim::ReplayRun run(doodlix::sim::Program(), record);
  if (shot_ms >= 0) run.host().ShotAt(shot_ms, shot);
  run.OnTrace([&out](const TraceRecord& record) { out.trace.push_back(record); });
  try {
    out.outcome = run.Run();
  } catch (const sim::ReplayDivergence& e) {
    out.error = e.what();
  }
  return out;
}

TEST(ReplayTest, RecordedSimulatedRunReplaysToTheIdenticalTraceAndScreen) {
  const Recorded recorded = RecordSimulatedRun();
  ASSERT_GT(recorded.trace.size(), 100u);
  const doodlix::testing::TempFolder folder;
  const std::string shot = folder.File("replay_4200.png");
  // The recorded screen was taken at the first tick past 4200 ms, before anything at that moment ran.
  const Replayed replayed = Replay(recorded.record, 4200, shot);
  ASSERT_EQ(replayed.error, "");
  EXPECT_FALSE(replayed.outcome.cut);
  EXPECT_EQ(Json(replayed.trace), Json(recorded.trace));
  const Surface replay_screen = doodlix::testing::ReadPng(shot);
  EXPECT_EQ(replay_screen.Width(), recorded.screen_after_4200.Width());
  EXPECT_TRUE(replay_screen.Pixels() == recorded.screen_after_4200.Pixels()) << "the replay's screen at 4200 ms differs";
}

TEST(ReplayTest, AboutAloneReplaysOnTheRunsScreen) {
  // /c asks only for the primary monitor, never the screen's size: the replay's screen must still
  // be the run's (1024 x 768 here, not the simulation's 640 x 480), the about window on it where
  // it was.
  std::string record;
  Surface shown;
  doodlix::sim::Session session;
  session.RecordTo(RecordIntoString(record));
  session.host().SetScreenSize({1024, 768});
  int step = 0;
  session.OnTrace([&](const TraceRecord& r) {
    if (step == 0 && r.ev == "tick" && r.t > 1000) {
      shown = session.Screenshot();
      ++step;
    } else if (step == 1 && r.t > 1500) {
      session.Key("enter");
      ++step;
    }
  });
  session.RunToEnd("/c");
  ASSERT_TRUE(session.Ended());
  ASSERT_EQ(record.find("\nscreen "), std::string::npos) << "the run asked for the screen:\n" << record;
  const doodlix::testing::TempFolder folder;
  const std::string shot = folder.File("replay_about_1000.png");
  const Replayed replayed = Replay(record, 1000, shot);
  ASSERT_EQ(replayed.error, "");
  const Surface replay_screen = doodlix::testing::ReadPng(shot);
  EXPECT_EQ(replay_screen.Width(), 1024);
  EXPECT_EQ(replay_screen.Height(), 768);
  EXPECT_TRUE(replay_screen.Pixels() == shown.Pixels()) << "the replay's screen at 1000 ms differs";
}

// The record of the saver left alone for `ms`, then ended by a key and Ctrl+Shift+Q.
std::string RecordSaverAlone(std::int64_t ms) {
  std::string record;
  doodlix::sim::Session session;
  session.RecordTo(RecordIntoString(record));
  int step = 0;
  session.OnTrace([&](const TraceRecord& r) {
    if (step == 0 && r.t >= ms) {
      session.Key("a");
      ++step;
    } else if (step == 1 && r.t >= ms + 500) {
      session.Key("ctrl+shift+Q");
      ++step;
    }
  });
  session.RunToEnd();
  return record;
}

TEST(ReplayTest, RecordGrowsWithTheInputNotWithTheRunsLength) {
  // A minute is two pages of stamps and pauses; ten minutes are twenty more of the same.
  const std::string minute = RecordSaverAlone(60'000);
  const std::string ten_minutes = RecordSaverAlone(600'000);
  EXPECT_LT(LineCount(ten_minutes), LineCount(minute) + 40) << ten_minutes;
  const Replayed replayed = Replay(ten_minutes);
  EXPECT_EQ(replayed.error, "");
  EXPECT_GT(replayed.outcome.last_ms, 600'000);
}

TEST(ReplayTest, RunKilledAtAnyMomentReplaysAsFarAsItsTrace) {
  // The saver stamping rows like the last and pausing after its pages, its record taken as a kill
  // would leave it at moments of its trace: the replay of each gives at least the trace so far.
  struct Kill {
    std::string record;
    std::vector<std::string> trace;
  };
  std::vector<Kill> kills;
  std::string record;
  std::vector<std::string> trace;
  doodlix::sim::Session session;
  session.RecordTo(RecordIntoString(record));
  session.host().SetScreenSize({152, 112});
  int step = 0;
  session.OnTrace([&](const TraceRecord& r) {
    trace.push_back(ToJsonLine(r));
    if (r.t > 2000 && r.t < 30'000) kills.push_back({record, trace});
    if (step == 0 && r.t >= 30'000) {
      session.Key("a");
      ++step;
    } else if (step == 1 && r.t >= 30'500) {
      session.Key("ctrl+shift+Q");
      ++step;
    }
  });
  session.RunToEnd();
  ASSERT_GT(kills.size(), 100u);
  for (const Kill& kill : kills) {
    const Replayed replayed = Replay(kill.record);
    ASSERT_EQ(replayed.error, "");
    EXPECT_TRUE(replayed.outcome.cut);
    const std::vector<std::string> json = Json(replayed.trace);
    ASSERT_GE(json.size(), kill.trace.size()) << "killed after " << kill.trace.back();
    EXPECT_TRUE(std::equal(kill.trace.begin(), kill.trace.end(), json.begin()))
        << "killed after " << kill.trace.back();
  }
}

// The record with its first line equal to `from` replaced by `to` (erased when empty).
std::string Altered(const std::string& record, const std::string& from, const std::string& to) {
  const std::size_t at = record.find("\n" + from + "\n");
  if (at == std::string::npos) return "";
  return record.substr(0, at + 1) + (to.empty() ? "" : to + "\n") + record.substr(at + from.size() + 2);
}

TEST(ReplayTest, TheFirstDivergenceIsNamed) {
  const std::string record = RecordSimulatedRun().record;
  const std::string no_end = record.substr(0, record.rfind("end\n"));
  struct Case {
    std::string name;
    std::string record;
    std::string error;  // the part of the message after "at its line N (...): "
  };
  const std::vector<Case> cases = {
      {"a deadline that differs", Altered(record, "wait +100", "wait +90"),
       "the program asked for a wait until 100 ms, the record holds a wait until 90 ms"},
      {"a call of another kind", Altered(record, "copy no", "screen 640 480"),
       "the program asked for whether another copy runs, the record holds the screen size: 640 x 480"},
      {"another window", Altered(record, "open 1 yes", "open 2 yes"),
       "the program asked for window 1 opened, the record holds window 2 opened: yes"},
      {"the cursor the other way", Altered(record, "cursor hide none", "cursor show none"),
       "the program asked for the cursor count moved down, the record holds the cursor count moved up: none"},
      {"a record that ends early", Altered(record, "copy no", "end"),
       "the program asked for whether another copy runs, the record holds the end of the run"},
      {"more than the program asked", no_end + "now\nend\n",
       "the program ended, the record holds the clock: "},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.record.empty()) << c.name << ": the line to alter is not in the record:\n" << record;
    const Replayed replayed = Replay(c.record);
    const std::size_t colon = replayed.error.find("): ");
    ASSERT_NE(colon, std::string::npos) << c.name << ": " << replayed.error;
    EXPECT_EQ(replayed.error.compare(0, 41, "the replay diverged from the record at it"), 0) << replayed.error;
    EXPECT_EQ(replayed.error.substr(colon + 3, c.error.size()), c.error) << c.name << ": " << replayed.error;
  }
  // A record cut short (a killed run) is no divergence: the replay runs as far as it goes.
  const Replayed cut = Replay(no_end.substr(0, no_end.size() / 2));
  EXPECT_EQ(cut.error, "");
  EXPECT_TRUE(cut.outcome.cut);
  EXPECT_FALSE(cut.trace.empty());
}

}  // namespace
}  // namespace ui
