// A stand-in for Windows' Screen Saver Settings, for the Wine tests: a dialog-like window with a
// 152 x 112 preview picture, from which it starts DOODLIX.SCR with the command lines Windows uses
// and answers questions about what happened (is the dialog enabled, who owns the saver's windows,
// did the saver end, and when).
//
//   settings-standin.exe PATH\DOODLIX.SCR
//
// Commands come one a line on standard input; each gets one line of answer on standard output:
//   run ARGS         start the saver with ARGS, where {settings}, {preview} and {dead} become the
//                    handles of the dialog, the preview picture and a window that no longer exists
//                    -> "started pid=N" (its Windows process id, which names its record)
//   state            -> "enabled=0|1 preview=X,Y,W,H children=WxH/VISIBLE;... windows=TITLE/OWNER/VISIBLE;...
//                        foreground=settings|saver|other exited=0|1 code=N"
//   resize W H       give the preview picture a client area of W x H     -> "resized"
//   destroy preview  destroy the preview picture (the saver's parent in the preview)
//   destroy settings destroy the whole dialog
//   destroy-window TITLE  destroy the saver's top-level window TITLE (blanks written "+") on its
//                    own thread, through destroy-hook.dll beside this program, as the system
//                    would                                 -> "destroying" or "error ..."
//   wait-exit MS     wait up to MS ms for the saver to end -> "exited code=N after=MS" or "running"
//   quit             end the stand-in (after ending the saver, if it still runs)
// OWNER is "settings", "none" or "other"; blanks in a TITLE are written "+"; X, Y are the
// preview's client corner on the screen.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kClass[] = L"DoodlixSettingsStandIn";
constexpr wchar_t kPreviewClass[] = L"DoodlixSettingsStandInPreview";
constexpr UINT kCommandMessage = WM_APP + 1;
constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;

DWORD g_main_thread = 0;
HWND g_settings = nullptr;
HWND g_preview = nullptr;
HWND g_dead = nullptr;
std::wstring g_saver_path;
PROCESS_INFORMATION g_saver{};
bool g_saver_started = false;

void Answer(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Decimal(HWND h) { return std::to_string(reinterpret_cast<std::uintptr_t>(h)); }

std::wstring Wide(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string Utf8(const std::wstring& s) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  }
  return out;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

bool SaverRunning() {
  return g_saver_started && WaitForSingleObject(g_saver.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD SaverExitCode() {
  DWORD code = 0;
  if (g_saver_started) GetExitCodeProcess(g_saver.hProcess, &code);
  return code;
}

void EndSaver() {
  if (!g_saver_started) return;
  if (SaverRunning()) {
    TerminateProcess(g_saver.hProcess, 99);
    WaitForSingleObject(g_saver.hProcess, 5000);
  }
  CloseHandle(g_saver.hProcess);
  CloseHandle(g_saver.hThread);
  g_saver = {};
  g_saver_started = false;
}

void Run(const std::string& args) {
  EndSaver();
  std::string line = Replace(args, "{settings}", Decimal(g_settings));
  line = Replace(line, "{preview}", Decimal(g_preview));
  line = Replace(line, "{dead}", Decimal(g_dead));
  std::wstring command = L"\"" + g_saver_path + L"\"";
  if (!line.empty()) command += L" " + Wide(line);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &g_saver)) {
    Answer("error CreateProcess " + std::to_string(GetLastError()));
    return;
  }
  g_saver_started = true;
  Answer("started pid=" + std::to_string(g_saver.dwProcessId));
}

// The top-level windows of the saver's process, as TITLE/OWNER/VISIBLE.
std::string SaverWindows() {
  struct Search {
    DWORD pid = 0;
    std::string out;
  } search;
  search.pid = g_saver_started ? g_saver.dwProcessId : 0;
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid != s->pid || s->pid == 0) return TRUE;
        wchar_t cls[64] = L"";
        GetClassNameW(h, cls, 64);
        if (lstrcmpiW(cls, L"IME") == 0) return TRUE;  // the input method's own, in every process
        wchar_t title[256] = L"";
        GetWindowTextW(h, title, 256);
        const HWND owner = GetWindow(h, GW_OWNER);
        const char* who = owner == nullptr ? "none" : owner == g_settings ? "settings" : "other";
        if (!s->out.empty()) s->out += ";";
        std::string name = Utf8(title);
        for (char& c : name) {
          if (c == ' ') c = '+';  // one field of the answer line
        }
        s->out += name + "/" + who + "/" + (IsWindowVisible(h) ? "1" : "0");
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.out;
}

