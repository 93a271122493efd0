// Checks the files a run writes about itself (ui/run/output_file.h), through the record and trace
// writers the real hosts use: a table of names that are no regular file (FIFOs with and without a
// reader, a directory, a device, symbolic links), each refused with its one line and left alone;
// an earlier file replaced whole, privately; a second copy kept off a running copy's file; and a
// full disk (a small tmpfs), after which the record ends on a whole line, gets no hole when space
// comes back, and replays as far as it goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "tests/temp_folder.h"
#include "ui/hosts/sim/replay_run.h"
#include "ui/run/host_record.h"
#include "ui/run/output_file.h"
#include "ui/run/record_host.h"
#include "ui/run/trace_file.h"

namespace ui {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What a writer said, line by line.
struct Said {
  std::vector<std::string> lines;
  OutputSay Into() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

// A record writer or a trace sink, as the real hosts open them.
struct Opened {
  std::unique_ptr<RecordWriter> record;
  std::unique_ptr<FileTrace> trace;
};

TEST(RecordFileTest, OnlyRegularFilesAreWrittenTheRestRefusedWithOneLine) {
  const doodlix::testing::TempFolder folder;
  const std::string& dir = folder.Path();
  // Holds the FIFO readers open for the test's length, and their descriptors to read back from.
  std::vector<int> readers;
  struct Kind {
    std::string name;
    std::function<std::string(const std::string& base)> make;  // makes it, gives its path
    std::string reason;
  };
  const std::vector<Kind> kinds = {
      {"a FIFO without a reader",
       [](const std::string& base) {
         mkfifo(base.c_str(), 0600);
         return base;
       },
       "it is a FIFO, not a regular file"},
      {"a FIFO with a reader",
       [&readers](const std::string& base) {
         mkfifo(base.c_str(), 0600);
         readers.push_back(open(base.c_str(), O_RDONLY | O_NONBLOCK));
         return base;
       },
       "it is a FIFO, not a regular file"},
      {"a directory",
       [](const std::string& base) {
         std::filesystem::create_directories(base);
         return base;
       },
       "it is a directory"},
      {"a device", [](const std::string&) { return std::string("/dev/full"); }, "it is a device, not a regular file"},
      {"a link to a regular file",
       [](const std::string& base) {
         WriteText(base + ".target", "someone's file\n");
         EXPECT_EQ(symlink((base + ".target").c_str(), base.c_str()), 0);
         return base;
       },
       "it is a symbolic link, which is not followed"},
      {"a dangling link",
       [](const std::string& base) {
         EXPECT_EQ(symlink((base + ".target").c_str(), base.c_str()), 0);
         return base;
       },
       "it is a symbolic link, which is not followed"},
  };
  int n = 0;
  for (const Kind& kind : kinds) {
    for (const std::string what : {"record", "trace"}) {
      const std::string path = kind.make(dir + "/" + std::to_string(++n));
      const std::string target_before = FileText(dir + "/" + std::to_string(n) + ".target");
      Said said;
      const bool opened = what == "record" ? RecordToFile(path, "/s", 0, said.Into()) != nullptr
                                           : TraceToFile(path, said.Into()) != nullptr;
      EXPECT_FALSE(opened) << what << " onto " << kind.name;
      EXPECT_EQ(said.lines, std::vector<std::string>{"cannot write the " + what + " to " + path + ": " + kind.reason})
          << kind.name;
      // Left as it was: no target made through a link, nothing into a FIFO or beside the name.
      EXPECT_EQ(FileText(dir + "/" + std::to_string(n) + ".target"), target_before) << kind.name;
      if (kind.name == "a dangling link") {
        EXPECT_FALSE(std::filesystem::exists(path + ".target")) << what;
      }
    }
  }
  for (const int fd : readers) {
    ASSERT_GE(fd, 0);
    char c;
    EXPECT_LE(read(fd, &c, 1), 0) << "something reached a FIFO";
    close(fd);
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().string().find(".rec."), std::string::npos) << "left behind: " << entry.path();
}

TEST(RecordFileTest, AnEarlierFileIsReplacedWholeAndTheNewOneIsPrivate) {
  const doodlix::testing::TempFolder folder;
  const std::string& dir = folder.Path();
  const mode_t umask_was = umask(0);  // the file's mode is its own, not the umask's
  struct Case {
    std::string earlier;  // what the name held before; "-" for nothing
    bool said;
  };
  for (const Case& c : std::vector<Case>{{"-", false}, {"", false}, {"an earlier run's lines\n", true}}) {
    for (const std::string what : {"record", "trace"}) {
      const std::string path = dir + "/" + what + std::to_string(c.earlier.size()) + (c.earlier == "-" ? "n" : "");
      if (c.earlier != "-") {
        WriteText(path, c.earlier);
        // Another name for the earlier file: it must keep its text, as a file replaced whole does.
        ASSERT_EQ(link(path.c_str(), (path + ".kept").c_str()), 0) << std::strerror(errno);
      }
      Said said;
      {
        Opened opened = what == "record" ? Opened{RecordToFile(path, "/s", 0, said.Into()), nullptr}
                                         : Opened{nullptr, TraceToFile(path, said.Into())};
        ASSERT_TRUE(opened.record || opened.trace) << what << ": " << (said.lines.empty() ? "" : said.lines[0]);
        if (opened.trace) {
          TraceRecord r;
          r.ev = "tick";
          opened.trace->Record(r);
        }
      }
      const std::vector<std::string> expected_said =
          c.said ? std::vector<std::string>{"the earlier " + what + " " + path + " is replaced"}
                 : std::vector<std::string>{};
      EXPECT_EQ(said.lines, expected_said) << what << " over '" << c.earlier << "'";
      struct stat st {};
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << what;
      EXPECT_TRUE(S_ISREG(st.st_mode));
      const std::string text = FileText(path);
      EXPECT_EQ(text.find(c.earlier == "-" ? "\x01" : "earlier"), std::string::npos) << text;
      EXPECT_EQ(text.rfind(what == "record" ? std::string(kRecordMagic) : std::string("{\"t\":0"), 0), 0u) << text;
      if (c.earlier != "-") {
        EXPECT_EQ(FileText(path + ".kept"), c.earlier) << "the earlier file was written into";
      }
    }
  }
  umask(umask_was);
}

TEST(RecordFileTest, ASecondCopyLeavesTheFileOfARunningOneAlone) {
  const doodlix::testing::TempFolder folder;
  const std::string& dir = folder.Path();
  for (const std::string what : {"record", "trace"}) {
    const std::string path = dir + "/one-name." + what;
    const auto open_one = [&](Said& said) {
      return what == "record" ? Opened{RecordToFile(path, "/s", 0, said.Into()), nullptr}
                              : Opened{nullptr, TraceToFile(path, said.Into())};
    };
    const auto write_more = [](Opened& opened) {
      RecordEntry now;
      now.kind = RecordEntry::Kind::kNow;
      now.value = 5;
      TraceRecord r;
      r.ev = "tick";
      if (opened.record) opened.record->Add(now);
      if (opened.trace) opened.trace->Record(r);
    };
    Said first_said, second_said, third_said;
    {
      Opened first = open_one(first_said);
      ASSERT_TRUE(first.record || first.trace) << what;
      write_more(first);
      const std::string before = FileText(path);
      // The second copy's start: refused, without touching the file.
      const Opened second = open_one(second_said);
      EXPECT_FALSE(second.record || second.trace) << what;
      EXPECT_EQ(second_said.lines, std::vector<std::string>{"cannot write the " + what + " to " + path +
                                                            ": another running copy is writing it"});
      EXPECT_EQ(FileText(path), before);
      // The first goes on writing into it.
      write_more(first);
      EXPECT_GT(FileText(path).size(), before.size()) << what;
    }
    EXPECT_EQ(first_said.lines, std::vector<std::string>{}) << what;
    // Once it has ended, the next copy replaces it.
    const Opened third = open_one(third_said);
    EXPECT_TRUE(third.record || third.trace) << what;
    EXPECT_EQ(third_said.lines, std::vector<std::string>{"the earlier " + what + " " + path + " is replaced"});
  }
}

// ---- A full disk

// A tmpfs of `pages` pages mounted on a fresh folder for the test's length; mounting needs root,
// so a plain build run by a user skips it.
class SmallDisk {
 public:
  explicit SmallDisk(long pages) : dir_(folder_.File("disk")) {
    std::filesystem::create_directories(dir_);
    const std::string size = "size=" + std::to_string(pages * sysconf(_SC_PAGESIZE));
    mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", 0, size.c_str()) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const std::string& dir() const { return dir_; }
  // Fills the disk but for `free_pages` pages with a file of its own.
  void Fill(long free_pages) {
    const long page = sysconf(_SC_PAGESIZE);
    const int fd = open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string block(static_cast<std::size_t>(page), 'f');
    while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
    }
    EXPECT_EQ(ftruncate(fd, lseek(fd, 0, SEEK_END) / page * page - free_pages * page), 0);
    close(fd);
  }
  void Free() { unlink((dir_ + "/filler").c_str()); }

