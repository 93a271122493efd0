// The doodlix page's program: once the visitor has started it, the saver (or, with ?c, the
// configure window) on the web host, run until it ends, recorded when the page asks (?record);
// then the page is told, so that it can say so and offer to start again.
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "ui/hosts/web/web_host.h"
#include "ui/hosts/web/web_page.h"
#include "ui/hosts/web/web_trace.h"
#include "ui/run/host_record.h"
#include "ui/run/record_host.h"
#include "ui/run/run_program.h"

int main() {
  ui::web::WaitForPageStart();
  std::string error;
  try {
    ui::web::WebHost host;
    const std::string command_line = ui::web::PageCommandLine();
    const std::unique_ptr<ui::web::PageTraceSink> trace =
        ui::web::PageTraceWanted() ? std::make_unique<ui::web::PageTraceSink>() : nullptr;
    // The record goes to the page as it grows, as a record file does.
    const std::unique_ptr<ui::RecordHost> recorder =
        ui::web::PageRecordWanted()
            ? std::make_unique<ui::RecordHost>(
                  host, std::make_unique<ui::RecordWriter>(ui::web::PageRecordPut, command_line, host.EpochMs()))
            : nullptr;
    ui::Host& run_on = recorder ? static_cast<ui::Host&>(*recorder) : host;
    if (!ui::RunProgram(run_on, command_line, trace.get(), error) && error.empty()) error = "the program stopped";
    if (recorder) recorder->Finish(true);
    host.Close();
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  }
  ui::web::PageProgramEnded(error);
  return error.empty() ? 0 : 1;
}
