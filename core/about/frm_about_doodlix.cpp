// The about window's design, its start-up work, emblem animation, cursor re-assertion, key commands,
// and the countdown and long time-out that end the program.
#include "about/frm_about_doodlix.h"

#include "about/countdown_text.h"
#include "resources/resources.h"
#include "startup/program.h"
#include "startup/texts.h"

namespace doodlix {

namespace {

// Length of the running animation. Nine pictures are held, but the emblem timer wraps at 6 and so
// steps through 0 to 5.
constexpr int kEmblemFrames = 6;
constexpr int kHeldFrames = 9;
// Compared for equality in Form_KeyDown, so a command needs exactly Shift and Ctrl; a further
// modifier such as Alt makes it no match.
constexpr std::int16_t kShiftCtrl = ui::kShiftMask + ui::kCtrlMask;
constexpr int kExitWindowsStyle = 52;  // Yes/No buttons (4) and the exclamation icon (48)

constexpr ui::Color kYellow = ui::Rgb(255, 255, 0);
constexpr ui::Color kGreen = ui::Rgb(0, 255, 0);
constexpr ui::FontSpec kDialogFont{11, true};   // 8.25 pt
constexpr ui::FontSpec kTitleFont{13, true};    // 9.75 pt

ui::FormDesign AboutDesign() {
  ui::FormDesign d;
  d.caption = "About";
  d.border = ui::BorderStyle::kFixedDialog;
  d.back_color = ui::kGrey;
  // cmdOk takes the focus on activation, so the form must see keys ahead of its controls for
  // Form_KeyDown to get the commands.
  d.key_preview = true;
  d.client_width_twips = 5025;
  d.client_height_twips = 5145;
  d.icon = &res::AboutIcon();
  return d;
}

ui::LabelDesign YellowLine(ui::Placement at, ui::FontSpec font) {
  return {at, "", kYellow, ui::kGrey, font, true};
}

// A hidden box that serves only as a source: its picture is assigned to picUfoGo, or its hDC is
// copied from.
ui::PictureBoxDesign HeldImage(const ui::Image& image, std::string name) {
  ui::PictureBoxDesign d;
  d.at = {0, 0, 480, 480};
  d.visible = false;
  d.back = ui::kGrey;
  d.picture = {&image, std::move(name)};
  return d;
}

ui::PictureBoxDesign EmblemDesign() {
  ui::PictureBoxDesign d = HeldImage(res::AboutFrame(0), ui::IndexedName("icoUFO", 0));
  d.at = {4170, 180, 480, 480};
  d.visible = true;
  return d;
}

}  // namespace

// Members are initialised in the header's order, which puts program_ after all the controls and
// timers. Their callbacks capture this and reach program_ through it, so none may run before
// construction is complete. tmrUFO starts disabled because tmrAnimStart switches it on.
FrmAboutDoodlix::FrmAboutDoodlix(Program& program)
    : ui::Form(program.app, "frmAboutDoodlix", AboutDesign()),
      lblScreenVersion(*this, "lblScreenVersion", YellowLine({120, 120, 1365, 240}, kTitleFont)),
      lblABCopyRight(*this, "lblABCopyRight", YellowLine({120, 360, 810, 195}, kDialogFont)),
      lblReserved(*this, "lblReserved", YellowLine({120, 600, 825, 195}, kDialogFont)),
      picUfoGo(*this, "picUfoGo", EmblemDesign(), [this] { picUfoGo_DblClick(); }),
      Shape1(*this, "Shape1", {{2790, 2595, 1935, 615}, ui::kLightGrey}),
      cmdOk(*this, "cmdOk", {{2910, 2715, 615, 375}, "&OK", kDialogFont}, [this] { cmdOk_Click(); }),
      Label16(*this, "Label16",
              {{150, 4755, 1785, 195}, "Doodlix! will be off in", kGreen, std::nullopt, kDialogFont, true}),
      txtCounter(*this, "txtCounter", {{1935, 4755, 375, 285}, " ", kGreen, ui::kGrey, kDialogFont, true}),
      txtSeconds(*this, "txtSeconds", {{2295, 4755, 1140, 285}, " ", kGreen, ui::kGrey, kDialogFont, false}),
      picShmiley(*this, "picShmiley", HeldImage(res::Smiley(), "picShmiley")),
      tmrCursor(*this, "tmrCursor", {1, true}, [this] { tmrCursor_Timer(); }),
      tmrAnimStart(*this, "tmrAnimStart", {3750, true}, [this] { tmrAnimStart_Timer(); }),
      tmrUFO(*this, "tmrUFO", {2250, false}, [this] { tmrUFO_Timer(); }),
      tmrEnd(*this, "tmrEnd", {1000, true}, [this] { tmrEnd_Timer(); }),
      TmrLongOut(*this, "TmrLongOut", {30000, true}, [this] { TmrLongOut_Timer(); }),
      program_(program) {
  // The array index must equal the frame number, since the timers and ToggleAboutAnim look
  // pictures up by gAboutAnimFrame.
  for (int i = 0; i < kHeldFrames; ++i) {
    icoUFO.Add(*this, ui::IndexedName("icoUFO", i), HeldImage(res::AboutFrame(i), ui::IndexedName("icoUFO", i)));
  }
}

void FrmAboutDoodlix::Form_Load() { SetupAbout(); }

void FrmAboutDoodlix::SetupAbout() {
  // The step outlives an unload, so without this a reload would resume the cursor sequence partway
  // through.
  cursorStep = 0;
  program_.SetPointer(0);
  program_.SetCursorState("On");
  program_.SetCaptions("About");
  // Centred across, and a quarter (not a half) of the free height above the window.
  ui::ScreenObject& screen = program_.app.Screen();
  Move((screen.Width() - Width()) / 2, (screen.Height() - Height()) / 4);
  program_.SetPointer(0);
  program_.app.DoEvents();
}

void FrmAboutDoodlix::Form_Activate() {
  program_.SetPointer(0);
  program_.SetCursorState("On");
  cmdOk.SetFocus();
}

void FrmAboutDoodlix::cmdOk_Click() {
  program_.SetPointer(0);
  program_.SetCursorState("On");
  program_.app.End();
}

void FrmAboutDoodlix::picUfoGo_DblClick() { ToggleAboutAnim(); }

// Re-asserts the pointer over 35 ticks, then stops itself. Steps 0 to 20 each set a 200 ms wait
// and steps 21 to 33 a 333 ms wait, about 8.5 s in all; the tick that finds step 34 resets the
// count and disables the timer.
void FrmAboutDoodlix::tmrCursor_Timer() {
  program_.SetPointer(0);
  program_.SetCursorState("On");
  if (cursorStep >= 0 && cursorStep <= 20) {
    tmrCursor.SetInterval(200);
    ++cursorStep;
  } else if (cursorStep >= 21 && cursorStep <= 33) {
    tmrCursor.SetInterval(333);
    ++cursorStep;
  } else {
    cursorStep = 0;
    tmrCursor.SetEnabled(false);
  }
}

// Runs once, 3.75 s after the timer starts. The design already shows frame 0, so the animation
// begins at 1 and is then handed to tmrUFO.
void FrmAboutDoodlix::tmrAnimStart_Timer() {
  program_.v.gAboutAnimFrame = 1;
  picUfoGo.SetPicture(icoUFO(1).GetPicture());
  tmrUFO.SetEnabled(true);
  tmrAnimStart.SetEnabled(false);
}

void FrmAboutDoodlix::tmrUFO_Timer() {
  // A reference, so the step is stored in the program's values, where ToggleAboutAnim finds the
  // frame to resume from.
  std::int16_t& frame = program_.v.gAboutAnimFrame;
  ++frame;
  // Frame 5 becomes 6 and wraps to 0. The test is for equality, so the stored value has to stay
  // within 0 to 5 between ticks.
  if (frame == kEmblemFrames) frame = 0;
  program_.api.BitBlt(picUfoGo.hDC(), 0, 0, picUfoGo.Width(), picUfoGo.Height(), icoUFO(frame).hDC(), 0,
                      0, ui::kSrcCopyCode);
}

// Toggle 0 means the animation may run, 1 that the smiley has replaced it. Stopping disables both
// timers, or a pending tmrAnimStart would bring the emblem back. Resuming shows the stored frame
// at once and restarts tmrUFO directly: stopped at 3, it shows 3 and goes on to 4.
void FrmAboutDoodlix::ToggleAboutAnim() {
  ProgramValues& v = program_.v;
  if (v.gAboutAnimToggle == 0) {
    tmrAnimStart.SetEnabled(false);
    tmrUFO.SetEnabled(false);
    picUfoGo.SetPicture(picShmiley.GetPicture());
    v.gAboutAnimToggle = 1;
  } else {
    picUfoGo.SetPicture(icoUFO(v.gAboutAnimFrame).GetPicture());
    tmrUFO.SetEnabled(true);
    v.gAboutAnimToggle = 0;
  }
}

void FrmAboutDoodlix::Form_KeyDown(std::int16_t& KeyCode, std::int16_t Shift) {
  program_.v.gMouseMoveCount = 0;
  if (Shift == kShiftCtrl) {
    switch (KeyCode) {
      case 'R':
        program_.ShowForm("About");
        break;
      case 'Q':
        program_.app.End();
        break;
      case 'S':
        ToggleAboutAnim();
        break;
      case 'W':
        AskExitWindows();
        break;
      default:
        break;
    }
  }
  program_.v.gMouseMoveCount = 0;
}

void FrmAboutDoodlix::AskExitWindows() {
  const int answer = program_.app.MsgBox("Exit Windows?", kExitWindowsStyle, kProductName);
  if (answer != ui::kIdYes) return;
  // A refusal by some other program leaves everything as it was, with one beep.
  if (program_.api.ExitWindows(0, 0) == 0) program_.app.Beep();
}

void FrmAboutDoodlix::tmrEnd_Timer() {
  // Remembered before DoEvents, because the window may be unloaded or replaced while events are
  // handled.
  const ui::HWND window = hWnd();
  program_.app.DoEvents();
  // A key command handled during the yield may have gone back to the saver: do not reload. Keys
  // typed after it may even have opened a new about window; that one counts with its own ticks.
  if (!IsLoaded() || hWnd() != window) return;
  ProgramValues& v = program_.v;
  // A one-time request to start the count afresh. It is needed because elapsedSeconds survives
  // reloads; the same tick then shows 55 again.
  if (v.gRestartCountdown == 1) {
    elapsedSeconds = 0;
    tmrEnd.SetEnabled(true);
    v.gRestartCountdown = 0;
  }
  // The first tick shows 55 and raises the count to 1. At a count of 54 the text is "01", and the
  // next tick finds 55 and ends the program.
  if (elapsedSeconds > COUNTDOWN_SECONDS - 1) {
    Hide();
    program_.app.End();
  }
  const int remaining = COUNTDOWN_SECONDS - elapsedSeconds;
  txtCounter.SetText(CounterText(remaining));
  txtSeconds.SetText(SecondsWord(remaining));
  ++elapsedSeconds;
}

void FrmAboutDoodlix::TmrLongOut_Timer() {
  // The tenth 30 s tick passes the limit of 9, which makes about five minutes. The count survives
  // reloads and is not cleared by gRestartCountdown, so time from several visits to this window
  // adds up.
  ++longOutTicks;
  if (longOutTicks > LONG_OUT_LIMIT) program_.app.End();
}

}  // namespace doodlix
