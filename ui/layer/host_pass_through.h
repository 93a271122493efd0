// The host calls whose answers carry nothing into the layer (a window moved, drawn or raised, the
// cursor shown, the bell rung): a host that wraps another (the recording host) or stands in for
// one (the replaying host) passes them on as they are. One list, so that a call added to
// ui/layer/host.h is passed on by both or by neither.
#pragma once

// X(result, name, (parameters), (arguments)); a user defines X as the override it needs, e.g.
//   #define PASS(result, name, params, args) result name params override { return inner_.name args; }
#define DOODLIX_HOST_PASS_THROUGH(X)                                                               \
  X(void, RemoveWindow, (WindowId id), (id))                                                       \
  X(void, SetWindowLayout, (WindowId id, const WindowLayout& layout), (id, layout))                \
  X(void, SetWindowVisible, (WindowId id, bool visible), (id, visible))                            \
  X(void, SetTopmost, (WindowId id), (id))                                                         \
  X(void, SetSystemModal, (WindowId id), (id))                                                     \
  X(DrawTarget&, WindowTarget, (WindowId id), (id))                                                \
  X(void, ShowDrawn, (WindowId id, const Rect& dirty), (id, dirty))                                \
  X(void, SetCursorVisible, (bool visible), (visible))                                             \
  X(void, SetPointerShape, (PointerShape shape), (shape))                                          \
  X(void, RingBell, (), ())
