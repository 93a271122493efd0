// Forced into every file of the pure layer (ui/layer/) by the build, as core/forbidden.h is into the
// core: the layer reads no clock, environment or file, writes to no console, starts no thread and
// ends no process (ui/forbidden_calls.h lists the calls and says how a file excepts one). What
// needs those lives in the run boundary (ui/run/) or a host, and reaches the layer through the host
// interface (ui/layer/host.h).
#pragma once

#include "ui/forbidden_calls.h"
