// Which keys produce a character (KeyPress) as well as going down (KeyDown), the way Windows 3.x
// decides it. Every host uses this, so a key behaves the same in tests and on every desktop.
#pragma once

namespace ui {

// The character code that the key produces, or -1 for none.
// key_code: virtual-key code; shift: 1 Shift + 2 Ctrl + 4 Alt; text: the character the keyboard
// layout gives for the key with the current Shift state, or 0 when it gives none.
// Printable characters, Enter (13), Esc (27), Backspace (8), Tab (9) and Ctrl+letter (1 to 26)
// produce one; arrows, function keys, Shift, Ctrl or Alt alone, and anything with Alt do not.
int CharCodeFor(int key_code, int shift, char32_t text);

}  // namespace ui
