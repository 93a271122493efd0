// A core file that reaches the drawing target through a public header; it must not compile.
#include "ui/controls.h"

void Draw(ui::PictureBox& box) { box.form(); ui::DrawTarget* target = nullptr; target->FillRect({}, 0); }
