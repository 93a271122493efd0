// The recording host: each answer of the wrapped host, written before the layer sees it.
#include "ui/run/record_host.h"

#include <chrono>

#include "ui/layer/text.h"
#include "ui/run/trace_file.h"

namespace ui {

namespace {
using Kind = RecordEntry::Kind;
}  // namespace

// The recorded calls share one pattern: ask inner first, copy the answer into a RecordEntry, add
// it to the writer, then return it. Entries therefore stand in the order the layer asked.
RecordHost::RecordHost(Host& inner, std::unique_ptr<RecordWriter> writer)
    : inner_(inner), writer_(std::move(writer)) {}

RecordHost::~RecordHost() = default;

// Passed on without an entry: RecordEntry has no kind for it, so the record holds nothing about
// glyphs.
std::unique_ptr<GlyphSource> RecordHost::MakeGlyphSource() { return inner_.MakeGlyphSource(); }

std::int64_t RecordHost::NowMs() {
  RecordEntry e;
  e.kind = Kind::kNow;
  e.value = inner_.NowMs();
  // The entry holds the absolute reading; the writer's clock makes it a difference, so 1003 right
  // after a reading of 1000 becomes "now +3".
  writer_->Add(e);
  return e.value;
}

void RecordHost::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  // The entry is added once the wait returns, so a run killed while waiting leaves no line for
  // that wait.
  inner_.WaitForWork(deadline_ms);
  RecordEntry e;
  e.kind = Kind::kWait;
  e.has_value = deadline_ms.has_value();
  // The 0 only fills the field; has_value tells a wait without a deadline from one whose deadline
  // is 0.
  e.value = deadline_ms.value_or(0);
  writer_->Add(e);
}

std::optional<InputEvent> RecordHost::NextInput() {
  const std::optional<InputEvent> ev = inner_.NextInput();
  RecordEntry e;
  e.kind = Kind::kInput;
  // A poll that finds nothing is recorded too, since a replay has to answer that call as well.
  e.has_value = ev.has_value();
  if (ev) e.input = *ev;
  writer_->Add(e);
  return ev;
}

Size RecordHost::ScreenSize() {
  RecordEntry e;
  e.kind = Kind::kScreen;
  e.size = inner_.ScreenSize();
  writer_->Add(e);
  return e.size;
}

Rect RecordHost::PrimaryArea() {
  RecordEntry e;
  e.kind = Kind::kPrimary;
  e.rect = inner_.PrimaryArea();
  writer_->Add(e);
  return e.rect;
}

bool RecordHost::OpenWindow(WindowId id, const WindowLayout& layout) {
  RecordEntry e;
  e.kind = Kind::kOpen;
  e.window = id;
  // Only the id and the result are kept; the layout comes from the layer and is no answer of the
  // host.
  e.yes = inner_.OpenWindow(id, layout);
  writer_->Add(e);
  return e.yes;
}

std::optional<int> RecordHost::StepSystemCursorCount(bool show) {
  const std::optional<int> count = inner_.StepSystemCursorCount(show);
  RecordEntry e;
  e.kind = Kind::kCursor;
  // Here yes holds the direction asked for, not an outcome; the resulting count goes into value.
  e.yes = show;
  e.has_value = count.has_value();
  e.value = count.value_or(0);
  writer_->Add(e);
  return count;
}

bool RecordHost::AnotherCopyRunning() {
  RecordEntry e;
  e.kind = Kind::kCopy;
  e.yes = inner_.AnotherCopyRunning();
  writer_->Add(e);
  return e.yes;
}

std::optional<MessageAnswer> RecordHost::ShowSystemMessageBox(const MessageBoxRequest& request) {
  const std::optional<MessageAnswer> answer = inner_.ShowSystemMessageBox(request);
  RecordEntry e;
  e.kind = Kind::kBox;
  e.has_value = answer.has_value();
  e.value = answer ? static_cast<int>(*answer) : 0;
  writer_->Add(e);
  return answer;
}

bool RecordHost::EndSession() {
  RecordEntry e;
  e.kind = Kind::kSession;
  e.yes = inner_.EndSession();
  writer_->Add(e);
  return e.yes;
}

bool RecordHost::StartSound(const std::string& file, SoundOptions options) {
  RecordEntry e;
  e.kind = Kind::kSound;
  e.text = file;
  // Two flags packed in one number: asynchronous alone gives 1, no_default alone 2, both 3.
  e.value = (options.asynchronous ? 1 : 0) + (options.no_default ? 2 : 0);
  e.yes = inner_.StartSound(file, options);
  writer_->Add(e);
  return e.yes;
}

std::unique_ptr<RecordWriter> RecordToFile(const std::string& path, const std::string& command_line,
                                           std::int64_t epoch_ms, OutputSay say) {
  // Shared rather than unique because std::function needs a callable that can be copied, and the
  // lambda below captures the file.
  std::shared_ptr<OutputFile> file = OutputFile::Create(path, "record", std::string(kRecordStopNote), std::move(say));
  if (!file) return nullptr;
  // The writer owns the file through its output; closing it goes with the writer.
  return std::make_unique<RecordWriter>([file](std::size_t at, const std::string& text) { file->Put(at, text); },
                                        command_line, epoch_ms);
}

std::unique_ptr<RecordHost> RecordFromEnvironment(Host& inner, const std::string& variable,
                                                  const std::string& command_line, OutputSay say) {
  const std::string path = PathFromEnvironment(variable.c_str());
  if (path.empty()) return nullptr;
  // The wall-clock moment the host's clock read 0, so that a screenshot taken at a known time can
  // be matched with the moment of the replay.
  const std::int64_t wall_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count();
  // With a wall clock of 1000000 and a host clock of 400, the epoch is 999600. This reading is
  // taken from inner directly, so it is not in the record.
  std::unique_ptr<RecordWriter> writer = RecordToFile(path, command_line, wall_ms - inner.NowMs(), std::move(say));
  if (!writer) return nullptr;
  return std::make_unique<RecordHost>(inner, std::move(writer));
}

}  // namespace ui
