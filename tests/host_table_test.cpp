// Picking a host from an app's table: by the name the command line gives, else the first that can
// run here, else the last, whose Open says what is missing.
#include "ui/run/host_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/layer/host.h"

namespace ui {
namespace {

// Rows that can run where their variable is set, and not as a hack unless they say so.
bool NeedsAlpha(const HostRequest& r, const Environment& env) { return !r.hack && IsSet(env, "ALPHA"); }
bool NeedsBeta(const HostRequest&, const Environment& env) { return IsSet(env, "BETA"); }
std::unique_ptr<Host> NoHost(const ProgramInfo&, const HostRequest&) { return nullptr; }
const HostBootstrap kAlpha{.name = "alpha", .available = NeedsAlpha, .create = NoHost};
const HostBootstrap kBeta{.name = "beta", .available = NeedsBeta, .create = NoHost};
const HostBootstrap* const kTable[] = {&kAlpha, &kBeta};

TEST(HostTable, PicksTheNamedRowElseTheFirstAvailableElseTheLast) {
  struct Case {
    const char* what;
    std::string name;
    bool hack;
    std::map<std::string, std::string> environment;
    const HostBootstrap* want;
  };
  const std::vector<Case> cases = {
      {"the first that can run", "", false, {{"ALPHA", "a"}, {"BETA", "b"}}, &kAlpha},
      {"the next when the first cannot", "", false, {{"BETA", "b"}}, &kBeta},
      {"a variable set to nothing is not set", "", false, {{"ALPHA", ""}, {"BETA", "b"}}, &kBeta},
      {"the request counts", "", true, {{"ALPHA", "a"}, {"BETA", "b"}}, &kBeta},
      {"none can run: the last", "", false, {}, &kBeta},
      {"the name wins over the environment", "beta", false, {{"ALPHA", "a"}}, &kBeta},
      {"a named row that cannot run is still chosen", "alpha", false, {}, &kAlpha},
      {"an unknown name: none", "gamma", false, {{"ALPHA", "a"}}, nullptr},
  };
  for (const Case& c : cases) {
    const Environment environment = [&c](const char* variable) -> const char* {
      const auto it = c.environment.find(variable);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    HostRequest request;
    request.hack = c.hack;
    EXPECT_EQ(PickHost(kTable, c.name, request, environment), c.want) << c.what;
  }
}

TEST(HostTable, AnEmptyTableHasNoHost) {
  EXPECT_EQ(PickHost({}, "", {}, [](const char*) -> const char* { return "x"; }), nullptr);
}

}  // namespace
}  // namespace ui
