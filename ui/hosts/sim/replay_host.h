// The replaying host: gives the layer back, call by call, what a recorded run's host answered
// (ui/run/host_record.h), and draws into the simulation's memory targets, so that a real run can be
// run again exactly and looked at (doodlix-sim --replay). A call the record does not hold next (a
// different one, different arguments, or one after the record's end) stops the replay at once: it
// is a determinism fault of the layer or a host, never smoothed over.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "ui/layer/host.h"
#include "ui/layer/host_pass_through.h"
#include "ui/run/host_record.h"
#include "ui/hosts/sim/sim_host.h"

namespace ui::sim {

// The replay asked what the record does not hold. Deliberately not a std::runtime_error, so that
// nothing in the layer mistakes it for a run-time error of the program.
class ReplayDivergence : public std::exception {
 public:
  explicit ReplayDivergence(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// The record of a run that was stopped ran out while the program still ran; not a fault.
struct ReplayRecordCut {};

class ReplayHost final : public Host {
 public:
  explicit ReplayHost(RecordReader& record) : record_(record) {}

  // The simulated screen the replay draws on: windows, screenshots.
  SimHost& screen() { return screen_; }
  // A screenshot to `path` at program time at_ms: just before the replay hands out the first clock
  // reading past it, or at the end of the replay.
  void ShotAt(std::int64_t at_ms, std::string path);
  // Takes the screenshots still due (at the end of the replay).
  void TakeRemainingShots();
  // Replays only up to program time `ms`: the first clock reading past it ends the replay as the
  // record's end would (ReplayOutcome::cut), for a look at the start of a long run.
  void StopAt(std::int64_t ms) { stop_at_ms_ = ms; }
  // The last clock reading handed out.
  std::int64_t LastNowMs() const { return last_now_ms_; }
  // Throws ReplayDivergence unless the record's next entry is its end (or the record is cut there).
  void ExpectEnd(const std::string& what_happened);

  std::int64_t NowMs() override;
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override;
  Rect PrimaryArea() override;
  bool OpenWindow(WindowId id, const WindowLayout& layout) override;
  std::unique_ptr<GlyphSource> MakeGlyphSource() override;
  std::optional<int> StepSystemCursorCount(bool show) override;
  bool AnotherCopyRunning() override;
#define DOODLIX_PASS(result, name, params, args) result name params override { return screen_.name args; }
  DOODLIX_HOST_PASS_THROUGH(DOODLIX_PASS)
#undef DOODLIX_PASS
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) override;
  bool EndSession() override;
  bool StartSound(const std::string& file, SoundOptions options) override;

 private:
  // The record's next entry, which must be of the kind asked (the checks of its arguments are the
  // caller's); throws ReplayRecordCut where the record runs out.
  RecordEntry Take(const RecordEntry& asked);
  [[noreturn]] void Diverged(const std::string& ask, const std::string& held);

  RecordReader& record_;
  // The record ran out, or the replay stopped on a divergence: the teardown gets plain answers.
  bool stopped_ = false;
  SimHost screen_;
  bool screen_known_ = false;  // the record has told the screen's size
  std::int64_t last_now_ms_ = 0;
  std::optional<std::int64_t> stop_at_ms_;
  struct Shot {
    std::int64_t at_ms = 0;
    std::string path;
  };
  std::deque<Shot> shots_;  // in time order
};

}  // namespace ui::sim
