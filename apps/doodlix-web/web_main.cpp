// The doodlix page's program: the saver (or, with ?c, the configure window) on the web host, run
// until it ends; then the page is told, so that it can say so and offer to start again.
#include <exception>
#include <memory>
#include <new>
#include <string>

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
    if (!ui::RunProgram(host, ui::web::PageCommandLine(), trace.get(), error) && error.empty())
      error = "the program stopped";
    host.Close();
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  }
  ui::web::PageProgramEnded(error);
  return error.empty() ? 0 : 1;
}
