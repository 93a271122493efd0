// The trace: one record for each platform call and event, in the order they happen. The simulation
// host writes it as JSON Lines (a stable, documented format); tests read it back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ui {

// A field value: integer, boolean, text or null.
struct Null {};
using TraceValue = std::variant<std::int64_t, bool, std::string, Null>;

struct TraceRecord {
  std::int64_t t = 0;   // program time in ms since start
  std::string ev;       // event name
  std::vector<std::pair<std::string, TraceValue>> fields;

  // The field's value, or nullptr when absent.
  const TraceValue* Find(std::string_view name) const;
  // Convenience for tests: the field as text / integer / bool (throws std::out_of_range if absent
  // or of another kind).
  const std::string& Str(std::string_view name) const;
  std::int64_t Int(std::string_view name) const;
  bool Bool(std::string_view name) const;
};

// Receives trace records as they happen. A host that keeps no trace passes none.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Record(const TraceRecord& record) = 0;
};

// The JSON Lines form of one record: {"t":..,"ev":"..",...} without a trailing newline.
std::string ToJsonLine(const TraceRecord& record);

}  // namespace ui
