#pragma once
// Runs a program of the suite in a scratch working directory, as a user would.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/files.h"

namespace kormal::testing {

// A fresh working directory with dan/ and wyn/, removed at the end of the test.
class ScratchCase {
 public:
  explicit ScratchCase(const std::string& label) {
    static int counter = 0;
    root_ = fs::temp_directory_path() /
            ("kormalw-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(root_);
    fs::create_directories(root_ / "dan");
    fs::create_directories(root_ / "wyn");
  }
  ~ScratchCase() { fs::remove_all(root_); }

  // Copies the dan/ files of a case folder.
  void copy_inputs_from(const fs::path& case_dir) {
    for (const auto& entry : fs::directory_iterator(case_dir / "dan")) {
      fs::copy_file(entry.path(), root_ / "dan" / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
      fs::permissions(root_ / "dan" / entry.path().filename(), fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::add);
    }
  }
  void write_input(const std::string& name, const std::string& text) { write_file(root_ / "dan" / name, text); }

  // Runs a program (by default kormalw) in the working directory; returns its
  // exit status and keeps what it printed.
  int run(const std::string& program = KORMAL_EXE, const std::string& arguments = "") {
    const std::string command = "cd '" + root_.string() + "' && '" + program + "' " + arguments +
                                " > console.txt 2> stderr.txt";
    const int raw = std::system(command.c_str());
    console_ = read_file(root_ / "console.txt");
    stderr_ = read_file(root_ / "stderr.txt");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // Runs kormalw through /bin/sh with `limits` before it ("ulimit -n 64; "),
  // stopped after two minutes so that a hang fails the test instead of the
  // suite. The status is -1 when the run ended by a signal or by the time limit.
  int run_with_limits(const std::string& limits) {
    const std::string command = "cd '" + root_.string() + "' && timeout 120 /bin/sh -c '" + limits +
                                "exec \"$0\"' '" + KORMAL_EXE + "' > console.txt 2> stderr.txt";
    const int raw = std::system(command.c_str());
    console_ = read_file(root_ / "console.txt");
    stderr_ = read_file(root_ / "stderr.txt");
    return WIFEXITED(raw) && WEXITSTATUS(raw) != 124 ? WEXITSTATUS(raw) : -1;
  }

  // Every file left in wyn/, by name.
  std::map<std::string, std::string> results() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(root_ / "wyn")) {
      files[entry.path().filename().string()] = read_file(entry.path());
    }
    return files;
  }

  const fs::path& root() const { return root_; }
  const std::string& console() const { return console_; }
  const std::string& errors() const { return stderr_; }

 private:
  fs::path root_;
  std::string console_;
  std::string stderr_;
};

}  // namespace kormal::testing
