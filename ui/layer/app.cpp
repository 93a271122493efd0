// The program object: what the program calls, handed to the layer.
#include "ui/app.h"

#include "ui/layer/layer.h"
#include "ui/winapi.h"

namespace ui {

// The screen object describes the primary monitor, where dialogs are placed; the saver window covers
// all monitors through its maximized state instead.
int ScreenObject::Width() const { return PixelsToTwips(LayerOf(app_).host().PrimaryArea().w); }
int ScreenObject::Height() const { return PixelsToTwips(LayerOf(app_).host().PrimaryArea().h); }

void ScreenObject::SetMousePointer(int value) {
  constexpr int kHourglass = 11;
  LayerOf(app_).Trace("pointer", {{"value", std::int64_t{value}}});
  LayerOf(app_).host().SetPointerShape(value == kHourglass ? PointerShape::kHourglass : PointerShape::kArrow);
}

App::App(Host& host, std::string command_line, TraceSink* trace)
    : command_line_(std::move(command_line)),
      layer_(std::make_unique<Layer>(*this, host, trace)),
      screen_(*this),
      api_(std::make_unique<WinApi>(*this)) {}

App::~App() = default;

bool App::PrevInstance() { return layer_->host().AnotherCopyRunning(); }

void App::End() { layer_->End(); }

[[gnu::hot]] void App::DoEvents() { layer_->DispatchPending(); }

void App::Beep() {
  layer_->Trace("beep");
  layer_->host().RingBell();
}

int App::MsgBox(std::string_view prompt, int style, std::string_view title) {
  return layer_->MsgBox(prompt, style, title);
}

}  // namespace ui
