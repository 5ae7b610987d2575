// kormal-gencase: writes a large generated case into a directory, ready for
// `cd DIR && kormalw`.
//
//   kormal-gencase DIR NELEM [--bearings N] [--seal-every N] [--disk-every N]
//                  [--unbalances N] [--listed N] [--bernoulli] [--length M]
//                  [--rpm R] [--name NAME]

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "bench/case_generator.h"

namespace {

int usage() {
  std::fputs(
      "usage: kormal-gencase DIR NELEM [--bearings N] [--seal-every N] [--disk-every N]\n"
      "                      [--unbalances N] [--listed N] [--bernoulli] [--length M]\n"
      "                      [--rpm R] [--name NAME]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  kormal::bench::CaseSpec spec;
  const std::string dir = argv[1];
  try {
    spec.nelem = std::stoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
      const std::string_view opt = argv[i];
      if (opt == "--bernoulli") {
        spec.ityp = 0;
        continue;
      }
      if (i + 1 >= argc) return usage();
      const std::string value = argv[++i];
      if (opt == "--bearings") spec.nbear = std::stoi(value);
      else if (opt == "--seal-every") spec.seal_every = std::stoi(value);
      else if (opt == "--disk-every") spec.disk_every = std::stoi(value);
      else if (opt == "--unbalances") spec.nunb = std::stoi(value);
      else if (opt == "--listed") spec.ntra = std::stoi(value);
      else if (opt == "--length") spec.shaft_length = std::stod(value);
      else if (opt == "--rpm") spec.rpm = std::stod(value);
      else if (opt == "--name") spec.job_name = value;
      else return usage();
    }
    const kormal::bench::CaseSizes z = kormal::bench::write_case(dir, spec);
    std::printf("%s: nelem %d nseal %d ndisk %d nnode %d ndof %d nfix %d mband %d band storage %.1f MB\n",
                dir.c_str(), spec.nelem, z.nseal, z.ndisk, z.nnode, z.ndof, z.nfix, z.mband,
                z.band_bytes() / 1.0e6);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kormal-gencase: %s\n", e.what());
    return 2;
  }
  return 0;
}
