// The record's lines, and the writer and reader that fold and unfold its repeated stretches.
#include "ui/run/host_record.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace ui {

namespace {

using Kind = RecordEntry::Kind;
using InputKind = InputEvent::Kind;

// Zero and positive numbers get an explicit plus, so 55 becomes "+55"; to_string supplies the
// minus itself. Number skips the plus when the line is read back.
std::string Signed(std::int64_t d) {
  std::string s = d >= 0 ? "+" : "";
  s += std::to_string(d);
  return s;
}
const char* YesNo(bool b) { return b ? "yes" : "no"; }

// A window's number, or -1 for none.
std::string Win(WindowId id) { return std::to_string(id); }

const char* InputName(InputKind kind) {
  switch (kind) {
    case InputKind::kKey: return "key";
    case InputKind::kMouseMove: return "move";
    case InputKind::kClick: return "click";
    case InputKind::kDblClick: return "dblclick";
    case InputKind::kExpose: return "expose";
    case InputKind::kScreenChanged: return "screen-changed";
    case InputKind::kQuit: return "quit";
  }
  return "?";
}

// Writes just the fields that matter to the kind, in a fixed order. The writer folds lines by
// comparing their text, so equal events must give equal text. ParseInput accepts the fields in any
// order.
std::string FormatInput(const InputEvent& ev) {
  std::string s = std::string("input ") + InputName(ev.kind);
  switch (ev.kind) {
    case InputKind::kKey:
      s += " code=" + std::to_string(ev.key_code) + " shift=" + std::to_string(ev.shift) +
           " char=" + std::to_string(ev.char_code) + " window=" + Win(ev.window);
      break;
    case InputKind::kMouseMove:
    case InputKind::kClick:
    case InputKind::kDblClick:
      s += " window=" + Win(ev.window) + " x=" + std::to_string(ev.x) + " y=" + std::to_string(ev.y) +
           " shift=" + std::to_string(ev.shift);
      break;
    case InputKind::kExpose:
      s += " window=" + Win(ev.window);
      break;
    case InputKind::kScreenChanged:
    case InputKind::kQuit:
      break;
  }
  // Only when set, so that the records of real input read as they always have.
  if (ev.sent) s += " sent=1";
  return s;
}

// Only blanks separate words, and a run of them counts as one. The words are views into line, so
// line must outlive them; the "sound" entry also relies on this to find where its text starts.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The parsing helpers all report through this exception. RecordReader catches it and throws a
// RecordError that adds the line number.
[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument(what); }

std::string Quoted(std::string_view text) {
  // Appended, not added up: GCC's -O3 warns of an overlap in "'" + std::string.
  std::string out(1, '\'');
  out += RecordExcerpt(text);
  out += '\'';
  return out;
}

std::int64_t Number(std::string_view word) {
  std::int64_t v = 0;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  // from_chars does not accept a leading plus, so it is stepped over. A lone "+" then leaves
  // nothing to read and is refused by the first == last check below.
  if (!word.empty() && word[0] == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, v);
  // Called out of range only if the whole word was digits. Too many digits followed by a letter is
  // reported as a bad number instead.
  if (ec == std::errc::result_out_of_range && end == last) Bad("number out of range " + Quoted(word));
  if (ec != std::errc() || end != last || first == last) Bad("bad number " + Quoted(word));
  return v;
}

// A number from lo to hi; `what` names it in the error.
std::int64_t Within(std::string_view word, std::int64_t lo, std::int64_t hi, const char* what) {
  const std::int64_t v = Number(word);
  if (v < lo || v > hi)
    Bad(std::string(what) + " " + Quoted(word) + " out of range (" + std::to_string(lo) + " to " +
        std::to_string(hi) + ")");
  return v;
}

int IntWithin(std::string_view word, int lo, int hi, const char* what) {
  // Both bounds are ints, so a value that passed the check fits the cast.
  return static_cast<int>(Within(word, lo, hi, what));
}

// The clock moved by the difference `word` from `from`, kept within its bounds.
std::int64_t ClockStep(std::int64_t from, std::string_view word, const char* what) {
  // Twice the bound is the longest step between two times that lie within it, so the check on the
  // difference alone refuses no step that could be valid.
  const std::int64_t d = Number(word);
  // |from| is within the bounds, so neither the check nor the sum can overflow.
  if (d < -2 * kRecordMaxClockMs || d > 2 * kRecordMaxClockMs || from + d < -kRecordMaxClockMs ||
      from + d > kRecordMaxClockMs)
    Bad(std::string(what) + " " + Quoted(word) + " from " + std::to_string(from) + " ms takes the clock beyond " +
        std::to_string(kRecordMaxClockMs) + " ms");
  return from + d;
}

// Forms' windows are numbered from 1, the layer's message boxes from 2^30.
constexpr int kMaxWindow = std::numeric_limits<int>::max();
constexpr int kMaxCode = 0xffff;
constexpr int kMaxChar = 0x10ffff;
constexpr int kMaxCursorCount = 65536;

int Window(std::string_view word) { return IntWithin(word, kNoWindow, kMaxWindow, "window"); }

bool Flag(std::string_view word) {
  if (word == "yes") return true;
  if (word == "no") return false;
  Bad("expected yes or no, got " + Quoted(word));
}

// n counts the entry's name as well, so the message takes one off both numbers: "open" with one
// value gives "'open' takes 2 value(s), got 1". The list must not be empty, as w[0] is quoted.
void Arity(const std::vector<std::string_view>& w, std::size_t n) {
  if (w.size() != n) {
    std::string what(1, '\'');
    what.append(RecordExcerpt(w[0])).append("' takes ").append(std::to_string(n - 1)).append(" value(s), got ");
    Bad(what + std::to_string(w.size() - 1));
  }
}

// The "name=value" words of an input line, in the order written.
InputEvent ParseInput(const std::vector<std::string_view>& w) {
  // Fields the line leaves out keep the defaults of InputEvent, and a field given twice takes its
  // last value. The caller has already made sure that w[1] exists.
  InputEvent ev;
  static const std::pair<std::string_view, InputKind> kKinds[] = {
      {"key", InputKind::kKey},         {"move", InputKind::kMouseMove},
      {"click", InputKind::kClick},     {"dblclick", InputKind::kDblClick},
      {"expose", InputKind::kExpose},   {"screen-changed", InputKind::kScreenChanged},
      {"quit", InputKind::kQuit}};
  const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.first == w[1]; });
  if (kind == std::end(kKinds)) Bad("unknown input " + Quoted(w[1]));
  ev.kind = kind->second;
  for (std::size_t i = 2; i < w.size(); ++i) {
    const std::size_t eq = w[i].find('=');
    if (eq == std::string_view::npos) Bad("expected name=value, got " + Quoted(w[i]));
    const std::string_view name = w[i].substr(0, eq);
    const std::string_view v = w[i].substr(eq + 1);
    if (name == "code") ev.key_code = IntWithin(v, 0, kMaxCode, "key code");
    else if (name == "shift") ev.shift = IntWithin(v, 0, kMaxCode, "shift state");
    else if (name == "char") ev.char_code = IntWithin(v, -1, kMaxChar, "character");
    else if (name == "window") ev.window = Window(v);
    else if (name == "x") ev.x = IntWithin(v, -kRecordMaxPosition, kRecordMaxPosition, "x");
    else if (name == "y") ev.y = IntWithin(v, -kRecordMaxPosition, kRecordMaxPosition, "y");
    else if (name == "sent") ev.sent = IntWithin(v, 0, 1, "sent") != 0;
    else Bad("unknown input field " + Quoted(name));
  }
  return ev;
}

}  // namespace

