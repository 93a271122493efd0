// The program: its program-wide values, its two windows and the shared routines that hand over
// between them. The layer makes one over its App (ui::CreateProgram, startup/entry.cpp) and calls
// Main once.
#pragma once

#include <cstdint>

#include "about/frm_about_doodlix.h"
#include "saver/frm_doodlix.h"
#include "startup/keyword.h"
#include "startup/program_values.h"
#include "ui/app.h"
#include "ui/entry.h"
#include "ui/winapi.h"

namespace doodlix {

class Program final : public ui::ProgramInstance {
 public:
  explicit Program(ui::App& app);

  // The start routine.
  void Main() override;

  // ---- Shared routines
  void IsFirstInstance();
  void SetPointer(std::int16_t kind);
  void SetCursorState(CursorStateWord state);
  void ShowForm(FormWord which);
  void EndSaver();
  void SetCaptions(CaptionWord which);

  ui::App& app;
  ui::WinApi& api;
  ProgramValues v;
  FrmDoodlix frmDoodlix;
  FrmAboutDoodlix frmAboutDoodlix;
};

}  // namespace doodlix
