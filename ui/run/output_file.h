// The files a run writes about itself (its record, its trace): private, regular files only, never
// written through a link, an earlier one replaced whole, never shared by two copies, and never left
// broken by a failed write. They hold every key typed, and a replay trusts what they hold.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// Where an output file's one-line messages go (each without the program's name or a newline).
using OutputSay = std::function<void(const std::string& line)>;

class OutputFile {
 public:
  // Opens `path` to write the `what` ("record", "trace") into, or says why not and gives null:
  // a FIFO, device, directory or symbolic link is refused without being opened, as is a file a
  // running copy is writing. A new file (0600) is made beside it and renamed over it at once, so
  // that an earlier file is replaced whole (said, when it held something) and the new one is
  // there to be read while the run goes on. `stop_note`: the start of the line that ends the
  // file when a write fails (a comment of its format), or empty for none.
  static std::unique_ptr<OutputFile> Create(const std::string& path, const std::string& what, std::string stop_note,
                                            OutputSay say);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes `text` at byte `at`: the end of the file, or where the last text began (which it then
  // replaces, being no shorter). The first write that fails is said, the file is brought back
  // to its last whole text and the stop note added when there is room; nothing more is written.
  void Put(std::size_t at, const std::string& text);
  // Appends `text`.
  void Append(const std::string& text) { Put(end_, text); }
  bool Failed() const { return failed_; }
  const std::string& Path() const { return path_; }

 private:
  OutputFile(int fd, std::string path, std::string what, std::string stop_note, OutputSay say);
  void Fail(int error, std::size_t at);
  bool WriteAll(std::size_t at, const std::string& text);
  // Keeps room on the disk for the file up to `end` and its stop note after it (where the file
  // system can hold room beyond a file's end), so that a full disk still lets the note say why
  // the file ends; false, with errno, when there is none.
  bool Reserve(std::size_t end);

  int fd_;
  std::string path_;
  std::string what_;
  std::string stop_note_;
  OutputSay say_;
  std::size_t end_ = 0;      // the file's size
  std::size_t last_at_ = 0;  // where the last text began
  std::string last_;         // the last text
  std::size_t reserved_ = 0;  // the file's room on the disk, from its start
  bool reserving_ = true;     // the file system keeps room beyond a file's end
  bool failed_ = false;
};

// Whether the two paths name one file (the same name, or the same file under two names).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace ui