// Times are written as differences from the clock, which this call then moves on. A steady rhythm
// therefore gives the same text each time round, which is what lets RecordWriter fold it.
// ParseRecordEntry makes the same clock updates, so both sides must handle the entries in the same
// order, each starting from an equal clock.
std::string FormatRecordEntry(const RecordEntry& e, RecordClock& clock) {
  switch (e.kind) {
    case Kind::kNow: {
      // With the base at 1000, a reading of 1055 is written "now +55", and a second reading of
      // 1055 just "now".
      const std::int64_t d = e.value - clock.base_ms;
      clock.base_ms = e.value;
      return d == 0 ? "now" : "now " + Signed(d);
    }
    case Kind::kWait: {
      if (!e.has_value) return "wait";
      // Measured from the previous deadline, not from the time of waking, so small delays don't
      // disturb the text. After a deadline of 1000 and a wake at 1003, a deadline of 1055 is "wait
      // +55". The base then becomes 1055, and a wake at 1058 reads "now +3".
      const std::int64_t d = e.value - clock.deadline_ms.value_or(clock.base_ms);
      clock.deadline_ms = e.value;
      // A timer that wakes on time then reads its deadline: "now" with no difference.
      clock.base_ms = std::max(clock.base_ms, e.value);
      return "wait " + Signed(d);
    }
    case Kind::kInput:
      return e.has_value ? FormatInput(e.input) : "input none";
    case Kind::kScreen:
      return "screen " + std::to_string(e.size.w) + " " + std::to_string(e.size.h);
    case Kind::kPrimary:
      return "primary " + std::to_string(e.rect.x) + " " + std::to_string(e.rect.y) + " " +
             std::to_string(e.rect.w) + " " + std::to_string(e.rect.h);
    case Kind::kOpen:
      return "open " + Win(e.window) + " " + YesNo(e.yes);
    case Kind::kCursor:
      return std::string("cursor ") + (e.yes ? "show " : "hide ") + (e.has_value ? std::to_string(e.value) : "none");
    case Kind::kCopy:
      return std::string("copy ") + YesNo(e.yes);
    case Kind::kBox:
      return "box " + (e.has_value ? std::to_string(e.value) : std::string("none"));
    case Kind::kSession:
      return std::string("session ") + YesNo(e.yes);
    case Kind::kSound:
      // The file name comes last because it may contain blanks; the reader takes everything from
      // there to the end of the line.
      return std::string("sound ") + YesNo(e.yes) + " " + std::to_string(e.value) + " " + EscapeRecordText(e.text);
    case Kind::kEnd:
      return "end";
  }
  return "?";
}

