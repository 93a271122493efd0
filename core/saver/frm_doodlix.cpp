// The saver window's handlers and its stamping animation. Each tick yields first, so that a pending
// key or mouse event can end the saver before the next stamp; a tick never draws on a closed window.
#include "saver/frm_doodlix.h"

#include "resources/resources.h"
#include "saver/stamp_rules.h"
#include "startup/program.h"

namespace doodlix {

namespace {

constexpr int kFrameCount = 9;
constexpr int kMovesTolerated = 7;  // a count above this when a move comes ends the saver

ui::FormDesign SaverDesign() {
  ui::FormDesign d;
  d.caption = "ScreenName";
  d.border = ui::BorderStyle::kNone;
  d.window_state = ui::kMaximized;
  d.back_color = ui::kBlack;
  d.icon = &res::SaverIcon();
  return d;
}

ui::PictureBoxDesign StampBufferDesign() {
  ui::PictureBoxDesign d;
  d.at = {0, 0, 495, 495};
  d.visible = false;
  d.back = ui::kBlack;
  d.border = true;
  d.auto_size = true;
  return d;
}

ui::PictureBoxDesign FrameDesign(int index) {
  ui::PictureBoxDesign d;
  d.at = {0, 0, 480, 480};
  d.visible = false;
  d.back = ui::kBlack;
  d.picture = {&res::SaverFrame(index), ui::IndexedName("picFrame", index)};
  return d;
}

}  // namespace

FrmDoodlix::FrmDoodlix(Program& program)
    : ui::Form(program.app, "frmDoodlix", SaverDesign()),
      tmrDoodlix(*this, "tmrDoodlix", {100, true}, [this] { tmrDoodlix_Timer(); }),
      tmrPause(*this, "tmrPause", {5000, false}, [this] { tmrPause_Timer(); }),
      tmrMCReset(*this, "tmrMCReset", {5000, true}, [this] { tmrMCReset_Timer(); }),
      picPaws(*this, "picPaws", StampBufferDesign()),
      program_(program) {
  for (int i = 0; i < kFrameCount; ++i) {
    picFrame.Add(*this, ui::IndexedName("picFrame", i), FrameDesign(i));
  }
}

void FrmDoodlix::Form_Load() {
  program_.v.gMouseMoveCount = 0;
  program_.v.gStampY = kFirstRowY;
  program_.SetCaptions("Doodlix");
}

void FrmDoodlix::Form_Activate() { program_.SetCursorState("Off"); }

void FrmDoodlix::Form_Paint() {
  program_.v.gSaverPainted = 1;
  program_.v.gSaverStarting = 0;
  program_.SetCursorState("Off");
}

void FrmDoodlix::Form_MouseMove(std::int16_t, std::int16_t, float, float) {
  ProgramValues& v = program_.v;
  // Nothing counts until the window has painted: it may be shown under a motionless mouse.
  if (v.gSaverPainted != 1 || v.gSaverStarting != 0) return;
  if (v.gMouseMoveCount > kMovesTolerated) {
    program_.EndSaver();
  } else {
    ++v.gMouseMoveCount;
  }
}

void FrmDoodlix::Form_KeyDown(std::int16_t&, std::int16_t) { program_.v.gMouseMoveCount = 0; }

void FrmDoodlix::Form_KeyPress(std::int16_t&) { program_.EndSaver(); }

void FrmDoodlix::tmrMCReset_Timer() { program_.v.gMouseMoveCount = 0; }

[[gnu::hot]] void FrmDoodlix::LoadFrame(int index) { picPaws.SetPicture(picFrame(index).GetPicture()); }

[[gnu::hot]] void FrmDoodlix::Stamp(int x, int y) {
  program_.api.BitBlt(hDC(), x, y, picPaws.Width(), picPaws.Height(), picPaws.hDC(), 0, 0,
                      ui::kSrcPaintCode);
}

[[gnu::hot]] void FrmDoodlix::tmrDoodlix_Timer() {
  const ui::HWND window = hWnd();
  program_.app.DoEvents();
  // The yield may have ended the saver (and even shown a new one); touching the window now would
  // bring it back, and drawing on a new one would be another showing's stamp.
  if (!IsLoaded() || hWnd() != window) return;

  ProgramValues& v = program_.v;
  if (mFirstTick == 0) {
    LoadFrame(4);
    mFirstTick = 1;
    v.gStampPhase = 1;
  }

  const StyleFrames& style = kStyles[static_cast<std::size_t>(v.gStampStyle)];
  if (v.gStampPhase == 0) {
    v.gStampX = static_cast<std::int16_t>(v.gStampX + kUpperStepX);
    if (v.gFrameToggle == 0) {
      LoadFrame(style.first);
      v.gFrameToggle = 1;
    } else {
      LoadFrame(style.second);
      v.gFrameToggle = 0;
    }
    Stamp(v.gStampX, v.gStampY);
    v.gStampPhase = 1;
  } else {
    v.gStampX = static_cast<std::int16_t>(v.gStampX + kLowerStepX);
    v.gStampY = LowerTrackY(v.gStampY);
    Stamp(v.gStampX, v.gStampY + kLowerDrop);
    v.gStampY = static_cast<std::int16_t>(v.gStampY - kLowerRise);
    v.gStampPhase = 0;
  }

  const int right_limit = ScaleWidth() - (picPaws.Width() + 2);
  const int bottom_limit = ScaleHeight() - (picPaws.Height() + 1);
  if (PastLimit(v.gStampX, right_limit)) {
    v.gStampX = 0;
    v.gStampY = static_cast<std::int16_t>(v.gStampY + kRowAdvance);
  }
  if (PastLimit(v.gStampY, bottom_limit)) {
    v.gStampX = 0;
    v.gStampStyle = NextStyle(v.gStampStyle);
    LoadFrame(kStyles[static_cast<std::size_t>(v.gStampStyle)].page_end);
    tmrDoodlix.SetEnabled(false);
    tmrPause.SetEnabled(true);
  }
}

void FrmDoodlix::tmrPause_Timer() {
  Cls();
  program_.v.gStampY = kFirstRowY;
  tmrDoodlix.SetEnabled(true);
  tmrPause.SetEnabled(false);
}

}  // namespace doodlix
