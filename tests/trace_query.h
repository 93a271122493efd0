// Small queries over a run's trace, shared by the tests: the records of one event, those of one form
// or control, their times, the ticks of a timer, the stamps blitted on a window, and whether
// something happened at all.
#pragma once

#include <cstdint>
#include <ostream>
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

// One blit onto a window: when, where, and the frame the source held ("" for none). With
// kTimeCounts false two stamps are equal when they are the same stamp, whenever it was made (runs
// whose times differ by design); the time is still kept for messages.
template <bool kTimeCounts>
struct BasicStamp {
  std::int64_t t = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::string image;
  bool operator==(const BasicStamp& o) const {
    return (!kTimeCounts || t == o.t) && x == o.x && y == o.y && image == o.image;
  }
};
using Stamp = BasicStamp<true>;
using StampAnyTime = BasicStamp<false>;

template <bool kTimeCounts>
std::ostream& operator<<(std::ostream& os, const BasicStamp<kTimeCounts>& s) {
  return os << "{" << s.t << " ms, (" << s.x << "," << s.y << "), " << (s.image.empty() ? "no image" : s.image)
            << "}";
}

// The stamp a blit record made.
template <typename S = Stamp>
S StampOf(const ui::TraceRecord& r) {
  const auto* image = std::get_if<std::string>(r.Find("image"));
  return S{r.t, r.Int("x"), r.Int("y"), image != nullptr ? *image : ""};
}

// The blits onto window `dst`, in order.
template <typename S = Stamp>
std::vector<S> Stamps(const std::vector<ui::TraceRecord>& trace, std::string_view dst) {
  std::vector<S> out;
  for (const ui::TraceRecord* r : Select(trace, "blit", "dst", dst)) out.push_back(StampOf<S>(*r));
  return out;
}

}  // namespace doodlix::testing