// The inverse of FormatRecordEntry. The clock must have seen all earlier entries in order, because
// "now" and "wait" hold only differences. Malformed text throws std::invalid_argument.
RecordEntry ParseRecordEntry(std::string_view line, RecordClock& clock) {
  const std::vector<std::string_view> w = Words(line);
  if (w.empty()) Bad("empty line");
  const auto side = [](std::string_view word, int lo, const char* what) {
    return IntWithin(word, lo, kRecordMaxScreen, what);
  };
  RecordEntry e;
  const std::string_view head = w[0];
  if (head == "now") {
    e.kind = Kind::kNow;
    // One word is valid as well as two, so Arity is called only to raise the error for a longer
    // line.
    if (w.size() > 2) Arity(w, 2);
    e.value = w.size() == 2 ? ClockStep(clock.base_ms, w[1], "clock step") : clock.base_ms;
    clock.base_ms = e.value;
  } else if (head == "wait") {
    e.kind = Kind::kWait;
    if (w.size() > 2) Arity(w, 2);
    e.has_value = w.size() == 2;
    if (e.has_value) {
      e.value = ClockStep(clock.deadline_ms.value_or(clock.base_ms), w[1], "deadline step");
      clock.deadline_ms = e.value;
      // Must stay the same as the update in FormatRecordEntry, or each later difference would be
      // added to the wrong base.
      clock.base_ms = std::max(clock.base_ms, e.value);
    }
  } else if (head == "input") {
    e.kind = Kind::kInput;
    if (w.size() < 2) Bad("'input' needs a kind");
    e.has_value = w[1] != "none";
    if (e.has_value) {
      e.input = ParseInput(w);
    } else {
      Arity(w, 2);
    }
  } else if (head == "screen") {
    e.kind = Kind::kScreen;
    Arity(w, 3);
    e.size = {side(w[1], 1, "screen width"), side(w[2], 1, "screen height")};
  } else if (head == "primary") {
    e.kind = Kind::kPrimary;
    Arity(w, 5);
    // The corner may be negative, within the same limit as the size, and the size may be zero,
    // unlike that of "screen", which starts at 1.
    e.rect = {side(w[1], -kRecordMaxScreen, "primary x"), side(w[2], -kRecordMaxScreen, "primary y"),
              side(w[3], 0, "primary width"), side(w[4], 0, "primary height")};
  } else if (head == "open") {
    e.kind = Kind::kOpen;
    Arity(w, 3);
    e.window = Window(w[1]);
    e.yes = Flag(w[2]);
  } else if (head == "cursor") {
    e.kind = Kind::kCursor;
    Arity(w, 3);
    if (w[1] != "show" && w[1] != "hide") Bad("expected show or hide, got " + Quoted(w[1]));
    e.yes = w[1] == "show";
    e.has_value = w[2] != "none";
    if (e.has_value) e.value = Within(w[2], -kMaxCursorCount, kMaxCursorCount, "cursor count");
  } else if (head == "copy" || head == "session") {
    e.kind = head == "copy" ? Kind::kCopy : Kind::kSession;
    Arity(w, 2);
    e.yes = Flag(w[1]);
  } else if (head == "box") {
    e.kind = Kind::kBox;
    Arity(w, 2);
    e.has_value = w[1] != "none";
    if (e.has_value) e.value = Within(w[1], 0, 255, "answer");
  } else if (head == "sound") {
    e.kind = Kind::kSound;
    if (w.size() < 4) Bad("'sound' takes played, flags and a file");
    e.yes = Flag(w[1]);
    e.value = Within(w[2], 0, 3, "sound flags");
    // The file is the rest of the line, blanks and all.
    const std::size_t at = static_cast<std::size_t>(w[3].data() - line.data());
    e.text = UnescapeRecordText(line.substr(at));
  } else if (head == "end") {
    e.kind = Kind::kEnd;
    Arity(w, 1);
  } else {
    Bad("unknown entry " + Quoted(head));
  }
  return e;
}

