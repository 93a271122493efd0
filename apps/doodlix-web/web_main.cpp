// The doodlix page's program: the saver (or, with ?c, the configure window) on the web host, run
// until it ends; then the page is told, so that it can say so and offer to start again.
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "ui/run/record_host.h"
#include "ui/run/run_program.h"
#include "ui/hosts/web/web_host.h"
#include "ui/hosts/web/web_page.h"
#include "ui/hosts/web/web_trace.h"

int main() {
  std::string error;
  try {
    ui::web::WebHost host;
    const std::unique_ptr<ui::web::PageTraceSink> trace =
        ui::web::PageTraceWanted() ? std::make_unique<ui::web::PageTraceSink>() : nullptr;
    // With ?record the run is recorded through the one recording host, into the page.
    const std::string command_line = ui::web::PageCommandLine();
    std::unique_ptr<ui::RecordHost> recorder;
    if (ui::web::PageRecordWanted()) {
      const std::int64_t wall_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
      recorder = std::make_unique<ui::RecordHost>(
          host, std::make_unique<ui::RecordWriter>(
                    [](std::size_t at, const std::string& text) { ui::web::PageRecord(at, text); }, command_line,
                    wall_ms - host.NowMs()));
    }
    if (!ui::RunProgram(recorder ? static_cast<ui::Host&>(*recorder) : host, command_line, trace.get(), error) &&
        error.empty())
      error = "the program stopped";
    recorder.reset();  // the record's end, before the page hears of it
    host.Close();
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  }
  ui::web::PageProgramEnded(error);
  return error.empty() ? 0 : 1;
}