 private:
  doodlix::testing::TempFolder folder_;
  std::string dir_;
  bool mounted_ = false;
  std::string error_;
};

std::vector<std::string> Json(const std::vector<TraceRecord>& trace) {
  std::vector<std::string> out;
  for (const TraceRecord& record : trace) out.push_back(ToJsonLine(record));
  return out;
}

// The saver on a screen of its own, given keys and mouse moves that make its record grow, to the
// end (Ctrl+Shift+Q on the about window), recorded through `out`.
std::vector<std::string> RunRecorded(RecordOutput out) {
  doodlix::sim::Session session;
  session.RecordTo(std::move(out));
  session.host().SetScreenSize({320, 240});
  int step = 0;
  session.OnTrace([&](const TraceRecord& r) {
    if (r.ev != "tick") return;
    if (step < 60) {
      // Moves too small to end the saver, each a line of the record of its own.
      session.Move(10 + step, 10 + (step * 7) % 50);
    } else if (step == 60) {
      session.Key("a");
    } else if (step == 62) {
      session.Key("ctrl+shift+Q");
    }
    ++step;
  });
  session.RunToEnd();
  EXPECT_TRUE(session.Ended());
  return Json(session.Trace());
}

TEST(RecordFileTest, AFullDiskEndsTheRecordOnAWholeLineThatReplaysAndLeavesNoHole) {
  SmallDisk disk(16);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs (" << disk.error() << "): needs root";
  std::string whole;
  const std::vector<std::string> trace = RunRecorded(RecordIntoString(whole));
  const long page = sysconf(_SC_PAGESIZE);
  ASSERT_GT(static_cast<long>(whole.size()), page) << "the run's record must be larger than the room left";

  disk.Fill(1);
  const std::string path = disk.dir() + "/run.rec";
  Said said;
  std::shared_ptr<OutputFile> file = OutputFile::Create(path, "record", std::string(kRecordStopNote), said.Into());
  ASSERT_NE(file, nullptr) << (said.lines.empty() ? "" : said.lines[0]);
  RunRecorded([file](std::size_t at, const std::string& text) { file->Put(at, text); });
  ASSERT_EQ(said.lines.size(), 1u);
  EXPECT_EQ(said.lines[0], "cannot write the record to " + path + ": " + std::strerror(ENOSPC) +
                               "; it ends at its last whole line and the run goes on without it");
  const std::string text = FileText(path);
  EXPECT_LT(text.size(), whole.size());
  EXPECT_EQ(text.find('\0'), std::string::npos) << "a hole in the record";
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "the record ends inside a line";

  // It ends with the note of why (its room kept on the disk ahead of the text), and its replay
  // runs as far as it goes and says why it ends there.
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
            std::string(kRecordStopNote) + std::strerror(ENOSPC) + "\n");
  sim::ReplayRun replay(doodlix::sim::Program(), text);
  std::vector<std::string> replayed;
  replay.OnTrace([&replayed](const TraceRecord& r) { replayed.push_back(ToJsonLine(r)); });
  const sim::ReplayOutcome outcome = replay.Run();
  EXPECT_TRUE(outcome.cut);
  EXPECT_EQ(outcome.stop_reason, std::strerror(ENOSPC));
  ASSERT_LE(replayed.size(), trace.size());
  EXPECT_TRUE(std::equal(replayed.begin(), replayed.end(), trace.begin()));
  EXPECT_GT(replayed.size(), 20u);

