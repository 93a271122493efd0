// The invariant checker. Each rule keeps a little state from the trace (which windows are loaded,
// what the countdown shows, which tick is running) and reads the session only for what the trace
// does not carry (window sizes, the OK button's place, what the text boxes show now).
#include "tests/fuzz/invariants.h"

#include "ui/layer/layer.h"

#include <variant>

#include "startup/program.h"
#include "ui/layer/control_side.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/layer/form_side.h"

namespace doodlix::fuzz {

namespace {

// OnRecord feeds each trace record into a small model of the program (loaded windows, countdown,
// pointer, current tick) and calls Fail where a record contradicts it. The step calls frame the
// records: AfterStart once after the start line, then BeforeStep and AfterStep around each later
// line, with InjectedKeys in between for keys typed inside a tick. BeforeStep takes a snapshot and
// clears the flags of the last step, the records raise them again, and AfterStep judges the
// result, so this order must be kept.
constexpr const char* kSaver = "frmDoodlix";
constexpr const char* kAbout = "frmAboutDoodlix";
constexpr int kLongOutTicksToEnd = 10;
// Measured from the about window's load: 55 appears after 1 s, 01 after 55 s, and the tick one
// second later ends the program.
constexpr std::int64_t kCountdownEndMs = 56000;
constexpr std::int64_t kConfigureEndMs = 300000;
constexpr int kMovesToEnd = 9;

// A missing field and a field of another type both give the fallback, so a malformed record
// reaches the rules as an ordinary mismatch and does not throw.
std::string StrOr(const ui::TraceRecord& r, std::string_view field, std::string fallback = {}) {
  const ui::TraceValue* v = r.Find(field);
  const auto* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
  return s != nullptr ? *s : fallback;
}

std::int64_t IntOr(const ui::TraceRecord& r, std::string_view field, std::int64_t fallback) {
  const ui::TraceValue* v = r.Find(field);
  const auto* i = v != nullptr ? std::get_if<std::int64_t>(v) : nullptr;
  return i != nullptr ? *i : fallback;
}

bool BoolOr(const ui::TraceRecord& r, std::string_view field, bool fallback) {
  const ui::TraceValue* v = r.Find(field);
  const auto* b = v != nullptr ? std::get_if<bool>(v) : nullptr;
  return b != nullptr ? *b : fallback;
}

// A field that is absent counts as null too.
bool IsNull(const ui::TraceRecord& r, std::string_view field) {
  const ui::TraceValue* v = r.Find(field);
  return v == nullptr || std::holds_alternative<ui::Null>(*v);
}

// A null step, as during start, is no input; neither is a wait.
bool IsInputStep(const ui::sim::Step* step) {
  if (step == nullptr) return false;
  using C = ui::sim::Command;
  return step->command == C::kKey || step->command == C::kMove || step->command == C::kClick ||
         step->command == C::kDblClick;
}

bool IsModifierKey(const ui::InputEvent& e) {
  return e.key_code == ui::key::kShift || e.key_code == ui::key::kControl || e.key_code == ui::key::kMenu;
}

// The keys that press the about window's OK: Enter or Space on the focused button, Alt+O, and the
// Ctrl+Shift+Q command.
bool PressesOk(const ui::InputEvent& e) {
  const bool ctrl = (e.shift & ui::kCtrlMask) != 0, alt = (e.shift & ui::kAltMask) != 0;
  // Shift is not tested here, so Shift+Enter counts as pressing OK as well.
  if ((e.key_code == ui::key::kReturn || e.key_code == ui::key::kSpace) && !ctrl && !alt) return true;
  if (e.key_code == 'O' && alt && !ctrl) return true;
  // The whole mask must match: with Alt held as well, Q is no longer the command.
  return e.key_code == 'Q' && e.shift == ui::kShiftMask + ui::kCtrlMask;
}

// AfterStep holds only this key against the snapshot from BeforeStep, since the first real key may
// already change which window gets the rest. Null when the line has modifiers alone.
const ui::InputEvent* FirstNonModifier(const ui::sim::Step& step) {
  for (const ui::InputEvent& e : step.keys)
    if (!IsModifierKey(e)) return &e;
  return nullptr;
}

// "01" to "55": two digits, nothing else.
int CounterValue(const std::string& text) {
  // -1 stands for everything that is no valid count: "7" has one digit, "00" and "56" are out of
  // range.
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
  const int n = (text[0] - '0') * 10 + (text[1] - '0');
  return n >= 1 && n <= 55 ? n : -1;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

bool IsConfigureMode(const std::string& command_line) {
  std::string_view s = command_line;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // The comparison is exact once blanks and tabs are trimmed: " /c " is configure mode, "/c x" is
  // not.
  return s == "/c" || s == "/C";
}

// configure_ is computed from facts_, as the parameter has been moved from by then; facts_ must
// therefore stay declared before configure_ in the class.
InvariantChecker::InvariantChecker(doodlix::sim::Session& session, RunFacts facts)
    : session_(session), facts_(std::move(facts)), configure_(IsConfigureMode(facts_.command_line)) {}

void InvariantChecker::Fail(const std::string& rule, const std::string& detail) {
  // An ignored rule is dropped before it is stored, so it uses up none of the places below.
  if (ignored_.count(rule) != 0) return;
  // The first few are what matters; a broken rule tends to repeat on every record after.
  if (violations_.size() < 20) violations_.push_back({rule, detail});
}

void InvariantChecker::Fail(const std::string& rule, const ui::TraceRecord& record,
                            const std::string& detail) {
  // records_ is raised before any rule runs, so the number counts from 1 and includes the record
  // at fault.
  Fail(rule, "record " + std::to_string(records_) + " " + ui::ToJsonLine(record) + ": " + detail);
}

std::string InvariantChecker::FormOf(const std::string& name) {
  // The map is filled on the first lookup after the session has started and then kept. Forms are
  // entered under their own names beside their controls, because a blit may name either; an
  // unknown name gives an empty string.
  if (form_of_.empty() && session_.Started()) {
    for (ui::Form* form : LayerOf(session_.app()).forms()) {
      form_of_[form->Name()] = form->Name();
      for (ui::Control* control : ui::FormSide::Controls(*form)) form_of_[control->Name()] = form->Name();
    }
  }
  const auto it = form_of_.find(name);
  return it == form_of_.end() ? std::string{} : it->second;
}

bool InvariantChecker::AboutVisible() {
  // Started() is asked first so that program() is reached only in a started session.
  return session_.Started() && session_.program().frmAboutDoodlix.Visible();
}

bool InvariantChecker::SaverVisible() {
  return session_.Started() && session_.program().frmDoodlix.Visible();
}

std::optional<ui::Rect> InvariantChecker::OkButtonOnScreen() {
  if (!AboutVisible()) return std::nullopt;
  FrmAboutDoodlix& about = session_.program().frmAboutDoodlix;
  const ui::Rect client = ui::FormSide::ClientPx(about);
  const ui::Rect b = ui::ControlSide::BoundsPx(about.cmdOk);
  // The button's place is relative to the client area, so it is shifted to the screen: a client at
  // 100,80 and a button at 10,20 give 110,100. Clipping to the client leaves out any part of the
  // button that a small window cuts off, where a click cannot hit it.
  return ui::Rect{client.x + b.x, client.y + b.y, b.w, b.h}.Intersect(client);
}

void InvariantChecker::OnRecord(const ui::TraceRecord& r) {
  // The phase stays at kStart until AfterStart moves it on; EndCause uses it to tell an end during
  // start-up from one during a step.
  if (phase_ == Phase::kBeforeStart) phase_ = Phase::kStart;
  ++records_;
  // ended_ is set in OnEnd, further down this call, so the end record itself passes and whatever
  // follows it, a second end included, is reported.
  if (ended_) Fail("nothing after end", r, "a record after the program's end");
  if (r.t < last_t_)
    Fail("time goes on", r, "time went back from " + std::to_string(last_t_) + " ms");
  // Taken over even after a backward jump, so one jump is reported once and not again on each
  // later record. Equal times are allowed.
  last_t_ = r.t;

  const std::string& ev = r.ev;
  if (ev == "input") {
    // From here on, what happens is put down to the input and not to the tick. No record marks the
    // end of a tick, so tick_ keeps its name until an input, another tmrDoodlix or tmrEnd tick, or
    // the end.
    tick_.clear();
  } else if (ev == "tick") {
    OnTick(r);
  } else if (ev == "load") {
    OnLoad(r);
  } else if (ev == "unload") {
    OnUnload(r);
  } else if (ev == "show") {
    const std::string form = StrOr(r, "form");
    // Lets EndCause accept an OK key typed in the same line that brought the window up, which the
    // snapshot from BeforeStep would miss.
    if (form == kAbout) about_shown_in_step_ = true;
    // A saver that is shown but not yet painted does not count moves; BeforeStep waits for the
    // paint record.
    if (form == kSaver) saver_painted_ = false;
  } else if (ev == "paint" || ev == "cls" || ev == "caption" || ev == "move") {
    const std::string form = StrOr(r, "form");
    if (!Loaded(form)) Fail("no drawing on a closed window", r, form + " is not loaded");
    if (ev == "paint" && form == kSaver) saver_painted_ = true;
  } else if (ev == "blit") {
    OnBlit(r);
  } else if (ev == "text") {
    OnText(r);
  } else if (ev == "picture" || ev == "focus") {
    const std::string control = StrOr(r, "control");
    const std::string form = FormOf(control);
    if (!Loaded(form)) Fail("no drawing on a closed window", r, control + "'s window is not loaded");
    if (ev == "picture" && control == "picUfoGo") {
      // Any other image sets the emblem going again; while it is stopped, OnBlit reports each
      // drawing onto it.
      emblem_stopped_ = StrOr(r, "image") == "picShmiley";
      if (emblem_stopped_) ++reached_["emblem stopped"];
    }
  } else if (ev == "pointer") {
    last_pointer_ = std::to_string(IntOr(r, "value", -1));
  } else if (ev == "ShowCursor") {
    cursor_count_ = IntOr(r, "count", cursor_count_);
  } else if (ev == "msgbox") {
    // Keys injected into a tick count as a key line, so a box may also come up during a wait if
    // such keys were typed.
    if ((step_ == nullptr || step_->command != ui::sim::Command::kKey) && injected_.empty())
      Fail("message boxes only on keys", r, "a message box outside a key line");
    if (StrOr(r, "text") == "Exit Windows?" && IntOr(r, "answer", 0) == ui::kIdYes) yes_to_exit_box_ = true;
  } else if (ev == "ExitWindows") {
    if (!yes_to_exit_box_)
      Fail("ExitWindows only after yes", r, "ExitWindows was called without a Yes to \"Exit Windows?\"");
    // One Yes allows one call: a second ExitWindows needs a new Yes, and BeforeStep drops a Yes
    // left over from an earlier line.
    yes_to_exit_box_ = false;
    if (BoolOr(r, "result", false)) {
      exit_windows_true_ = true;
    } else {
      ++reached_["ExitWindows refused"];
    }
  } else if (ev == "end") {
    OnEnd(r);
  }

  // These are set after the handlers have run, because OnEnd needs the record before the end; set
  // any earlier, the end would be seen as its own predecessor.
  prev_ev_ = ev;
  prev_name_ = ev == "tick" ? StrOr(r, "name") : StrOr(r, "form");
  prev_exit_windows_true_ = ev == "ExitWindows" && BoolOr(r, "result", false);
}

void InvariantChecker::OnTick(const ui::TraceRecord& r) {
  const std::string name = StrOr(r, "name");
  const std::string form = FormOf(name);
  if (!Loaded(form)) Fail("no timer of a closed window", r, "the timer's window " + form + " is not loaded");
  // The counter and its word arrive as two text records and disagree for a moment in between, so
  // the pair is compared at the next tick or after the step, not on each text.
  if (Loaded(kAbout)) CheckCountdownPair("at " + std::to_string(r.t) + " ms");
  if (name == "tmrDoodlix" || name == "tmrEnd") {
    tick_ = name;
    unloaded_in_tick_.clear();
    stamps_in_tick_ = 0;
    // The counter still shows what the previous tick left, so 01 here means this tick has to end
    // the program. EndCause and AfterStep both rely on the flag.
    if (name == "tmrEnd" && counter_ == "01") final_tick_seen_ = true;
  } else if (name == "TmrLongOut") {
    ++long_out_ticks_;
    // The 10th tick itself is allowed here, and the 11th is reported; a 10th tick that fails to
    // end the program is caught by AfterStep.
    if (long_out_ticks_ > kLongOutTicksToEnd)
      Fail("long time-out ends on the 10th tick", r,
           "long time-out tick " + std::to_string(long_out_ticks_) + " came; the 10th should have ended the program");
  } else if (name == "tmrMCReset") {
    moves_ = 0;
  } else if (name == "tmrPause") {
    ++reached_["pause between pages"];
  }
}

void InvariantChecker::OnLoad(const ui::TraceRecord& r) {
  const std::string form = StrOr(r, "form");
  if (Loaded(form)) Fail("load and unload pair up", r, form + " was loaded already");
  // A wait line brings no input of its own, so a window may open during it only if keys were
  // injected into one of its ticks.
  if (step_ != nullptr && step_->command == ui::sim::Command::kWait && injected_.empty())
    Fail("windows change only on input", r, form + " opened while only time passed");
  if (!tick_.empty() && unloaded_in_tick_.count(form) != 0 && !IsInputStep(step_)) {
    // Each key typed during the tick may account for one reopening: a character for the about
    // window (it ends the saver), Ctrl+Shift+R for the saver.
    int& causes = form == kSaver ? saver_causes_ : about_causes_;
    // Each reopening uses up one cause: two injected characters let the about window reopen twice,
    // and a third time is reported.
    if (causes > 0) {
      --causes;
      ++reached_["window reopened in a tick by input"];
    } else {
      Fail("a tick never reopens a closed window", r,
           form + " was closed and opened again inside one " + tick_ + " tick, with no input to ask for it");
    }
  }
  if (configure_ && form == kSaver)
    Fail("configure mode shows the about window alone", r, "the saver window opened in configure mode");
  // Only the first load is held against the command line; later ones follow from what the user
  // does.
  if (loads_ == 0 && form != (configure_ ? kAbout : kSaver))
    Fail("the command line picks the window", r,
         std::string("the first window should be ") + (configure_ ? kAbout : kSaver) + " for command line " +
             Quote(facts_.command_line));
  if (loads_ > 0 && form == kSaver) ++reached_["saver shown again"];
  ++loads_;
  loaded_.insert(form);
  if (form == kAbout) {
    about_loaded_at_ = r.t;
    // A single blank is the text of both boxes before the countdown begins, and a last_count_ of 0
    // makes OnText expect 55 first.
    counter_ = seconds_ = " ";
    last_count_ = 0;
    emblem_stopped_ = false;
  } else if (form == kSaver) {
    moves_ = 0;
    saver_painted_ = false;
    last_stamp_or_load_ = r.t;
  }
}

void InvariantChecker::OnUnload(const ui::TraceRecord& r) {
  const std::string form = StrOr(r, "form");
  if (!Loaded(form)) Fail("load and unload pair up", r, form + " was not loaded");
  if (step_ != nullptr && step_->command == ui::sim::Command::kWait && injected_.empty())
    Fail("windows change only on input", r, form + " closed while only time passed");
  loaded_.erase(form);
  // Remembered until the next tmrDoodlix or tmrEnd tick, so that OnLoad can tell when the same
  // form comes back within one tick.
  if (!tick_.empty()) unloaded_in_tick_.insert(form);
  if (form == kSaver) step_unloaded_saver_ = true;
  if (form == kAbout) {
    // -1 means the about window is not open, which switches off the timing checks that count from
    // its opening.
    about_loaded_at_ = -1;
    about_unloaded_in_step_ = true;
  }
}

void InvariantChecker::OnBlit(const ui::TraceRecord& r) {
  // A blit reads one surface and writes another, so both owners must be loaded. A null handle has
  // no name to look up and is reported on its own.
  for (const char* side : {"dst", "src"}) {
    if (IsNull(r, side)) {
      Fail("no drawing on a closed window", r, std::string(side) + " is a handle of no window");
      continue;
    }
    const std::string name = StrOr(r, side);
    const std::string form = FormOf(name);
    if (!Loaded(form)) Fail("no drawing on a closed window", r, name + "'s window is not loaded");
  }
  const std::string dst = StrOr(r, "dst");
  if (dst == kSaver) {
    // An input record clears tick_, so a stamp drawn in answer to input is reported here too.
    if (tick_ != "tmrDoodlix") Fail("stamps come from the animation timer", r, "a stamp outside a tmrDoodlix tick");
    if (++stamps_in_tick_ > 1) Fail("one stamp per tick", r, "a second stamp in one tmrDoodlix tick");
    // A saver reopened on its lower track stamps its still empty buffer (no image, design size
    // 33 x 33) once: that leaves no mark, and is what the animation does.
    const bool empty_buffer = IsNull(r, "image") && IntOr(r, "w", -1) == 33 && IntOr(r, "h", -1) == 33;
    if (!empty_buffer && (IntOr(r, "w", -1) != 34 || IntOr(r, "h", -1) != 34))
      Fail("stamps are 34 x 34", r, "a stamp of another size");
    // Opening the saver counts like a stamp: after a load at 1000 ms, a first stamp at 1100 passes
    // and one at 1099 does not. Only the shortest gap is checked, so a late stamp is no violation.
    if (r.t - last_stamp_or_load_ < 100)
      Fail("stamps come every 100 ms", r,
           "a stamp " + std::to_string(r.t - last_stamp_or_load_) + " ms after the saver opened or last stamped");
    last_stamp_or_load_ = r.t;
    FrmDoodlix& saver = session_.program().frmDoodlix;
    // A row's first stamps go to x 15 or 20 and a page's first lower stamp to y 41, whatever the
    // size, and are clipped: the rule holds for windows large enough to show them.
    if (saver.IsLoaded() && saver.ScaleWidth() > 20 && saver.ScaleHeight() > 41) {
      const int sw = saver.ScaleWidth(), sh = saver.ScaleHeight();
      const std::int64_t x = IntOr(r, "x", -1), y = IntOr(r, "y", -1);
      // Both far edges are included: x may equal the width and y the height, where the stamp is
      // clipped away entirely.
      if (x < 0 || x > sw || y < 0 || y > sh)
        Fail("stamps start inside the page", r,
             "stamp at " + std::to_string(x) + "," + std::to_string(y) + " on a " + std::to_string(sw) +
                 " x " + std::to_string(sh) + " window");
    }
  } else if (dst == "picUfoGo" && emblem_stopped_) {
    Fail("a stopped emblem stays still", r, "the emblem was drawn on while stopped");
  }
}

void InvariantChecker::OnText(const ui::TraceRecord& r) {
  const std::string control = StrOr(r, "control"), text = StrOr(r, "text");
  const std::string form = FormOf(control);
  if (!Loaded(form)) Fail("no drawing on a closed window", r, control + "'s window is not loaded");
  if (form == kAbout && text == "00") Fail("the about window never shows 00", r, control + " shows 00");
  if (control == "txtCounter") {
    if (text != " ") {
      const int n = CounterValue(text);
      if (n < 0) Fail("the countdown shows 55 to 01", r, "the counter shows " + Quote(text));
      if (configure_) Fail("configure mode has no countdown", r, "the counter shows " + Quote(text));
      // A malformed text was reported above and leaves last_count_ alone, so the next good number
      // is still compared with the last good one.
      if (n > 0) {
        // After 01 the expected number is 0, which no valid text matches, so anything shown after
        // 01 is reported as well.
        const int expected_next = last_count_ == 0 ? 55 : last_count_ - 1;
        if (n != expected_next)
          Fail("the countdown shows 55 to 01", r,
               "expected " + std::to_string(expected_next) + " after " + std::to_string(last_count_) + ", came " + text);
        if (about_loaded_at_ >= 0) {
          const std::int64_t since = r.t - about_loaded_at_;
          // The number must appear on a full second and match it. With the window opened at 2000
          // ms, 55 is due at 3000 (56 - 1) and 01 at 57000 (56 - 55); a text at 3010 fails on the
          // remainder.
          if (since % 1000 != 0 || 56 - since / 1000 != n)
            Fail("the countdown counts seconds", r,
                 text + " shown " + std::to_string(since) + " ms after the about window opened");
        }
        // Taken over even when it was out of turn, so one skipped number gives one report and
        // counting goes on from there.
        last_count_ = n;
      }
    }
    counter_ = text;
  } else if (control == "txtSeconds") {
    if (text != " " && text != "seconds." && text != "second.")
      Fail("the countdown shows 55 to 01", r, "the seconds word is " + Quote(text));
    seconds_ = text;
  }
}

void InvariantChecker::CheckCountdownPair(const std::string& when) {
  // A blank counter goes with a blank word, 01 with the singular, and everything else with the
  // plural.
  const char* expected = counter_ == " " ? " " : counter_ == "01" ? "second." : "seconds.";
  if (seconds_ != expected)
    Fail("\"second.\" only beside 01", when + ": the counter shows " + Quote(counter_) + " beside " +
                                           Quote(seconds_) + ", expected " + Quote(expected));
}

void InvariantChecker::CheckShownTexts() {
  FrmAboutDoodlix& about = session_.program().frmAboutDoodlix;
  if (!about.IsLoaded()) return;
  const std::string counter = about.txtCounter.Text(), seconds = about.txtSeconds.Text();
  // Compares the real text boxes with what the trace last set, which finds a text that changed
  // without a record or a record without a change.
  if (counter != counter_ || seconds != seconds_)
    Fail("the trace tells what is shown", "at " + std::to_string(session_.Now()) + " ms the text boxes show " +
                                              Quote(counter) + " " + Quote(seconds) + ", the trace last set " +
                                              Quote(counter_) + " " + Quote(seconds_));
  for (ui::Label* label : {&about.lblScreenVersion, &about.lblABCopyRight, &about.lblReserved, &about.Label16}) {
    if (label->Caption() == "00")
      Fail("the about window never shows 00", label->Name() + " shows 00 at " + std::to_string(session_.Now()) + " ms");
  }
  if (counter == "00" || seconds == "00")
    Fail("the about window never shows 00", "a text box shows 00 at " + std::to_string(session_.Now()) + " ms");
}

// The first fitting cause wins, and an empty string means that no allowed way fits. It reads state
// left by earlier records and by BeforeStep, so it has to run before OnEnd clears any of it.
std::string InvariantChecker::EndCause(const ui::TraceRecord& end) {
  (void)end;
  if (phase_ != Phase::kStep) {
    // A second copy must end with the end record as its very first; an end after any other record
    // is not put down to the other copy.
    if (facts_.other_copy && records_ == 1) return "other copy";
    if (!facts_.fail_window.empty()) return "start-up error";
    return {};
  }
  if (prev_ev_ == "ExitWindows" && prev_exit_windows_true_) return "ExitWindows";
  // The tick must directly precede the end and be exactly the 10th, so an earlier or later long
  // time-out tick explains nothing.
  if (prev_ev_ == "tick" && prev_name_ == "TmrLongOut" && long_out_ticks_ == kLongOutTicksToEnd)
    return "long time-out";
  // Three things must agree: the tmrEnd tick is still current, it came while 01 was shown, and the
  // record just before the end hides the about window.
  if (!configure_ && tick_ == "tmrEnd" && final_tick_seen_ && prev_ev_ == "hide" && prev_name_ == kAbout)
    return "countdown";
  if (step_ != nullptr && step_->command == ui::sim::Command::kKey && (step_about_visible_ || about_shown_in_step_)) {
    // Any key of the line may be the one that pressed OK, because earlier keys can have led to the
    // about window first; AfterStep is stricter and looks at the first key only.
    for (const ui::InputEvent& e : step_->keys)
      if (PressesOk(e)) return "OK";
  }
  if (injected_about_visible_ || about_shown_in_step_) {
    for (const ui::InputEvent& e : injected_)
      if (PressesOk(e)) return "OK";
  }
  if (step_ != nullptr &&
      (step_->command == ui::sim::Command::kClick || step_->command == ui::sim::Command::kDblClick) && step_ok_ &&
      step_ok_->Contains(static_cast<int>(step_->a), static_cast<int>(step_->b)))
    return "OK";
  if (!facts_.fail_window.empty() && !Loaded(facts_.fail_window)) return "window failure";
  return {};
}

void InvariantChecker::OnEnd(const ui::TraceRecord& r) {
  // Set here and compared later with session_.Ended(), so that a session which stops without an
  // end record, or the reverse, is noticed.
  ended_ = true;
  // Must come before tick_ is cleared: the countdown cause looks at it.
  const std::string cause = EndCause(r);
  tick_.clear();
  if (cause.empty())
    Fail("the program ends only in the allowed ways", r,
         "no allowed way fits; the record before was " + Quote(prev_ev_ + " " + prev_name_) + " in " +
             (step_ != nullptr ? Quote(step_->text) : std::string("start")));
  end_cause_ = cause;
  if (!cause.empty()) ++reached_["end: " + cause];
  // Only these ends leave from the about window, so only they are held to the pointer and cursor
  // rules; start-up errors and window failures are exempt.
  const bool from_about = cause == "OK" || cause == "countdown" || cause == "long time-out" || cause == "ExitWindows";
  if (from_about) {
    if (last_pointer_ != "0")
      Fail("the about window ends with the arrow", r, "the pointer is " + last_pointer_ + " at the end");
    // Windows shows the cursor as long as the ShowCursor count is 0 or more.
    if (cursor_count_ < 0)
      Fail("the about window ends with the cursor shown", r,
           "the ShowCursor count is " + std::to_string(cursor_count_) + " at the end");
  }
  // The end must fall on the exact millisecond: opened at 2000, the program ends at 58000.
  if (cause == "countdown" && about_loaded_at_ >= 0 && r.t != about_loaded_at_ + kCountdownEndMs)
    Fail("the countdown ends at 56 s", r,
         "ended " + std::to_string(r.t - about_loaded_at_) + " ms after the about window opened");
  // Unlike the countdown, this compares the program's own clock and not the time since the window
  // opened.
  if (cause == "long time-out" && configure_ && r.t != kConfigureEndMs)
    Fail("configure mode ends at 300 s", r, "the long time-out ended it at " + std::to_string(r.t) + " ms");
}

void InvariantChecker::AfterStart() {
  phase_ = Phase::kStep;
  const bool ended = session_.Ended();
  if (ended != ended_) Fail("the trace tells what is shown", "the session's end and the trace's end disagree");
  if (facts_.other_copy) {
    if (!ended || records_ != 1)
      Fail("a second copy ends at once", "with another copy running the trace should be one end record, it has " +
                                             std::to_string(records_) + " records" +
                                             (ended ? "" : " and the program still runs"));
    // With another copy running there is no window to look for, so the checks below do not apply.
    return;
  }
  if (ended && facts_.fail_window.empty()) Fail("the program ends only in the allowed ways", "it ended at start");
  if (!ended) {
    const int shown = (SaverVisible() ? 1 : 0) + (AboutVisible() ? 1 : 0);
    if (shown != 1) Fail("one window is shown", std::to_string(shown) + " windows are shown after start");
  }
}

void InvariantChecker::BeforeStep(const ui::sim::Step& step) {
  // Only the address is kept, so the step must outlive the call until AfterStep lets go of it.
  step_ = &step;
  step_start_t_ = session_.Now();
  step_about_visible_ = AboutVisible();
  step_saver_visible_ = SaverVisible();
  // Measured before the step runs, because the click itself may close the window and take the
  // button's place with it.
  step_ok_ = step_about_visible_ ? OkButtonOnScreen() : std::nullopt;
  step_unloaded_saver_ = false;
  about_unloaded_in_step_ = false;
  about_shown_in_step_ = false;
  yes_to_exit_box_ = false;
  exit_windows_true_ = false;
  final_tick_seen_ = false;
  step_move_number_ = 0;
  injected_.clear();
  injected_about_visible_ = false;
  saver_causes_ = about_causes_ = 0;
  if (step.command == ui::sim::Command::kKey && step_saver_visible_) moves_ = 0;  // a key clears the count
  // The count is raised first, so the number is 1 for the first move after a clear. It stays 0 for
  // moves that do not count, and AfterStep then skips the rule.
  if (step.command == ui::sim::Command::kMove && step_saver_visible_ && saver_painted_) step_move_number_ = ++moves_;
}

void InvariantChecker::InjectedKeys(const std::vector<ui::InputEvent>& events) {
  if (SaverVisible()) moves_ = 0;  // the saver's key handler clears the count
  // Only ever set, not cleared, here: several batches of keys can come in one step, and one that
  // met the about window is enough for EndCause.
  if (AboutVisible()) injected_about_visible_ = true;
  for (const ui::InputEvent& e : events) {
    injected_.push_back(e);
    // A char_code of 0 or more marks a key that types a character. These tallies are the causes
    // OnLoad uses up when a window reopens in a tick.
    if (e.char_code >= 0) ++about_causes_;
    if (e.key_code == 'R' && e.shift == ui::kShiftMask + ui::kCtrlMask) ++saver_causes_;
  }
  ++reached_["input inside a tick"];
}

void InvariantChecker::AfterStep(const ui::sim::Step& step) {
  using C = ui::sim::Command;
  const std::int64_t now = session_.Now();
  const std::string at = Quote(step.text) + " (line " + std::to_string(step.line) + ", " +
                         std::to_string(step_start_t_) + " ms): ";
  if (now < step_start_t_) Fail("time goes on", at + "the clock went back to " + std::to_string(now) + " ms");
  // A wait must move the clock by exactly its length, unless the program ended on the way.
  if (step.command == C::kWait && !session_.Ended() && now != step_start_t_ + step.a)
    Fail("time goes on", at + "the clock is at " + std::to_string(now) + " ms after the wait");
  if (session_.Ended() != ended_) Fail("the trace tells what is shown", at + "the session's end and the trace's end disagree");

  // What must have happened.
  if (exit_windows_true_) ++reached_["ExitWindows accepted"];
  if (final_tick_seen_) ++reached_["tick after 01"];
  if (long_out_ticks_ >= kLongOutTicksToEnd && step.command == C::kWait) ++reached_["10th long time-out tick"];
  // The flag is raised during the step and judged here, because the end record comes after the
  // ExitWindows record.
  if (exit_windows_true_ && !ended_) Fail("ExitWindows accepted ends", at + "the session agreed to end, the program goes on");
  if (long_out_ticks_ >= kLongOutTicksToEnd && !ended_)
    Fail("long time-out ends on the 10th tick", at + "10 long time-out ticks came and the program goes on");
  // Unless keys typed inside that tick closed the about window first (Ctrl+Shift+R wins the race).
  if (final_tick_seen_ && !ended_ && !configure_ && !(about_unloaded_in_step_ && !injected_.empty()))
    Fail("the countdown ends at 56 s", at + "a tmrEnd tick came after 01 and the program goes on");
  if (!configure_ && about_loaded_at_ >= 0 && now >= about_loaded_at_ + kCountdownEndMs) ++reached_["56 s in the about window"];
  // Catches a countdown that stalls without ever reaching 01, which the tick rule above cannot
  // see.
  if (!configure_ && about_loaded_at_ >= 0 && !ended_ && now >= about_loaded_at_ + kCountdownEndMs)
    Fail("the countdown ends at 56 s", at + "the about window has been open since " + std::to_string(about_loaded_at_) +
                                           " ms and the program goes on at " + std::to_string(now) + " ms");
  if (configure_ && !ended_ && now >= kConfigureEndMs)
    Fail("configure mode ends at 300 s", at + "the program goes on at " + std::to_string(now) + " ms");
  if ((step.command == C::kClick || step.command == C::kDblClick) && step_ok_ &&
      step_ok_->Contains(static_cast<int>(step.a), static_cast<int>(step.b))) {
    ++reached_["click on OK"];
    if (!ended_) Fail("OK ends the program", at + "a click on the OK button and the program goes on");
  }
  if (step.command == C::kKey) {
    const ui::InputEvent* first = FirstNonModifier(step);
    // Needs the about window to have been visible before the line; a key that pressed OK on a
    // window opened later in the line is left unjudged.
    if (first != nullptr && step_about_visible_ && PressesOk(*first)) {
      ++reached_["key pressing OK"];
      if (!ended_) Fail("OK ends the program", at + "the first key presses OK and the program goes on");
    }
    if (first != nullptr && step_saver_visible_ && first->char_code >= 0) {
      ++reached_["character on the saver"];
      // A program that ended has closed its saver too, with or without an unload record.
      if (!step_unloaded_saver_ && !ended_) Fail("a character ends the saver", at + "the saver window is still open");
    }
  }
  if (step_move_number_ > 0) {
    ++reached_[step_move_number_ >= kMovesToEnd ? "9th move on the saver" : "1st to 8th move on the saver"];
    const bool saver_ended = step_unloaded_saver_ || ended_;
    if (step_move_number_ >= kMovesToEnd && !saver_ended)
      Fail("the 9th move ends the saver", at + "move " + std::to_string(step_move_number_) +
                                              " since the count was cleared, and the saver is still open");
    // The rule works in both directions: move 9 has to end the saver, and moves 1 to 8 must not.
    if (step_move_number_ < kMovesToEnd && saver_ended)
      Fail("the 9th move ends the saver", at + "the saver ended on move " + std::to_string(step_move_number_));
  }
  // A saver opened again later starts with a fresh count.
  if (step_unloaded_saver_) moves_ = 0;

  // What must hold while the program runs.
  if (!ended_) {
    const int shown = (SaverVisible() ? 1 : 0) + (AboutVisible() ? 1 : 0);
    // Judged only once the step is over, as switching from one window to the other can pass
    // through neither or both.
    if (shown != 1) Fail("one window is shown", at + std::to_string(shown) + " windows are shown afterwards");
    if (Loaded(kAbout)) {
      CheckShownTexts();
      CheckCountdownPair(at);
    }
  }
  // The step belongs to the caller; with null here, a record that comes between steps is not held
  // against the rules of the finished one.
  step_ = nullptr;
}

}  // namespace doodlix::fuzz
