// destroy-hook.dll, for the Wine tests: a message hook that the Settings stand-in sets on the
// saver's thread ("destroy-window" there). Windows loads it into the saver's process, where the
// hook destroys the window that a posted "DoodlixTestDestroyWindow" message names, on the
// window's own thread, as the system destroys a window: the program itself is not asked.
#include <windows.h>

extern "C" __declspec(dllexport) LRESULT CALLBACK DestroyHook(int code, WPARAM wp, LPARAM lp) {
  static const UINT kDestroyMessage = RegisterWindowMessageW(L"DoodlixTestDestroyWindow");
  auto* m = reinterpret_cast<MSG*>(lp);
  if (code == HC_ACTION && wp == PM_REMOVE && m != nullptr && m->message == kDestroyMessage && m->hwnd != nullptr) {
    const HWND target = m->hwnd;
    m->message = WM_NULL;  // the program never sees the request
    DestroyWindow(target);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}
