// A replay from the start to the end, torn down in the order ui::RunProgram tears a real run down.
#include "ui/hosts/sim/replay_run.h"

#include <memory>

#include "ui/app.h"
#include "ui/layer/layer.h"

namespace ui::sim {

ReplayRun::ReplayRun(SimProgram program, std::string record_text)
    : program_(std::move(program)), record_(std::move(record_text)) {}

ReplayOutcome ReplayRun::Run() {
  ReplayOutcome outcome;
  {
    App app(host_, record_.CommandLine(), &sink_);
    const std::unique_ptr<ProgramInstance> program = program_.create(app);
    try {
      LayerOf(app).Start([&] { program->Main(); });
      LayerOf(app).RunUntil(std::nullopt);
    } catch (const ReplayRecordCut&) {
      outcome.cut = true;
    }
    host_.TakeRemainingShots();
  }
  outcome.last_ms = host_.LastNowMs();
  outcome.stop_reason = record_.StopReason();
  if (!outcome.cut) host_.ExpectEnd("the program ended");
  return outcome;
}

}  // namespace ui::sim
