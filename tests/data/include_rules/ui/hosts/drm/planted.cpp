// A host folder the rules have never heard of, including another host: covered all the same.
#include "ui/hosts/sim/sim_host.h"
