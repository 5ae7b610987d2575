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

// Prints the synopsis to stderr and returns 2, the same exit status main gives when the shape or a
// file fails, so callers can return its result directly.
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
  // DIR and NELEM are both required; with fewer arguments nothing is written.
  if (argc < 3) return usage();
  kormal::bench::CaseShape shape;
  const std::string dir = argv[1];
  try {
    // std::stoi throws on a NELEM with no leading number or out of int range; the catch below
    // turns that into a message and exit status 2.
    shape.nelem = std::stoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
      const std::string_view opt = argv[i];
      // This is the only option without a value; it selects Bernoulli-Euler beams (ityp 0) instead
      // of the default Timoshenko.
      if (opt == "--bernoulli") {
        shape.ityp = 0;
        continue;
      }
      // Every other option takes the next argument, and i steps past it; an option given last with
      // no value prints the usage.
      if (i + 1 >= argc) return usage();
      const std::string value = argv[++i];
      // An option that matches none of these names prints the usage and writes nothing.
      if (opt == "--bearings") shape.nbear = std::stoi(value);
      else if (opt == "--seal-every") shape.seal_every = std::stoi(value);
      else if (opt == "--disk-every") shape.disk_every = std::stoi(value);
      else if (opt == "--unbalances") shape.nunb = std::stoi(value);
      else if (opt == "--listed") shape.ntra = std::stoi(value);
      else if (opt == "--length") shape.shaft_length = std::stod(value);
      else if (opt == "--rpm") shape.rpm = std::stod(value);
      else if (opt == "--name") shape.job_name = value;
      else return usage();
    }
    // write_case checks the shape and throws std::runtime_error when it is not valid, so the
    // summary line is printed only for a case that was fully written.
    const kormal::bench::CaseSizes z = kormal::bench::write_case(dir, shape);
    std::printf("%s: nelem %d nseal %d ndisk %d nnode %d ndof %d nfix %d mband %d band storage %.1f MB\n",
                dir.c_str(), shape.nelem, z.nseal, z.ndisk, z.nnode, z.ndof, z.nfix, z.mband,
                z.band_bytes() / 1.0e6);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kormal-gencase: %s\n", e.what());
    return 2;
  }
  return 0;
}