  // Space back: nothing more is written, so no hole, and nothing more is said.
  disk.Free();
  file->Append("now\n");
  file->Put(text.size() + 100, "now\n");
  EXPECT_EQ(FileText(path), text);
  EXPECT_EQ(said.lines.size(), 1u);
}

TEST(RecordFileTest, AWriteCutShortAnywhereLeavesTheRecordWholeUpToThere) {
  // A file size limit stops the writing at every byte in turn, in a child process of its own: in
  // the middle of an appended line, and in the middle of an "again" line rewritten in place. The
  // record left must read without an error to a prefix of the entries, end on a whole line, and
  // the failure must have been said once.
  std::vector<RecordEntry> entries;
  for (int i = 0; i < 150; ++i) {
    RecordEntry wait;
    wait.kind = RecordEntry::Kind::kWait;
    wait.value = i * 10 + 10;
    RecordEntry now;
    now.kind = RecordEntry::Kind::kNow;
    now.value = i * 10 + 10 + (i % 50 == 49 ? 1 : 0);
    entries.push_back(wait);
    entries.push_back(now);
  }
  std::string whole;
  {
    RecordWriter writer(RecordIntoString(whole), "/s", 0);
    for (const RecordEntry& e : entries) writer.Add(e);
  }
  std::vector<std::string> all;
  {
    RecordClock clock;
    for (const RecordEntry& e : entries) all.push_back(FormatRecordEntry(e, clock));
  }
  const doodlix::testing::TempFolder folder;
  int rewrites_cut = 0;
  for (std::size_t limit = 1; limit < whole.size(); ++limit) {
    const std::string path = folder.File("limit-" + std::to_string(limit) + ".rec");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      setrlimit(RLIMIT_FSIZE, &cap);
      int said = 0;
      {
        std::unique_ptr<RecordWriter> writer = RecordToFile(path, "/s", 0, [&said](const std::string&) { ++said; });
        if (!writer) _exit(90);
        for (const RecordEntry& e : entries) writer->Add(e);
      }
      _exit(said);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "lines said at a limit of " << limit << " bytes";
    const std::string text = FileText(path);
    ASSERT_LE(text.size(), limit);
    if (text.empty()) continue;  // not even the first line fitted
    EXPECT_EQ(text.back(), '\n') << "limit " << limit << ":\n" << text;
    // Where the writer was rewriting an "again" line, the file holds its last whole count.
    if (whole.compare(0, text.size(), text) != 0) ++rewrites_cut;
    try {
      RecordReader reader(text);
      RecordClock clock;
      std::size_t n = 0;
      while (const std::optional<RecordEntry> e = reader.Next()) {
        ASSERT_LT(n, all.size());
        EXPECT_EQ(FormatRecordEntry(*e, clock), all[n]) << "entry " << n << ", limit " << limit;
        ++n;
      }
    } catch (const RecordError& e) {
      ADD_FAILURE() << "limit " << limit << ": " << e.what() << "\n" << text;
    }
  }
  EXPECT_GT(rewrites_cut, 0) << "no limit fell inside a rewritten line";
}

TEST(RecordFileTest, AFullDiskEndsTheTraceOnAWholeRecord) {
  SmallDisk disk(8);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs (" << disk.error() << "): needs root";
  disk.Fill(1);
  const std::string path = disk.dir() + "/run.trace";
  Said said;
  std::unique_ptr<FileTrace> trace = TraceToFile(path, said.Into());
  ASSERT_NE(trace, nullptr);
  TraceRecord r;
  r.ev = "text";
  for (int i = 0; i < 2000; ++i) {
    r.t = i;
    r.fields = {{"text", TraceValue(std::string(static_cast<std::size_t>(i % 97), 'x'))}};
    trace->Record(r);
  }
  ASSERT_EQ(said.lines.size(), 1u);
  EXPECT_NE(said.lines[0].find(std::strerror(ENOSPC)), std::string::npos) << said.lines[0];
  const std::string text = FileText(path);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\0'), std::string::npos);
  // Every line whole JSON, no note.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("{\"t\":", 0), 0u) << line;
    EXPECT_EQ(line.back(), '}') << line;
  }
}

}  // namespace
}  // namespace ui
