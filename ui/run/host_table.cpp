// Picking a host from an app's table.
#include "ui/run/host_table.h"

namespace ui {

const HostBootstrap* PickHost(std::span<const HostBootstrap* const> table, std::string_view name,
                              const HostRequest& request, const Environment& environment) {
  // A given name skips available(), so the named host is returned even where it says it cannot
  // run; a name that matches no row gives null, with no fallback.
  if (!name.empty()) {
    for (const HostBootstrap* row : table)
      if (name == row->name) return row;
    return nullptr;
  }
  for (const HostBootstrap* row : table)
    if (row->available(request, environment)) return row;
  return table.empty() ? nullptr : table.back();
}

bool IsSet(const Environment& environment, const char* variable) {
  const char* value = environment(variable);
  // A variable set to an empty string counts as not set.
  return value != nullptr && value[0] != 0;
}

}  // namespace ui
