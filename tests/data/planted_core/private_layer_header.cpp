// A core file that reaches for the layer's own side; it must not compile.
#include "ui/layer/layer.h"
