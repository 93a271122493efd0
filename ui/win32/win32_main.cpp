// DOODLIX.SCR: the screen saver on Windows. Reads the command line Windows starts a saver with,
// sets the Win32 host up for the saver, its configuration or the preview, and runs the program on
// it until it ends.
#include <cstdint>
#include <exception>
#include <string>

#include "startup/program.h"
#include "ui/app.h"
#include "ui/win32/win32_command_line.h"
#include "ui/win32/win32_host.h"
#include "ui/winapi.h"

namespace {

void ShowError(const std::string& text) {
  MessageBoxW(nullptr, ui::win32::Wide(text).c_str(), L"Doodlix'N Tavs!", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*ansi_args*/, int /*show*/) {
  // The arguments from the wide command line, so a folder name in any language survives.
  using ui::win32::SaverMode;
  const std::string line = ui::win32::Utf8(GetCommandLineW());
  const ui::win32::SaverCommand command = ui::win32::ParseSaverCommandLine(ui::win32::ArgumentsOf(line));
  if (command.mode == SaverMode::kEndAtOnce) return 0;

  ui::win32::Win32Host host(instance);
  const auto window = reinterpret_cast<::HWND>(static_cast<std::uintptr_t>(command.window));
  // A dead handle: no preview to draw into; a configuration that stands alone.
  if (command.mode == SaverMode::kPreview && !host.PreviewIn(window)) return 0;
  if (command.mode == SaverMode::kConfigure && command.window != 0) host.OwnedBy(window);
  std::string error;
  if (!host.Open(error)) {
    ShowError("Doodlix'N Tavs! cannot start: " + error);
    return 1;
  }
  try {
    ui::App app(host, ui::win32::ProgramCommandLine(command.mode));
    host.FollowCursorCount([&app] { return app.Api().CursorCount(); });
    doodlix::Program program(app);
    app.Start([&] { program.Main(); });
    app.Run();
  } catch (const std::exception& e) {
    host.Close();
    ShowError(std::string("Doodlix'N Tavs! stopped: ") + e.what());
    return 1;
  }
  host.Close();
  return 0;
}
