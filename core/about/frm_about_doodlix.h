// The about window: product name and version, an animated emblem, the OK button, the key commands,
// and the two timers that end the program by themselves.
#pragma once

#include <cstdint>

#include "ui/controls.h"
#include "ui/form.h"

namespace doodlix {

class Program;

class FrmAboutDoodlix : public ui::Form {
 public:
  explicit FrmAboutDoodlix(Program& program);

  // Drawn in this order, so the panel lies behind the button.
  ui::Label lblScreenVersion;
  ui::Label lblABCopyRight;
  ui::Label lblReserved;
  ui::PictureBox picUfoGo;
  ui::Shape Shape1;
  ui::CommandButton cmdOk;
  ui::Label Label16;
  ui::TextBox txtCounter;
  ui::TextBox txtSeconds;
  ui::ControlArray<ui::PictureBox> icoUFO;  // hidden emblem frames
  ui::PictureBox picShmiley;                 // hidden; shown while the emblem is stopped
  ui::Timer tmrCursor;
  ui::Timer tmrAnimStart;
  ui::Timer tmrUFO;
  ui::Timer tmrEnd;
  ui::Timer TmrLongOut;

  // Window-level values: they keep their values for the whole run, across reloads.
  std::int16_t cursorStep = 0;
  std::int16_t elapsedSeconds = 0;
  std::int16_t longOutTicks = 0;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_KeyDown(std::int16_t& KeyCode, std::int16_t Shift) override;

 private:
  void SetupAbout();
  void cmdOk_Click();
  void picUfoGo_DblClick();
  void tmrCursor_Timer();
  void tmrAnimStart_Timer();
  void tmrUFO_Timer();
  void tmrEnd_Timer();
  void TmrLongOut_Timer();
  void ToggleAboutAnim();
  void AskExitWindows();

  Program& program_;
};

}  // namespace doodlix
