// The replaying host: each answer taken from the record, after checking that the record holds
// this very question next.
#include "ui/hosts/sim/replay_host.h"

#include <algorithm>
#include <stdexcept>

#include "ui/layer/text.h"

namespace ui::sim {

namespace {

using Kind = RecordEntry::Kind;

std::string Ms(std::int64_t t) { return std::to_string(t) + " ms"; }
std::string YesNo(bool b) { return b ? "yes" : "no"; }

// What was asked, in the words of DescribeRecordEntry before its answer.
std::string AskOf(const RecordEntry& e) {
  switch (e.kind) {
    case Kind::kNow: return "the clock";
    case Kind::kWait: return e.has_value ? "a wait until " + Ms(e.value) : "a wait for input";
    case Kind::kInput: return "the next input";
    case Kind::kScreen: return "the screen size";
    case Kind::kPrimary: return "the primary monitor";
    case Kind::kOpen: return "window " + std::to_string(e.window) + " opened";
    case Kind::kCursor: return std::string("the cursor count moved ") + (e.yes ? "up" : "down");
    case Kind::kCopy: return "whether another copy runs";
    case Kind::kBox: return "a system message box";
    case Kind::kSession: return "the session ended";
    case Kind::kSound: return "sound '" + RecordExcerpt(e.text) + "' played (flags " + std::to_string(e.value) + ")";
    case Kind::kEnd: return "nothing more";
  }
  return "?";
}

// What an entry holds, in words, for divergence messages.
std::string DescribeRecordEntry(const RecordEntry& e) {
  std::string answer;
  switch (e.kind) {
    case Kind::kNow: answer = Ms(e.value); break;
    case Kind::kWait: return AskOf(e);
    case Kind::kInput: {
      RecordClock clock;
      answer = FormatRecordEntry(e, clock).substr(6);  // without "input "
      break;
    }
    case Kind::kScreen: answer = std::to_string(e.size.w) + " x " + std::to_string(e.size.h); break;
    case Kind::kPrimary:
      answer = std::to_string(e.rect.w) + " x " + std::to_string(e.rect.h) + " at (" + std::to_string(e.rect.x) +
               ", " + std::to_string(e.rect.y) + ")";
      break;
    case Kind::kCursor:
    case Kind::kBox: answer = e.has_value ? std::to_string(e.value) : "none"; break;
    case Kind::kOpen:
    case Kind::kCopy:
    case Kind::kSession:
    case Kind::kSound: answer = YesNo(e.yes); break;
    case Kind::kEnd: return "the end of the run";
  }
  return AskOf(e) + ": " + answer;
}

}  // namespace

void ReplayHost::Diverged(const std::string& ask, const std::string& held) {
  stopped_ = true;
  throw ReplayDivergence("the replay diverged from the record at its line " + std::to_string(record_.Line()) +
                         " (entry " + std::to_string(record_.Count()) + ", at " + Ms(last_now_ms_) +
                         "): the program asked for " + ask + ", the record holds " + held);
}

RecordEntry ReplayHost::Take(const RecordEntry& asked) {
  // What the program's teardown asks after the record ran out or the replay diverged replays
  // nothing of the recorded run: it gets the question back, with no answer in it.
  if (stopped_) return asked;
  std::optional<RecordEntry> e;
  try {
    e = record_.Next();
  } catch (const std::invalid_argument&) {
    stopped_ = true;
    throw;
  }
  if (!e) {
    stopped_ = true;
    throw ReplayRecordCut{};
  }
  if (e->kind == Kind::kEnd) Diverged(AskOf(asked), "the end of the run");
  if (e->kind != asked.kind) Diverged(AskOf(asked), DescribeRecordEntry(*e));
  return *e;
}

namespace {

RecordEntry Ask(Kind kind) {
  RecordEntry e;
  e.kind = kind;
  e.has_value = false;
  return e;
}

}  // namespace

void ReplayHost::ExpectEnd(const std::string& what_happened) {
  if (stopped_) return;
  const std::optional<RecordEntry> e = record_.Next();
  if (!e || e->kind == Kind::kEnd) return;
  stopped_ = true;
  throw ReplayDivergence("the replay diverged from the record at its line " + std::to_string(record_.Line()) +
                         " (entry " + std::to_string(record_.Count()) + ", at " + Ms(last_now_ms_) + "): " +
                         what_happened + ", the record holds " + DescribeRecordEntry(*e));
}

std::unique_ptr<GlyphSource> ReplayHost::MakeGlyphSource() { return screen_.MakeGlyphSource(); }

void ReplayHost::ShotAt(std::int64_t at_ms, std::string path) {
  Shot shot{at_ms, std::move(path)};
  const auto at = std::upper_bound(shots_.begin(), shots_.end(), at_ms,
                                   [](std::int64_t t, const Shot& s) { return t < s.at_ms; });
  shots_.insert(at, std::move(shot));
}

void ReplayHost::TakeRemainingShots() {
  while (!shots_.empty()) {
    screen_.Screenshot(shots_.front().path);
    shots_.pop_front();
  }
}

std::int64_t ReplayHost::NowMs() {
  RecordEntry asked = Ask(Kind::kNow);
  asked.value = last_now_ms_;
  const RecordEntry e = Take(asked);
  if (stop_at_ms_ && e.value > *stop_at_ms_) {
    stopped_ = true;
    throw ReplayRecordCut{};
  }
  // What the screen showed up to this moment is what it showed at every time before this reading.
  while (!shots_.empty() && shots_.front().at_ms < e.value) {
    screen_.Screenshot(shots_.front().path);
    shots_.pop_front();
  }
  last_now_ms_ = e.value;
  return e.value;
}

void ReplayHost::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  RecordEntry asked = Ask(Kind::kWait);
  asked.has_value = deadline_ms.has_value();
  asked.value = deadline_ms.value_or(0);
  const RecordEntry e = Take(asked);
  if (e.has_value != asked.has_value || (e.has_value && e.value != asked.value)) Diverged(AskOf(asked), AskOf(e));
}