// Keeps any text on one line: line breaks and other control characters become escapes, and the
// backslash is doubled so that UnescapeRecordText can tell them apart. Bytes from 0x80 up pass
// unchanged, which leaves UTF-8 text readable.
std::string EscapeRecordText(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (u < 0x20 || u == 0x7f || (c == ' ' && out.empty())) {
      // A leading blank would be lost between the words of the line.
      out += "\\x";
      // High digit first, always two digits: a leading blank, 0x20, gives 2 and then 0.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeRecordText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) Bad("a backslash ends the text");
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'x': {
        int v = 0;
        // Here i is at the x, so both digits exist only if i + 2 is still inside the text.
        if (i + 2 >= text.size()) Bad("short \\x escape");
        const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
        // The end is checked too, because from_chars succeeds after one digit when the second
        // character is not hexadecimal.
        if (ec != std::errc() || end != text.data() + i + 3) Bad("bad \\x escape");
        out += static_cast<char>(v);
        i += 2;
        break;
      }
      default: Bad("unknown escape \\" + RecordExcerpt(text.substr(i, 1)));
    }
  }
  return out;
}

// The limit of 40 applies before escaping, so the result can be longer: a control character takes
// up to four characters.
std::string RecordExcerpt(std::string_view text) {
  constexpr std::size_t kMost = 40;
  std::string out = EscapeRecordText(text.substr(0, kMost));
  if (text.size() > kMost) out += "...";
  return out;
}

// ---- The lines kept

void RecordLines::Push(std::string line) {
  // The lines form a ring: once kRecordReach lines are held, each new one overwrites the oldest.
  lines_[static_cast<std::size_t>(total_ % kRecordReach)] = std::move(line);
  ++total_;
}

// Counts back from the newest line, which is 1: after five pushes Back(1) is the line at index 4.
// Callers must keep back between 1 and Reach(), since nothing is checked here.
const std::string& RecordLines::Back(std::int64_t back) const {
  return lines_[static_cast<std::size_t>((total_ - back) % kRecordReach)];
}

// ---- Writer

namespace {
// How many lines in a row must have gone the same way before for the writer to hold lines back.
constexpr std::int64_t kWindowLines = 4;
// How many earlier places of a window are weighed, and how far back each is compared.
constexpr std::size_t kCandidates = 32;
// Bounds the work for each place, as a long steady run would otherwise be compared over all the
// lines kept.
constexpr std::int64_t kAgreeLines = 2048;
}  // namespace

// Holds a reference to record, so the string must outlive the writer that uses it. Cutting at the
// given position before appending is what lets a later text replace the last one.
RecordOutput RecordIntoString(std::string& record) {
  return [&record](std::size_t at, const std::string& text) {
    record.resize(at);
    record += text;
  };
}

RecordWriter::RecordWriter(RecordOutput out, const std::string& command_line, std::int64_t epoch_ms)
    : out_(std::move(out)), hashes_(kRecordReach, 0) {
  // The command line is escaped so that a line break in it cannot end the "args" line early.
  Put(std::string(kRecordMagic) +
      "\n# What the program received from its host, in the order it asked (docs/doodlix-sim.md).\n"
      "args " + EscapeRecordText(command_line) + "\nepoch " + std::to_string(epoch_ms) + "\n");
}

RecordWriter::~RecordWriter() { Finish(); }

void RecordWriter::Add(const RecordEntry& entry) {
  // Entries after Finish are dropped before formatting, so they don't move the clock either.
  if (!finished_) AddLine(FormatRecordEntry(entry, clock_));
}

