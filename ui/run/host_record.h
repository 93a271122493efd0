// The record of a run: everything the layer received from its host, in the order it asked, as a
// text file a person can read (the format: docs/doodlix-sim.md, "Records"). A real host writes it
// through ui/run/record_host.h; the simulation gives it back (ui/hosts/sim/replay_host.h). Clock readings and
// deadlines are written as differences from what the record last knew, and lines that go on as
// lines before them went are written as one "again D N" line, its count rewritten in place as the
// stretch grows, so that a timer that ticks on time costs nothing (the record grows with input and
// late wakes, not with the run's length) and a killed run still leaves every answer it had.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/geometry.h"
#include "ui/layer/host.h"

namespace ui {

// The first line of every record, with its format's version.
inline constexpr std::string_view kRecordMagic = "doodlix-record 1";
// The start of the comment that ends a record whose writing failed, the reason after it.
inline constexpr std::string_view kRecordStopNote = "# the record stops here: ";

// What a reader accepts, so that a replay costs time and memory in proportion to the record and
// to the run it holds, and no number the layer or the program works with can overflow: clock
// readings and deadlines within about 35 years of 0, a screen and the primary monitor as large as
// a scenario's (16384 pixels a side), pointer positions within two screens of a window, and an
// "again" line's count within a few years of a saver's stamps.
inline constexpr std::int64_t kRecordMaxClockMs = std::int64_t{1} << 40;
inline constexpr int kRecordMaxScreen = 16384;
inline constexpr int kRecordMaxPosition = 2 * kRecordMaxScreen;
inline constexpr std::int64_t kRecordMaxRepeat = std::int64_t{1} << 32;
// And no more entries in a row than this while the clock does not move on: a real run waits for
// its next moment long before (a record that has its program ask a million times at one moment
// would keep its replay busy for as long as its counts say, and replay no run).
inline constexpr std::int64_t kRecordMaxStill = std::int64_t{1} << 14;

// A record line that is not what a record holds; what() is "record line N: <reason>", the
// reason quoting the record's text only as a short, escaped excerpt.
class RecordError : public std::invalid_argument {
 public:
  RecordError(int line, const std::string& reason)
      : std::invalid_argument("record line " + std::to_string(line) + ": " + reason), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// `text` for a message: escaped as a record's texts are, and cut to a few dozen characters.
std::string RecordExcerpt(std::string_view text);

// One thing the layer asked and what it got back.
struct RecordEntry {
  enum class Kind {
    kNow,      // NowMs: value
    kWait,     // WaitForWork: value is the deadline asked for, when has_value
    kInput,    // NextInput: input, when has_value
    kScreen,   // ScreenSize: size
    kPrimary,  // PrimaryArea: rect
    kOpen,     // OpenWindow(window): yes
    kCursor,   // StepSystemCursorCount(yes = show): value, when has_value
    kCopy,     // AnotherCopyRunning: yes
    kBox,      // ShowSystemMessageBox: value (the answer), when has_value
    kSession,  // EndSession: yes
    kSound,    // StartSound(text, value = 1 asynchronous + 2 no default): yes (played)
    kEnd,      // the run is over: the layer asked nothing more
  };
  Kind kind = Kind::kNow;
  std::int64_t value = 0;
  bool has_value = true;
  bool yes = false;
  WindowId window = kNoWindow;
  InputEvent input;
  Size size;
  Rect rect;
  std::string text;
};

// The clock as the record last knew it, which readings are written against: the last reading, or a
// wait's deadline once the clock was seen to be waiting for it; and the last deadline, which the
// next is written against (so that a late wake changes one reading, not the next deadline too).
// Writer and reader keep one each and move it the same way.
struct RecordClock {
  std::int64_t base_ms = 0;
  std::optional<std::int64_t> deadline_ms;
};

// The entry as its line ("now +3", "input key code=65 shift=0 char=97 window=2", ...); moves the clock.
std::string FormatRecordEntry(const RecordEntry& entry, RecordClock& clock);
// The entry a line holds; moves the clock. Throws std::invalid_argument naming what is wrong,
// among it any number beyond the bounds above.
RecordEntry ParseRecordEntry(std::string_view line, RecordClock& clock);

// Text escaped for a record line (backslash, control characters) and back.
std::string EscapeRecordText(std::string_view text);
std::string UnescapeRecordText(std::string_view text);

// How far back an "again" line may reach, in lines.
inline constexpr int kRecordReach = 16384;

// The last lines of a record as a reader expands them, kept for "again" lines to copy from.
class RecordLines {
 public:
  RecordLines() : lines_(kRecordReach) {}
  void Push(std::string line);
  // The line `back` lines before the next one (1: the last line); back is 1 to Reach().
  const std::string& Back(std::int64_t back) const;
  std::int64_t Reach() const { return std::min<std::int64_t>(total_, kRecordReach); }
  std::int64_t Total() const { return total_; }