std::optional<InputEvent> ReplayHost::NextInput() {
  const RecordEntry e = Take(Ask(Kind::kInput));
  if (!e.has_value) return std::nullopt;
  // Through the simulated screen, which raises a clicked window as a window manager does.
  screen_.QueueInput(e.input);
  return screen_.NextInput();
}

Size ReplayHost::ScreenSize() {
  RecordEntry asked = Ask(Kind::kScreen);
  asked.size = screen_.ScreenSize();
  const RecordEntry e = Take(asked);
  screen_.SetScreenSize(e.size);
  screen_known_ = true;
  return e.size;
}

Rect ReplayHost::PrimaryArea() {
  RecordEntry asked = Ask(Kind::kPrimary);
  asked.rect = screen_.PrimaryArea();
  const Rect primary = Take(asked).rect;
  // A run that asked only for the primary monitor (/c) was on a screen at least as large: the
  // replay's screen holds it (within a screen's bounds), so that its screenshots are the run's size.
  const auto edge = [](int at, int length) { return std::min(std::max(at, 0) + length, kRecordMaxScreen); };
  if (!screen_known_ && primary.w > 0 && primary.h > 0)
    screen_.SetScreenSize({edge(primary.x, primary.w), edge(primary.y, primary.h)});
  return primary;
}

bool ReplayHost::OpenWindow(WindowId id, const WindowLayout& layout) {
  RecordEntry asked = Ask(Kind::kOpen);
  asked.window = id;
  const RecordEntry e = Take(asked);
  if (e.window != id) Diverged(AskOf(asked), DescribeRecordEntry(e));
  if (e.yes) screen_.OpenWindow(id, layout);
  return e.yes;
}

std::optional<int> ReplayHost::StepSystemCursorCount(bool show) {
  RecordEntry asked = Ask(Kind::kCursor);
  asked.yes = show;
  const RecordEntry e = Take(asked);
  if (e.yes != show) Diverged(AskOf(asked), DescribeRecordEntry(e));
  if (!e.has_value) return std::nullopt;
  return static_cast<int>(e.value);
}

bool ReplayHost::AnotherCopyRunning() { return Take(Ask(Kind::kCopy)).yes; }

std::optional<MessageAnswer> ReplayHost::ShowSystemMessageBox(const MessageBoxRequest& /*request*/) {
  const RecordEntry e = Take(Ask(Kind::kBox));
  if (!e.has_value) return std::nullopt;
  return static_cast<MessageAnswer>(e.value);
}

bool ReplayHost::EndSession() { return Take(Ask(Kind::kSession)).yes; }

bool ReplayHost::StartSound(const std::string& file, SoundOptions options) {
  RecordEntry asked = Ask(Kind::kSound);
  asked.text = file;
  asked.value = (options.asynchronous ? 1 : 0) + (options.no_default ? 2 : 0);
  const RecordEntry e = Take(asked);
  if (e.text != file || e.value != asked.value) Diverged(AskOf(asked), DescribeRecordEntry(e));
  return e.yes;
}

}  // namespace ui::sim