std::string State() {
  std::string out = "enabled=" + std::string(IsWindow(g_settings) && IsWindowEnabled(g_settings) ? "1" : "0");
  if (IsWindow(g_preview)) {
    POINT corner{0, 0};
    ClientToScreen(g_preview, &corner);
    RECT r{};
    GetClientRect(g_preview, &r);
    out += " preview=" + std::to_string(corner.x) + "," + std::to_string(corner.y) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom);
    // The saver's windows inside the preview, as WxH/VISIBLE.
    std::string children;
    for (HWND c = GetWindow(g_preview, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT cr{};
      GetClientRect(c, &cr);
      if (!children.empty()) children += ";";
      children += std::to_string(cr.right) + "x" + std::to_string(cr.bottom) + "/";
      children += IsWindowVisible(c) ? "1" : "0";
    }
    out += " children=" + children;
  } else {
    out += " preview=none children=";
  }
  out += " windows=" + SaverWindows();
  const HWND fg = GetForegroundWindow();
  DWORD fg_pid = 0;
  if (fg != nullptr) GetWindowThreadProcessId(fg, &fg_pid);
  const char* front = fg != nullptr && fg == g_settings                                ? "settings"
                      : fg != nullptr && g_saver_started && fg_pid == g_saver.dwProcessId ? "saver"
                                                                                          : "other";
  out += " foreground=" + std::string(front);
  out += " exited=" + std::string(g_saver_started && !SaverRunning() ? "1" : "0");
  out += " code=" + std::to_string(SaverExitCode());
  return out;
}

// Waits for the saver's end while still answering the messages that its windows' parent and
// owner get from it (the saver's child sits in our window tree).
void WaitExit(DWORD limit_ms) {
  if (!g_saver_started) {
    Answer("running");
    return;
  }
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= limit_ms) break;
    const DWORD r = MsgWaitForMultipleObjects(1, &g_saver.hProcess, FALSE, limit_ms - waited, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      const DWORD after = GetTickCount() - start;
      Answer("exited code=" + std::to_string(SaverExitCode()) + " after=" + std::to_string(after));
      return;
    }
    // Every message but the next commands, which wait for this one to be answered.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, kCommandMessage - 1, PM_REMOVE) ||
           PeekMessageW(&m, nullptr, kCommandMessage + 1, 0xFFFFFFFF, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  Answer("running");
}