 private:
  std::vector<std::string> lines_;
  std::int64_t total_ = 0;
};

// Where a record's text goes: `text` at byte `at` of the record, which is either its end or where
// the last text began (an "again" line, rewritten with a larger count and so never shorter); the
// record ends after it. Each text is whole, to be flushed.
using RecordOutput = std::function<void(std::size_t at, const std::string& text)>;
// An output into `record`, which it keeps as the record so far.
RecordOutput RecordIntoString(std::string& record);

// Writes a record as it goes: the header, then each entry's line. Where the lines go on as they
// went before (a timer ticking on time, a row of stamps like the last one), it writes one
// "again D N" line for them (N lines, each the one D lines before it), and rewrites it with each
// line more; nothing is held back, since a run may be killed between any two lines (under Wine the
// saver is ended by killing it while it waits for its next stamp).
class RecordWriter {
 public:
  RecordWriter(RecordOutput out, const std::string& command_line, std::int64_t epoch_ms);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void Add(const RecordEntry& entry);
  // When the run is over (the layer will ask nothing more), writes the end line; later entries
  // are ignored. A run stopped while the program still runs leaves no end line, as a killed one
  // does. The destructor finishes an unfinished record as over.
  void Finish(bool over = true);

 private:
  void AddLine(std::string line);
  // Appends `text`, or puts it in place of the last text written.
  void Put(const std::string& text, bool replace_last = false);
  // The hash of the last few lines, by which a stretch that went this way before is found.
  std::uint64_t WindowHash() const;

  RecordOutput out_;
  std::size_t size_ = 0;     // bytes written so far
  std::size_t last_at_ = 0;  // where the last text began
  RecordClock clock_;
  RecordLines lines_;
  std::vector<std::uint64_t> hashes_;  // of each line in lines_, by the same position
  // Window hash: the lines it last ended at, the latest last.
  std::unordered_map<std::uint64_t, std::vector<std::int64_t>> seen_;
  std::int64_t distance_ = 0;  // the lines go as they went this many lines before; 0: they do not
  std::int64_t repeated_ = 0;  // lines of this stretch, all in its "again" line, the last text
  bool finished_ = false;
};

// Reads a record back, line by line, expanding the repeated stretches.
class RecordReader {
 public:
  // Throws RecordError when the text is not a record (its first line) or its header is malformed.
  explicit RecordReader(std::string text);

  // The command line the program ran with, and the wall-clock time (ms since 1970) when its clock
  // read 0.
  const std::string& CommandLine() const { return command_line_; }
  std::int64_t EpochMs() const { return epoch_ms_; }
  // The next entry, or nullopt at the end of the text (a run that was killed has no end entry).
  // Throws RecordError for a malformed line, or a clock reading before the last one.
  std::optional<RecordEntry> Next();
  // Why the record's writing stopped (its stop note), once the reader has come to it; empty for
  // a record that was not stopped by a failed write.
  const std::string& StopReason() const { return stop_reason_; }
  // The record line that gave the last entry (for a repeated one, its "again" line) and how many
  // entries have been read.
  int Line() const { return entry_line_; }
  std::int64_t Count() const { return count_; }

 private:
  std::optional<std::string> NextLine();

  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 0;
  int entry_line_ = 0;
  std::int64_t count_ = 0;
  std::string command_line_;
  std::int64_t epoch_ms_ = 0;
  RecordClock clock_;
  std::optional<std::int64_t> last_now_ms_;
  std::int64_t still_ = 0;  // entries since the clock last moved on
  std::string stop_reason_;
  RecordLines lines_;
  std::int64_t repeat_distance_ = 0;
  std::int64_t repeat_left_ = 0;
};

}  // namespace ui
