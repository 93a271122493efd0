// One replay of a recorded run: the program started with the record's command line on the replaying
// host (ui/hosts/sim/replay_host.h), run through the layer's one loop to its end or the record's, its
// trace handed to observers as it goes. doodlix-sim --replay runs it; the tests use it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/run/host_record.h"
#include "ui/hosts/sim/replay_host.h"
#include "ui/hosts/sim/sim_session.h"
#include "ui/layer/trace.h"

namespace ui::sim {

struct ReplayOutcome {
  bool cut = false;           // the record ends before the program did: the run was stopped there
  std::int64_t last_ms = 0;   // the last clock reading handed out
  std::string stop_reason;    // why the record's writing failed where it ends (its stop note), or empty
};

class ReplayRun {
 public:
  // Throws RecordError when the text is not a record.
  ReplayRun(SimProgram program, std::string record_text);
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;

  ReplayHost& host() { return host_; }
  // The record line of the last entry handed out.
  int Line() const { return record_.Line(); }
  void OnTrace(std::function<void(const TraceRecord&)> observer) { observers_.push_back(std::move(observer)); }

  // Runs the replay once. Throws ReplayDivergence at the first divergence, RecordError for a
  // malformed record line, and std::logic_error where a check of the loop fails (as it then did in
  // the recorded run).
  ReplayOutcome Run();

 private:
  class Sink : public TraceSink {
   public:
    explicit Sink(ReplayRun& run) : run_(run) {}
    void Record(const TraceRecord& record) override {
      for (const auto& observer : run_.observers_) observer(record);
    }

   private:
    ReplayRun& run_;
  };

  SimProgram program_;
  RecordReader record_;
  ReplayHost host_{record_};
  Sink sink_{*this};
  std::vector<std::function<void(const TraceRecord&)>> observers_;
};

}  // namespace ui::sim
