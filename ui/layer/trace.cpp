// Trace records: field look-up for tests and the JSON Lines form the simulation host writes.
#include "ui/layer/trace.h"

#include <stdexcept>

#include "ui/layer/utf8.h"

namespace ui {

namespace {

// Looks up a record's fields by name and writes a record as one JSON object on a single line. The
// typed getters throw std::out_of_range both for an absent field and for one of another kind,
// while Find reports absence with null. The JSON form puts time and event first, then the fields
// in their stored order, with names and text values escaped on the way.
const TraceValue& Require(const TraceRecord& r, std::string_view name) {
  const TraceValue* v = r.Find(name);
  if (v == nullptr) {
    throw std::out_of_range("trace record \"" + r.ev + "\" at t=" + std::to_string(r.t) +
                            " has no field \"" + std::string(name) + "\"");
  }
  return *v;
}

// Does not return, so the getters can dereference their pointer straight after the null test that
// calls this.
[[noreturn]] void WrongKind(const TraceRecord& r, std::string_view name, const char* wanted) {
  throw std::out_of_range("trace record \"" + r.ev + "\" at t=" + std::to_string(r.t) + ": field \"" +
                          std::string(name) + "\" is not " + wanted);
}

// A JSON string literal; bytes that are not UTF-8 become U+FFFD so the line always parses.
void AppendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      // Next moves i past the bytes it decoded, which is what carries the loop forward here.
      utf8::Append(out, utf8::Next(s, i));
    }
  }
  out += '"';
}

void AppendValue(std::string& out, const TraceValue& v) {
  if (const auto* n = std::get_if<std::int64_t>(&v)) {
    out += std::to_string(*n);
  } else if (const auto* b = std::get_if<bool>(&v)) {
    out += *b ? "true" : "false";
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    AppendJsonString(out, *s);
  } else {
    // An alternative that is none of the three above is written as null.
    out += "null";
  }
}

}  // namespace

// With duplicate names the first field wins. The pointer leads into the record itself, so it is
// good only while the record lives and its fields are not changed.
const TraceValue* TraceRecord::Find(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    if (key == name) return &value;
  }
  return nullptr;
}

const std::string& TraceRecord::Str(std::string_view name) const {
  const auto* s = std::get_if<std::string>(&Require(*this, name));
  if (s == nullptr) WrongKind(*this, name, "text");
  return *s;
}

std::int64_t TraceRecord::Int(std::string_view name) const {
  // The stored kind must match exactly: a boolean field is not read as 0 or 1 but ends in
  // WrongKind.
  const auto* n = std::get_if<std::int64_t>(&Require(*this, name));
  if (n == nullptr) WrongKind(*this, name, "an integer");
  return *n;
}

bool TraceRecord::Bool(std::string_view name) const {
  const auto* b = std::get_if<bool>(&Require(*this, name));
  if (b == nullptr) WrongKind(*this, name, "a boolean");
  return *b;
}

// The result has no newline at its end, so a writer of several records has to add one after each.
// Duplicate field names are all written, although Find sees only the first.
std::string ToJsonLine(const TraceRecord& record) {
  std::string out = "{\"t\":" + std::to_string(record.t) + ",\"ev\":";
  AppendJsonString(out, record.ev);
  for (const auto& [key, value] : record.fields) {
    out += ',';
    AppendJsonString(out, key);
    out += ':';
    AppendValue(out, value);
  }
  out += '}';
  return out;
}

}  // namespace ui
