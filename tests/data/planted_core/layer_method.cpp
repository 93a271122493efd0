// A core file that draws past its controls with the form's own target; it must not compile.
#include "ui/form.h"

void Draw(ui::Form& form) { form.target(); }
