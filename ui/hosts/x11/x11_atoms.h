// The atoms the X11 host uses, named by an enum and interned together at start. Both the enum and
// the table of names come from one list, so a row cannot fall out of order or go missing.
#pragma once

#include <array>
#include <cstddef>

namespace ui::x11 {

// X(enum value, atom name); the program's own rows follow its single-copy key.
#define DOODLIX_X11_ATOMS(X)                                                                       \
  X(kWmProtocols, "WM_PROTOCOLS")                                                                  \
  X(kWmDeleteWindow, "WM_DELETE_WINDOW")                                                           \
  X(kWmTakeFocus, "WM_TAKE_FOCUS")                                                                 \
  X(kUtf8String, "UTF8_STRING")                                                                    \
  X(kManager, "MANAGER")                                                                           \
  X(kNetWmName, "_NET_WM_NAME")                                                                    \
  X(kNetWmPid, "_NET_WM_PID")                                                                      \
  X(kNetWmIcon, "_NET_WM_ICON")                                                                    \
  X(kNetWmState, "_NET_WM_STATE")                                                                  \
  X(kNetWmStateAbove, "_NET_WM_STATE_ABOVE")                                                       \
  X(kNetWmStateModal, "_NET_WM_STATE_MODAL")                                                       \
  X(kNetWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR")                                          \
  X(kNetWmStateSkipPager, "_NET_WM_STATE_SKIP_PAGER")                                              \
  X(kNetWmWindowType, "_NET_WM_WINDOW_TYPE")                                                       \
  X(kNetWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG")                                          \
  X(kNetWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL")                                          \
  X(kNetWmBypassCompositor, "_NET_WM_BYPASS_COMPOSITOR")                                           \
  X(kMotifWmHints, "_MOTIF_WM_HINTS")                                                              \
  X(kNetActiveWindow, "_NET_ACTIVE_WINDOW")                                                        \
  /* <key>_TIMESTAMP: the property server timestamps come from */                                  \
  X(kTimestamp, "_TIMESTAMP")                                                                      \
  X(kWmClientLeader, "WM_CLIENT_LEADER")                                                           \
  /* <key>_S<screen>: the single-copy selection (x11_host.cpp adds key and screen) */              \
  X(kSingleCopy, "_S")                                                                             \
  /* <key>_SINCE: when a copy took the selection, on its owner window */                           \
  X(kSince, "_SINCE")                                                                              \
  /* <key>_ELDER: the message an elder copy sends a younger one */                                 \
  X(kElder, "_ELDER")

enum class AtomId : std::size_t {
#define DOODLIX_ATOM_ID(id, name) id,
  DOODLIX_X11_ATOMS(DOODLIX_ATOM_ID)
#undef DOODLIX_ATOM_ID
  kCount
};

inline constexpr std::size_t kAtomCount = static_cast<std::size_t>(AtomId::kCount);

// In the order of AtomId.
inline constexpr std::array<const char*, kAtomCount> kAtomNames = {
#define DOODLIX_ATOM_NAME(id, name) name,
    DOODLIX_X11_ATOMS(DOODLIX_ATOM_NAME)
#undef DOODLIX_ATOM_NAME
};

}  // namespace ui::x11