void RecordWriter::Put(const std::string& text, bool replace_last) {
  // A replacement starts where the last text began, so only the latest text can be replaced. If
  // "again 4 9" and its newline were put at 100, "again 4 10" goes to 100 as well, and the size
  // grows from 110 to 111.
  const std::size_t at = replace_last ? last_at_ : size_;
  out_(at, text);
  last_at_ = at;
  size_ = at + text.size();
}

// Combines the stored hashes of the last kWindowLines lines, so their order counts. At least that
// many lines must have been pushed, which AddLine checks first. Two different windows may share a
// hash; AddLine compares the lines themselves before it relies on a match.
std::uint64_t RecordWriter::WindowHash() const {
  std::uint64_t h = 1469598103934665603ull;
  const std::int64_t total = lines_.Total();
  for (std::int64_t i = total - kWindowLines; i < total; ++i)
    h = (h ^ hashes_[static_cast<std::size_t>(i % kRecordReach)]) * 1099511628211ull;
  return h;
}

void RecordWriter::AddLine(std::string line) {
  // Tested before the push, while Back(distance_) is still the line that the new one should
  // repeat. After A B C D A B C D with a distance of 4, the ninth line is compared with the second
  // A.
  const bool goes_on = distance_ > 0 && lines_.Back(distance_) == line;
  if (distance_ > 0 && !goes_on) {
    // The stretch is over, but the call goes on: this line is written in full and may itself lead
    // to a new distance below.
    distance_ = 0;
    repeated_ = 0;
  }
  // Stored before Push raises the total, so that the hash lands in the same slot as its line.
  hashes_[static_cast<std::size_t>(lines_.Total() % kRecordReach)] = std::hash<std::string>{}(line);
  lines_.Push(line);
  if (lines_.Total() < kWindowLines) {
    Put(line + "\n");
    return;
  }
  const std::uint64_t window = WindowHash();
  const std::int64_t here = lines_.Total() - 1;
  std::vector<std::int64_t>& ends = seen_[window];
  const auto remember = [&] {
    // The list runs from oldest to newest, so the place dropped when it is full is the oldest.
    if (ends.size() == kCandidates) ends.erase(ends.begin());
    ends.push_back(here);
  };
  if (goes_on) {
    remember();
    // The stretch's one line, its count one more: a few lines for a stretch of any length.
    ++repeated_;
    // The first repeated line adds a new "again" line, and each later one replaces it with a
    // higher count. The output is thus complete after every entry, even if the run stops in the
    // middle of a stretch.
    Put("again " + std::to_string(distance_) + " " + std::to_string(repeated_) + "\n", repeated_ > 1);
    return;
  }
  Put(line + "\n");
  // Did the last lines go this way before, within reach? Then what follows may too. Of the
  // places, the one that agrees with the most lines before: the same moment of the last row of
  // stamps, rather than of the last tick, where a row is different from a tick at its end. Of
  // those that agree as far, the farthest back: after one odd line (a late wake) every place
  // agrees back to it, and the farthest goes on longest before it copies that line.
  std::int64_t best_agree = 0;
  // Goes from the newest place to the oldest, so the >= below gives a tie to the older one. With A
  // B C D written twice, the eighth line finds the window that ended at the fourth, so d is 4. All
  // four lines agree, and a ninth line A becomes "again 4 1".
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    const std::int64_t d = here - *it;
    std::int64_t agree = 0;
    while (agree < kAgreeLines && agree + 1 + d <= lines_.Reach() && lines_.Back(agree + 1) == lines_.Back(agree + 1 + d))
      ++agree;
    // Requiring a full window of equal lines also rejects places that merely share its hash.
    if (agree >= kWindowLines && agree >= best_agree) {
      best_agree = agree;
      distance_ = d;
    }
  }
  // Done only after the search, as otherwise this line would find itself at distance 0 and agree
  // with everything.
  remember();
}

// Only the first call counts. The "end" line is written just for a run that is over, so its
// absence tells a reader that the record stopped earlier.
void RecordWriter::Finish(bool over) {
  if (finished_) return;
  finished_ = true;
  if (over) Put("end\n");
}

// ---- Reader

