// Start-up and the shared routines: the mode from the command line, the single copy, the pointer and
// cursor, and the hand-over between the saver window and the about window.
#include "startup/program.h"

#include "startup/command_line.h"
#include "startup/cursor_state.h"
#include "startup/texts.h"

namespace doodlix {

namespace {
constexpr std::int16_t kHourglass = 11;
constexpr std::int16_t kDefaultPointer = 0;
constexpr int kConfigureHeightTwips = 5155;
constexpr std::int16_t kSoundFlags = ui::kSndAsync + ui::kSndNoDefault;
}  // namespace

// Members are built in declaration order, and FrmDoodlix's constructor reads program.app, so the
// windows must stay declared after app.
Program::Program(ui::App& application)
    : app(application), api(application.Api()), frmDoodlix(*this), frmAboutDoodlix(*this) {}

void Program::Main() {
  IsFirstInstance();
  try {
    if (IsConfigureSwitch(app.Command())) {
      SetPointer(kHourglass);
      // ShowForm's "About" case returns at once while this is set, so in this mode it cannot
      // replace the about window with the saver.
      v.gConfigMode = kTrue;
      // Touching the window loads it (its Load handler runs first); the shorter height cuts off the
      // countdown line at the bottom.
      frmAboutDoodlix.SetHeight(kConfigureHeightTwips);
      api.SetWindowPos(frmAboutDoodlix.hWnd(), ui::kHwndTopmost, 0, 0, 0, 0, ui::kSwpShowWindow);
      frmAboutDoodlix.tmrEnd.SetEnabled(false);
      api.sndPlaySound("TADA.WAV", kSoundFlags);
    } else {
      app.DoEvents();
      SetPointer(kHourglass);
      ShowForm("Main");
    }
  } catch (const ui::RuntimeError&) {
    SetPointer(kDefaultPointer);
    SetCursorState("On");
    app.End();
  }
}

void Program::IsFirstInstance() {
  if (app.PrevInstance()) app.End();
}

// Any kind other than kHourglass gives the default pointer.
void Program::SetPointer(std::int16_t kind) {
  app.Screen().SetMousePointer(kind == kHourglass ? kHourglass : kDefaultPointer);
}

// From a count of 0, "Off" takes one call, to -1; "On" from there takes three, through 0 and 1 to
// 2.
void Program::SetCursorState(CursorStateWord state) {
  const ShowCursorCall call = [this](bool show) { return api.ShowCursor(show ? kTrue : kFalse); };
  if (state == "On") {
    DriveCursorOn(call);
  } else if (state == "Off") {
    DriveCursorOff(call);
  }
}

void Program::ShowForm(FormWord which) {
  if (which == "Main") {
    // Set before Show because Form_MouseMove ignores moves until Form_Paint clears it. From a
    // second showing on, gSaverPainted is still 1, so this flag alone holds moves back.
    v.gSaverStarting = 1;
    v.gAboutAnimToggle = 0;
    api.SetSysModalWindow(frmDoodlix.hWnd());
    frmDoodlix.Show();
    v.gRestartCountdown = 1;
  } else if (which == "About") {
    if (v.gConfigMode != kFalse) return;
    SetPointer(kHourglass);
    v.gSaverStarting = 1;
    frmAboutDoodlix.Hide();
    v.gAboutAnimToggle = 0;
    SetCursorState("Off");
    api.SetSysModalWindow(frmDoodlix.hWnd());
    frmDoodlix.Show();
    frmAboutDoodlix.Unload();
    v.gRestartCountdown = 1;
  }
}

// Can run inside tmrDoodlix_Timer's DoEvents, which is why that tick checks the window again
// afterwards. All use of frmDoodlix comes before Unload, since touching it later would load it
// again.
void Program::EndSaver() {
  SetPointer(kHourglass);
  frmDoodlix.tmrDoodlix.SetEnabled(false);
  frmDoodlix.Cls();
  SetCursorState("On");
  frmDoodlix.Unload();
  frmAboutDoodlix.Show();
}

void Program::SetCaptions(CaptionWord which) {
  if (which == "Doodlix") {
    frmDoodlix.SetCaption(kProductName);
  } else if (which == "About") {
    // Both texts are character pointers, so one must become a std::string before + can join them.
    frmAboutDoodlix.SetCaption(std::string("About ") + kProductName);
    frmAboutDoodlix.lblScreenVersion.SetCaption(std::string(kProductName) + " " + kVersionText);
    frmAboutDoodlix.lblABCopyRight.SetCaption(kOwnershipNotice);
    frmAboutDoodlix.lblReserved.SetCaption(kRightsReserved);
  }
}

}  // namespace doodlix
