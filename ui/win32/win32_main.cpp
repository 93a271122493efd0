// DOODLIX.SCR: the screen saver on Windows. Reads the command line Windows starts a saver with,
// opens the Win32 host and runs the program on it until it ends.
#include <string>

#include "ui/run_program.h"
#include "ui/win32/win32_command_line.h"
#include "ui/win32/win32_host.h"

namespace {

void ShowError(const std::string& text) {
  MessageBoxW(nullptr, ui::win32::Wide(text).c_str(), L"Doodlix'N Tavs!", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*ansi_args*/, int /*show*/) {
  // The arguments from the wide command line, so a folder name in any language survives.
  const std::string line = ui::win32::Utf8(GetCommandLineW());
  const ui::win32::SaverCommand command = ui::win32::MapSaverCommandLine(ui::win32::ArgumentsOf(line));
  if (!command.run) return 0;  // the preview: nothing is drawn into the settings window

  ui::win32::Win32Host host(instance);
  std::string error;
  if (!host.Open(error)) {
    ShowError("Doodlix'N Tavs! cannot start: " + error);
    return 1;
  }
  const bool ran = ui::RunProgram(host, command.program_command_line, error);
  host.Close();
  if (!ran) {
    ShowError("Doodlix'N Tavs! stopped: " + error);
    return 1;
  }
  return 0;
}
