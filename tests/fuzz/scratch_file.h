#pragma once
// The one scratch file a fuzz target writes each input into, in a directory
// of its own under /tmp that is removed when the fuzzer ends.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kormal::fuzzing {

class ScratchFile {
 public:
  // `pattern` as for mkdtemp ("/tmp/NAME-XXXXXX"); `name` the file inside.
  static void create(const char* pattern, const char* name) {
    std::string dir = pattern;
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    directory() = dir;
    path() = dir + "/" + name;
    std::atexit([] {
      std::remove(path().c_str());
      ::rmdir(directory().c_str());
    });
  }
  // Writes `size` bytes as the whole content of the file.
  static void write(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path().c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  static std::string& path() {
    static std::string p;
    return p;
  }

 private:
  static std::string& directory() {
    static std::string d;
    return d;
  }
};

}  // namespace kormal::fuzzing
