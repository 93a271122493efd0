// The saver window: black, borderless and covering the screen, it stamps the animation and ends on a
// character key or a burst of mouse movement.
#pragma once

#include <cstdint>

#include "ui/controls.h"
#include "ui/form.h"

namespace doodlix {

class Program;

class FrmDoodlix : public ui::Form {
 public:
  explicit FrmDoodlix(Program& program);

  ui::Timer tmrDoodlix;                   // one animation step per tick
  ui::Timer tmrPause;                     // the pause between two pages
  ui::Timer tmrMCReset;                   // clears the mouse-move count
  ui::PictureBox picPaws;                 // the stamp buffer
  ui::ControlArray<ui::PictureBox> picFrame;  // the frame images

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Paint() override;
  void Form_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override;
  void Form_KeyDown(std::int16_t& KeyCode, std::int16_t Shift) override;
  void Form_KeyPress(std::int16_t& KeyAscii) override;

 private:
  void tmrDoodlix_Timer();
  void tmrPause_Timer();
  void tmrMCReset_Timer();
  void LoadFrame(int index);
  void Stamp(int x, int y);

  Program& program_;
  // 1 once the first tick has prepared the stamp buffer; kept for the whole run, across reloads.
  std::int16_t mFirstTick = 0;
};

}  // namespace doodlix
