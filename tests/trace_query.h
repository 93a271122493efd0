// Small queries over a run's trace, shared by the tests: the records of one event, those of one form
// or control, their times, the ticks of a timer, and whether something happened at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/layer/trace.h"

namespace doodlix::testing {

using Records = std::vector<const ui::TraceRecord*>;

// Records of event `ev`, optionally only those whose text field `field` equals `value`.
inline Records Select(const std::vector<ui::TraceRecord>& trace, std::string_view ev,
                      std::string_view field = {}, std::string_view value = {}) {
  Records out;
  for (const ui::TraceRecord& r : trace) {
    if (r.ev != ev) continue;
    if (!field.empty()) {
      const ui::TraceValue* v = r.Find(field);
      const auto* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
      if (s == nullptr || *s != value) continue;
    }
    out.push_back(&r);
  }
  return out;
}

// The records point into the trace, so a temporary trace would leave them dangling.
Records Select(std::vector<ui::TraceRecord>&&, std::string_view, std::string_view = {},
               std::string_view = {}) = delete;

inline bool Has(const std::vector<ui::TraceRecord>& trace, std::string_view ev, std::string_view field = {},
                std::string_view value = {}) {
  return !Select(trace, ev, field, value).empty();
}
inline bool Has(std::vector<ui::TraceRecord>&& trace, std::string_view ev, std::string_view field = {},
                std::string_view value = {}) {
  return Has(static_cast<const std::vector<ui::TraceRecord>&>(trace), ev, field, value);
}

// The times of the records.
inline std::vector<std::int64_t> Times(const Records& records) {
  std::vector<std::int64_t> out;
  for (const ui::TraceRecord* r : records) out.push_back(r->t);
  return out;
}

// When the timer of this name ticked.
inline std::vector<std::int64_t> TickTimes(const std::vector<ui::TraceRecord>& trace, std::string_view timer) {
  return Times(Select(trace, "tick", "name", timer));
}

// The records of the trace from index `from` on (to look only at what a step added).
inline std::vector<ui::TraceRecord> Since(const std::vector<ui::TraceRecord>& trace, std::size_t from) {
  return {trace.begin() + static_cast<std::ptrdiff_t>(std::min(from, trace.size())), trace.end()};
}

// The events of a trace in order, "ev" or "ev:form" where the record names a form, for compact
// comparisons of what happened.
inline std::vector<std::string> Outline(const std::vector<ui::TraceRecord>& trace) {
  std::vector<std::string> out;
  for (const ui::TraceRecord& r : trace) {
    const ui::TraceValue* form = r.Find("form");
    const auto* name = form != nullptr ? std::get_if<std::string>(form) : nullptr;
    out.push_back(name != nullptr ? r.ev + ":" + *name : r.ev);
  }
  return out;
}

}  // namespace doodlix::testing
