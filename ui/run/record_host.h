// Recording at the host boundary: a Host that passes every call to the host it wraps and writes what
// the layer got back (ui/run/host_record.h) as it goes, so that the simulation can replay the run
// exactly (doodlix-sim --replay). ui::RunProgram wraps every real host in one when the program's
// record variable (DOODLIX_RECORD) names a file; no host has code of its own for it.
#pragma once

#include <memory>
#include <string>

#include "ui/layer/host.h"
#include "ui/layer/host_pass_through.h"
#include "ui/run/host_record.h"
#include "ui/run/output_file.h"

namespace ui {

class RecordHost final : public Host {
 public:
  // Records what `inner` answers through `writer`; `inner` outlives this.
  RecordHost(Host& inner, std::unique_ptr<RecordWriter> writer);
  ~RecordHost() override;
  RecordHost(const RecordHost&) = delete;
  RecordHost& operator=(const RecordHost&) = delete;

  // Writes what the record holds back, and its end when the run is over (the destructor finishes
  // it as over).
  void Finish(bool over) { writer_->Finish(over); }

  std::int64_t NowMs() override;
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override;
  Rect PrimaryArea() override;
  bool OpenWindow(WindowId id, const WindowLayout& layout) override;
  std::unique_ptr<GlyphSource> MakeGlyphSource() override;
  std::optional<int> StepSystemCursorCount(bool show) override;
  bool AnotherCopyRunning() override;
#define DOODLIX_PASS(result, name, params, args) result name params override { return inner_.name args; }
  DOODLIX_HOST_PASS_THROUGH(DOODLIX_PASS)
#undef DOODLIX_PASS
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) override;
  bool EndSession() override;
  bool StartSound(const std::string& file, SoundOptions options) override;

 private:
  Host& inner_;
  std::unique_ptr<RecordWriter> writer_;
};

// A writer onto the file `path` (ui/output_file.h), each text in the file as it is written, so
// that a killed run leaves its record up to its end; a failed write ends the record at its last
// whole line with a note of why (kRecordStopNote). Null after saying why when it cannot be written.
std::unique_ptr<RecordWriter> RecordToFile(const std::string& path, const std::string& command_line,
                                           std::int64_t epoch_ms, OutputSay say);

// The recording host the variable `variable` asks for around `inner` (%p in its file name is the
// process id, as in the trace's), or null when it is unset or empty (or its file cannot be
// written: then said through `say`).
std::unique_ptr<RecordHost> RecordFromEnvironment(Host& inner, const std::string& variable,
                                                  const std::string& command_line, OutputSay say);

}  // namespace ui