RecordReader::RecordReader(std::string text) : text_(std::move(text)) {
  // Without a newline, find gives npos, and the minimum turns that into the end of the text. A
  // one-line record is handled this way too.
  const std::size_t first_end = std::min(text_.find('\n'), text_.size());
  std::string_view first = std::string_view(text_).substr(0, first_end);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  pos_ = first_end + 1;
  line_ = 1;
  if (first != kRecordMagic) throw RecordError(1, "not a record: its first line is not '" + std::string(kRecordMagic) + "'");
  // The header, read now, so that the command line is known before the first entry is asked for.
  while (pos_ < text_.size()) {
    const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
    std::string_view line = std::string_view(text_).substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    try {
      if (line.substr(0, 5) == "args ") {
        command_line_ = UnescapeRecordText(line.substr(5));
      } else if (line.substr(0, 6) == "epoch ") {
        epoch_ms_ = Number(line.substr(6));
      } else if (line.compare(0, kRecordStopNote.size(), kRecordStopNote) == 0) {
        stop_reason_ = RecordExcerpt(line.substr(kRecordStopNote.size()));
      } else if (!line.empty() && line[0] != '#') {
        // The first line that belongs to no header form is the first entry. pos_ has not moved
        // past it, so NextLine reads it again.
        break;
      }
    } catch (const std::invalid_argument& e) {
      // line_ counts the lines already passed, so the one being read is the next.
      throw RecordError(line_ + 1, e.what());
    }
    pos_ = end + 1;
    ++line_;
  }
}

std::optional<std::string> RecordReader::NextLine() {
  for (;;) {
    if (repeat_left_ > 0) {
      --repeat_left_;
      // Copied before the push, which could overwrite this very slot when the distance is the full
      // reach. Each repeated line is pushed like any other, so the count may exceed the distance:
      // after A B C D, "again 4 6" gives A B C D A B.
      std::string line = lines_.Back(repeat_distance_);
      lines_.Push(line);
      return line;
    }
    // A last line without its newline was cut off by the end of the run.
    const std::size_t end = text_.find('\n', pos_);
    if (pos_ >= text_.size() || end == std::string::npos) return std::nullopt;
    std::string line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++line_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, kRecordStopNote.size(), kRecordStopNote) == 0)
      stop_reason_ = RecordExcerpt(std::string_view(line).substr(kRecordStopNote.size()));
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 6, "again ") == 0) {
      try {
        const std::vector<std::string_view> w = Words(line);
        Arity(w, 3);
        const std::int64_t d = Number(w[1]), n = Number(w[2]);
        // A stretch may only start at a line still kept, since Back does not check its argument.
        if (d < 1 || d > lines_.Reach())
          Bad("'again' reaches back " + RecordExcerpt(w[1]) + " lines, " + std::to_string(lines_.Reach()) +
              " are there");
        if (n < 1 || n > kRecordMaxRepeat) Bad("bad line count " + Quoted(w[2]));
        repeat_distance_ = d;
        repeat_left_ = n;
        // The repeated lines have no place of their own in the text, so errors in them are
        // reported at the "again" line.
        entry_line_ = line_;
      } catch (const std::invalid_argument& e) {
        throw RecordError(line_, e.what());
      }
      continue;
    }
    entry_line_ = line_;
    lines_.Push(line);
    return line;
  }
}

// Gives nothing once the text runs out, whether or not an "end" entry came before. Repeated lines
// are parsed afresh, because their differences now apply to a later clock.
std::optional<RecordEntry> RecordReader::Next() {
  const std::optional<std::string> line = NextLine();
  if (!line) return std::nullopt;
  ++count_;
  RecordEntry e;
  try {
    e = ParseRecordEntry(*line, clock_);
  } catch (const std::invalid_argument& error) {
    throw RecordError(entry_line_, error.what());
  }
  // A host's clock never goes back; a record whose clock does is no record of a run.
  if (e.kind == Kind::kNow) {
    if (last_now_ms_ && e.value < *last_now_ms_)
      throw RecordError(entry_line_, "the clock goes back from " + std::to_string(*last_now_ms_) + " ms to " +
                                         std::to_string(e.value) + " ms");
    // Only a clock that has moved on resets the count; reading the same time again does not. The
    // reset comes before the increment below, so the entry that moves the clock is the first one
    // counted at its time.
    if (!last_now_ms_ || e.value > *last_now_ms_) still_ = 0;
    last_now_ms_ = e.value;
  }
  if (++still_ > kRecordMaxStill)
    throw RecordError(entry_line_, "more than " + std::to_string(kRecordMaxStill) + " entries at " +
                                       std::to_string(last_now_ms_.value_or(0)) + " ms without the clock moving on");
  return e;
}

}  // namespace ui
