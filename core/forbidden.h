// Forced into every file of the core (startup/, saver/, about/, resources/) by the build: the calls
// that would reach past the layer become compile errors there (ui/forbidden_calls.h lists them and
// says how a file excepts one), so the core meets the machine only through ui/.
#pragma once

#include "ui/forbidden_calls.h"
