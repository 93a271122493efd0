// The atoms the desktop host uses, named by an enum and interned together at start. The names
// are a table with one row per enum value, checked to have as many rows as the enum has values,
// so that a name used in code but missing from the table cannot compile.
#pragma once

#include <array>
#include <cstddef>

namespace ui::x11 {

enum class AtomId : std::size_t {
  kWmProtocols,
  kWmDeleteWindow,
  kWmTakeFocus,
  kUtf8String,
  kManager,
  kNetWmName,
  kNetWmPid,
  kNetWmIcon,
  kNetWmState,
  kNetWmStateAbove,
  kNetWmStateModal,
  kNetWmStateSkipTaskbar,
  kNetWmStateSkipPager,
  kNetWmWindowType,
  kNetWmWindowTypeDialog,
  kNetWmWindowTypeNormal,
  kNetWmBypassCompositor,
  kMotifWmHints,
  kNetActiveWindow,
  kTimestamp,  // <key>_TIMESTAMP: the property server timestamps come from
  kWmClientLeader,
  kSingleCopy,  // <key>_S<screen>: the single-copy selection (x11_host.cpp adds key and screen)
  kSince,       // <key>_SINCE: when a copy took the selection, on its owner window
  kElder,       // <key>_ELDER: the message an elder copy sends a younger one
  kCount
};

inline constexpr std::size_t kAtomCount = static_cast<std::size_t>(AtomId::kCount);

// In the order of AtomId; the program's own rows follow its single-copy key.
inline constexpr std::array<const char*, kAtomCount> kAtomNames = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "UTF8_STRING",
    "MANAGER",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_ICON",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_BYPASS_COMPOSITOR",
    "_MOTIF_WM_HINTS",
    "_NET_ACTIVE_WINDOW",
    "_TIMESTAMP",
    "WM_CLIENT_LEADER",
    "_S",
    "_SINCE",
    "_ELDER",
};

// Every row filled: a table one name short leaves its last element null.
constexpr bool AllAtomsNamed() {
  for (const char* name : kAtomNames) {
    if (name == nullptr || name[0] == 0) return false;
  }
  return true;
}
static_assert(AllAtomsNamed(), "every AtomId needs its name in kAtomNames");

}  // namespace ui::x11
