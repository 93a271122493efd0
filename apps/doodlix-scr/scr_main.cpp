// DOODLIX.SCR: the screen saver on Windows. Reads the command line Windows starts a saver with,
// sets the Win32 host up for the saver, its configuration or the preview, and runs the program on
// it until it ends.
#include <cstdint>
#include <string>

#include "apps/doodlix-scr/scr_command_line.h"
#include "ui/layer/program_info.h"
#include "ui/run/run_program.h"
#include "ui/hosts/win32/win32_host.h"

namespace {

// What the Windows host needs to know of this program.
ui::ProgramInfo Program() {
  return {.name = "doodlix", .window_class = "DoodlixNTavsWindow",
          .single_copy_key = "Local\\DoodlixNTavs.SingleCopy",
          .trace_env = "DOODLIX_TRACE", .record_env = "DOODLIX_RECORD",
          .cursor_log_env = "DOODLIX_CURSOR_LOG"};
}

void ShowError(const std::string& text) {
  MessageBoxW(nullptr, ui::win32::Wide(text).c_str(), L"Doodlix'N Tavs!", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*ansi_args*/, int /*show*/) {
  using doodlix::scr::SaverMode;
  namespace scr = doodlix::scr;
  // The arguments from the wide command line, so a folder name in any language survives.
  const std::string line = ui::win32::Utf8(GetCommandLineW());
  const scr::SaverCommand command = scr::ParseSaverCommandLine(scr::ArgumentsOf(line));
  if (command.mode == SaverMode::kEndAtOnce) return 0;

  ui::win32::Win32Host host(instance, Program());
  const auto window = reinterpret_cast<::HWND>(static_cast<std::uintptr_t>(command.window));
  // A dead handle: no preview to draw into; a configuration that stands alone.
  if (command.mode == SaverMode::kPreview && !host.PreviewIn(window)) return 0;
  if (command.mode == SaverMode::kConfigure && command.window != 0) host.OwnedBy(window);
  std::string error;
  if (!host.Open(error)) {
    ShowError("Doodlix'N Tavs! cannot start: " + error);
    return 1;
  }
  const bool ran = ui::RunProgram(host, Program(), scr::ProgramCommandLine(command.mode), error);
  host.Close();
  if (!ran) {
    ShowError("Doodlix'N Tavs! stopped: " + error);
    return 1;
  }
  return 0;
}
