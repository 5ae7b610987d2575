// Fuzz target: a whole run of the program on a case built from one input
// (the job file and the five input files, see case_input.h).
//
// Each input becomes a fresh working directory with dan/ and wyn/ under a
// private temporary directory; the job runs there exactly as the program does
// and must end with a status, whatever the files hold. Inputs that ask for a
// large model are passed over, and the memory a run may ask for is lowered,
// so that one input costs milliseconds and never gigabytes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "textio/input_file.h"
#include "app/job.h"
#include "base/memory_limit.h"
#include "model/model.h"
#include "model/model_input.h"
#include "tests/fuzz/case_input.h"

namespace fs = std::filesystem;

namespace {

fs::path root;       // private temporary directory of this process
fs::path home;       // working directory to return to
fs::path case_dir;   // working directory of the current input

// Counts beyond these make an input too slow to be worth running here: the
// paths they would reach are the same as those of smaller counts.
constexpr int kFuzzMaxItems = 400;
constexpr int kFuzzMaxListed = 24;
// Band matrices of about 100 000 entries at most: a solve of a few milliseconds.
constexpr std::uint64_t kFuzzMemory = 4u << 20;

void write_text(const fs::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
  std::fclose(f);
}

// Reads the counts as the program will; false when they are too large here.
bool small_enough(const std::string& name) {
  try {
    kormal::RotorModel model;
    kormal::InputFile dst("dan/" + name + ".dst");
    kormal::read_node_count(dst, model);
    if (model.ntra > kFuzzMaxListed) return false;
    kormal::InputFile wdy("dan/" + name + ".wdy");
    kormal::read_counts(wdy, model);
    return model.nelem <= kFuzzMaxItems && model.ndisk <= kFuzzMaxItems &&
           model.nunb <= kFuzzMaxItems && model.nseal <= kFuzzMaxItems;
  } catch (...) {
    return true;  // the run itself stops at the same place
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/kormalw-fuzz-case-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  root = dir;
  home = fs::current_path();
  case_dir = root / "case";
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root, ec);
  });
  kormal::set_memory_limit(kFuzzMemory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kormal::fuzzing::CaseText text =
      kormal::fuzzing::split_case(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string name = kormal::fuzzing::job_name_of(text.job_file);

  std::error_code ec;
  fs::remove_all(case_dir, ec);
  fs::create_directories(case_dir / "dan");
  fs::create_directories(case_dir / "wyn");
  write_text(case_dir / "dan" / "aanazwa", text.job_file);
  for (std::size_t i = 0; i < text.inputs.size(); ++i) {
    if (text.present[i]) {
      write_text(case_dir / "dan" / (name + kormal::fuzzing::kExtensions[i]), text.inputs[i]);
    }
  }

  fs::current_path(case_dir);
  if (small_enough(name)) {
    const int status = kormal::run_job_with_status();
    if (status != 0 && status != 2 && status != 3) std::abort();
    // The log carries the completion line exactly when the run succeeded.
    kormal::InputFile log("wyn/" + name + ".sld");
    if (log.exists() || status == 0) {
      bool completed = false;
      std::string_view line;
      while (log.next_line(line)) {
        if (line.find("OBLICZENIA ZAKONCZONO POPRAWNIE") != std::string_view::npos) completed = true;
      }
      if (completed != (status == 0)) std::abort();
    }
  }
  fs::current_path(home);
  return 0;
}