// The saver's visible top-level window with that title (blanks written "+"), or null.
HWND SaverWindow(const std::string& title) {
  struct Search {
    DWORD pid = 0;
    std::wstring title;
    HWND found = nullptr;
  } search;
  search.pid = g_saver_started ? g_saver.dwProcessId : 0;
  search.title = Wide(Replace(title, "+", " "));
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        wchar_t text[256] = L"";
        GetWindowTextW(h, text, 256);
        if (s->pid == 0 || pid != s->pid || !IsWindowVisible(h) || s->title != text) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A hook of destroy-hook.dll on the window's thread, and the message it acts on. The hook stays
// until the stand-in ends; the saver's thread ends with the window anyway.
void DestroySaverWindow(const std::string& title) {
  const HWND target = SaverWindow(title);
  if (target == nullptr) {
    Answer("error no window " + title);
    return;
  }
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dll(path, n);
  dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"destroy-hook.dll";
  const HMODULE module = LoadLibraryW(dll.c_str());
  const auto hook = module != nullptr ? reinterpret_cast<HOOKPROC>(
                                            reinterpret_cast<void*>(GetProcAddress(module, "DestroyHook")))
                                      : nullptr;
  const DWORD thread = GetWindowThreadProcessId(target, nullptr);
  if (hook == nullptr || SetWindowsHookExW(WH_GETMESSAGE, hook, module, thread) == nullptr) {
    Answer("error hook " + std::to_string(GetLastError()));
    return;
  }
  PostMessageW(target, RegisterWindowMessageW(L"DoodlixTestDestroyWindow"), 0, 0);
  Answer("destroying");
}

void Command(const std::string& line) {
  if (line.rfind("run", 0) == 0) {
    Run(line.size() > 4 ? line.substr(4) : std::string());
  } else if (line == "state") {
    Answer(State());
  } else if (line.rfind("resize ", 0) == 0) {
    int w = 0, h = 0;
    std::sscanf(line.c_str() + 7, "%d %d", &w, &h);
    SetWindowPos(g_preview, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Answer("resized");
  } else if (line == "destroy preview") {
    DestroyWindow(g_preview);
    Answer("destroyed");
  } else if (line == "destroy settings") {
    DestroyWindow(g_settings);
    Answer("destroyed");
  } else if (line.rfind("destroy-window ", 0) == 0) {
    DestroySaverWindow(line.substr(15));
  } else if (line.rfind("wait-exit ", 0) == 0) {
    WaitExit(static_cast<DWORD>(std::stoul(line.substr(10))));
  } else if (line == "quit") {
    EndSaver();
    Answer("bye");
    PostQuitMessage(0);
  } else {
    Answer("error unknown command: " + line);
  }
}

LRESULT CALLBACK SettingsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) return 0;  // only "destroy settings" ends it
  return DefWindowProcW(h, msg, wp, lp);
}

// Reads standard input and hands each line to the window thread, which owns every window.
DWORD WINAPI ReadCommands(void*) {
  std::string line;
  char c = 0;
  DWORD got = 0;
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  while (ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
    if (c == '\r') continue;
    if (c != '\n') {
      line.push_back(c);
      continue;
    }
    PostThreadMessageW(g_main_thread, kCommandMessage, 0, reinterpret_cast<LPARAM>(new std::string(line)));
    line.clear();
  }
  PostThreadMessageW(g_main_thread, kCommandMessage, 0, reinterpret_cast<LPARAM>(new std::string("quit")));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: settings-standin.exe PATH\\DOODLIX.SCR\n", stderr);
    return 2;
  }
  g_saver_path = argv[1];
  _setmode(_fileno(stdout), _O_BINARY);  // answers end in \n alone
  g_main_thread = GetCurrentThreadId();
  const HINSTANCE instance = GetModuleHandleW(nullptr);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &SettingsProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = kPreviewClass;
  RegisterClassExW(&wc);

  g_settings = CreateWindowExW(0, kClass, L"Screen Saver Settings stand-in", WS_OVERLAPPED | WS_CAPTION,
                               40, 40, 320, 240, nullptr, nullptr, instance, nullptr);
  g_preview = CreateWindowExW(0, kPreviewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 60, 30,
                              kPreviewWidth, kPreviewHeight, g_settings, nullptr, instance, nullptr);
  g_dead = CreateWindowExW(0, kPreviewClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  DestroyWindow(g_dead);
  ShowWindow(g_settings, SW_SHOW);
  UpdateWindow(g_settings);
  SetForegroundWindow(g_settings);

  // The thread's message queue exists now (the windows made it), so no command can get lost.
  CloseHandle(CreateThread(nullptr, 0, &ReadCommands, nullptr, 0, nullptr));
  Answer("ready");
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == kCommandMessage && m.hwnd == nullptr) {
      std::string* line = reinterpret_cast<std::string*>(m.lParam);
      Command(*line);
      delete line;
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  EndSaver();
  return 0;
}
