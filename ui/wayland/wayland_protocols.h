// The protocols beyond the core one, as wayland-scanner generated them at build time
// (cmake/wayland_protocols.cmake).
#pragma once

#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
// layer-shell names an argument "namespace", a C++ keyword.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
