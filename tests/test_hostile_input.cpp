// Hostile input to the programs: every fault ends in a sound behaviour (a
// refusal with status 2, a solver failure with status 3, a bounded read), the
// user's case untouched, nothing written through a link.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/case_writer.h"
#include "tests/support/scratch_case.h"

namespace kormal::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kExample = fs::path(KORMAL_EXAMPLES) / "rotor";

// Every file below `dir`, by path relative to it.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = read_file(entry.path());
  }
  return files;
}

// The first `count` lines of a text, each with its "\n".
std::string leading_lines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int line = 0; line < count && end != std::string::npos; ++line) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return text.substr(0, end);
}

// A table of coefficients against speed for the example's two bearings:
// three speeds, each with the films of the fixed file scaled by 1, 1.5, 2.
std::string film_table() {
  std::string text;
  for (int line = 1; line <= 9; ++line) text += "film table of the user, header line " + std::to_string(line) + "\n";
  text += "3\n";
  for (const char* speed : {"1000 ", "4000 ", "8000 "}) {
    text += std::string(speed) + "-1.0e8 -2.0e7 2.0e7 -1.2e8 -2.0e3 0 0 -2.2e3\n";
    text += "-1.1e8 0 0 -1.3e8 -2.5e3 0 0 -2.75e3\n";
  }
  return text;
}

constexpr int kNoError = -1;

struct Fault {
  const char* name;
  std::function<void(ScratchCase&)> setup;  // after the example's inputs are copied
  const char* program;
  std::function<std::string(const ScratchCase&)> arguments;
  int status;                         // kNoError: 0, or 1 for a check's warnings
  std::vector<std::string> messages;  // on stderr
  // Further checks once the program has run.
  std::function<void(const ScratchCase&)> after = [](const ScratchCase&) {};
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

std::function<std::string(const ScratchCase&)> args(std::string text) {
  return [text](const ScratchCase&) { return text; };
}

// The user's input files are what they were.
void case_untouched(const ScratchCase& run) {
  for (const auto& entry : fs::directory_iterator(kExample / "dan")) {
    EXPECT_EQ(read_file(run.root() / "dan" / entry.path().filename()), read_file(entry.path()))
        << entry.path().filename();
  }
  EXPECT_EQ(tree(run.root() / "dan").size(), tree(kExample / "dan").size());
}

// No coordinate of any picture in wyn/ is "nan" or "inf".
void pictures_finite(const ScratchCase& r) {
  int pictures = 0;
  for (const auto& [name, text] : r.results()) {
    if (!name.ends_with(".svg")) continue;
    ++pictures;
    EXPECT_EQ(text.find("nan"), std::string::npos) << name;
    EXPECT_EQ(text.find("inf"), std::string::npos) << name;
  }
  EXPECT_GT(pictures, 0);
}

// Replaces line `number` (from 1) of a result file.
void replace_result_line(ScratchCase& r, const std::string& file, std::size_t number, const std::string& line) {
  std::vector<std::string> lines = split_lines(read_file(r.root() / "wyn" / file));
  ASSERT_GT(lines.size(), number);
  lines[number - 1] = line;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_file(r.root() / "wyn" / file, text);
}

const char* const kCheck = KORMAL_CHECK_EXE;
const char* const kPlot = KORMAL_PLOT_EXE;
const char* const kModal = KORMAL_MODAL_EXE;
const char* const kSweep = KORMAL_SWEEP_EXE;

// Replaces line `number` (from 1) of an input file.
void replace_input_line(ScratchCase& r, const std::string& file, std::size_t number, const std::string& line) {
  std::vector<std::string> lines = split_lines(read_file(r.root() / "dan" / file));
  ASSERT_GT(lines.size(), number);
  lines[number - 1] = line;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  r.write_input(file, text);
}

// The example's first oil film (line 10 of the .gab) with kxx replaced.
std::function<void(ScratchCase&)> first_film_kxx(const char* kxx) {
  return [kxx](ScratchCase& r) {
    replace_input_line(r, "rotor001.gab", 10, std::string(kxx) + " -5.0e7 4.0e7 -3.0e8 -2.5e5 -2.0e4 -2.0e4 -3.0e5");
  };
}

// A free shaft of two elements: no bearing to vary for a critical speed map.
void free_shaft(ScratchCase& r) {
  RotorModel m;
  m.nelem = 2; m.nbear = 0; m.ndisk = 0; m.nunb = 1; m.nseal = 0; m.ityp = 0; m.ntra = 1;
  m.allocate();
  m.emod = 2.1e11; m.ro = 7800.0; m.rod = 7800.0; m.pois = 0.3; m.rpm = 3000.0;
  for (int k = 1; k <= 2; ++k) {
    m.nw(k, 1) = k;
    m.nw(k, 2) = k + 1;
    m.l(k) = 0.5;
    m.dzm(k) = m.dzb(k) = 0.1;
  }
  m.now(1) = 2; m.mnw(1) = 1e-3; m.rnw(1) = 0.1;
  m.nwtra(1) = 2;
  kormal::write_case(r.root().string(), "rotor001", m, "free shaft");
}

// No file of the modal tool was written.
void no_modal_files(const ScratchCase& r) {
  for (const auto& [name, text] : r.results()) EXPECT_EQ(name.find(".modes."), std::string::npos) << name;
  EXPECT_FALSE(fs::exists(r.root() / "wyn" / "rotor001.modes.csv"));
}

std::vector<Fault> faults() {
  return {
      {"RenumberIntoTheCaseItself", {}, kCheck, args("--renumber ."), 2,
       {"kormalw-check: --renumber: '.' is the directory of the case itself"}, case_untouched},
      {"RenumberIntoTheCaseByItsAbsolutePath", {}, kCheck,
       [](const ScratchCase& r) { return "--renumber '" + r.root().string() + "/'"; }, 2,
       {"is the directory of the case itself"}, case_untouched},
      {"RenumberIntoItsInputFolder", {}, kCheck, args("--renumber dan"), 2,
       {"kormalw-check: --renumber: 'dan' lies inside dan/, the input files of the case"},
       [](const ScratchCase& r) {
         case_untouched(r);
         EXPECT_FALSE(fs::exists(r.root() / "dan" / "dan"));
       }},
      {"RenumberIntoADirectoryHoldingTheCase", {}, kCheck, args("--renumber .."), 2,
       {"'..' holds the case's own directory"},
       [](const ScratchCase& r) { EXPECT_FALSE(fs::exists(r.root().parent_path() / "dan" / "rotor001.wdy")); }},
      {"RenumberWithAnEmptyName", {}, kCheck, args("--renumber ''"), 2,
       {"kormalw-check: --renumber: expected the directory of the copy, not an empty name"}},
      {"RenumberWithAnEmptyNameAfterEquals", {}, kCheck, args("--renumber="), 2,
       {"expected the directory of the copy"}},
      {"RenumberThroughALinkAtDan",
       [](ScratchCase& r) {
         fs::create_directories(r.root() / "elsewhere");
         fs::create_directories(r.root() / "copy");
         fs::create_directory_symlink(r.root() / "elsewhere", r.root() / "copy" / "dan");
       },
       kCheck, args("--renumber copy"), 2, {"kormalw-check: --renumber: 'copy/dan' is a link"},
       [](const ScratchCase& r) { EXPECT_TRUE(fs::is_empty(r.root() / "elsewhere")); }},
      {"RenumberBesideOldResults",
       [](ScratchCase& r) {
         fs::create_directories(r.root() / "copy" / "wyn");
         write_file(r.root() / "copy" / "wyn" / "rotor001.tra", "results of another run\n");
       },
       kCheck, args("--renumber copy"), 2, {"'copy/wyn' already holds results"},
       [](const ScratchCase& r) { EXPECT_FALSE(fs::exists(r.root() / "copy" / "dan")); }},
      {"RenumberedCopyKeepsHeadersAndSpeedTables",
       [](ScratchCase& r) { r.write_input("rotor001.gabv", film_table() + "a line after the table\n"); }, kCheck,
       args("--renumber copy"), kNoError, {},
       [](const ScratchCase& r) {
         // The table names no node: its records come over as they are; what
         // follows them is no part of the case.
         EXPECT_EQ(read_file(r.root() / "copy" / "dan" / "rotor001.gabv"), film_table());
         for (const char* file : {"aanazwa", "rotor001.wdy", "rotor001.gab", "rotor001.gaf", "rotor001.gau",
                                  "rotor001.dst"}) {
           EXPECT_EQ(leading_lines(read_file(r.root() / "copy" / "dan" / file), 9),
                     leading_lines(read_file(kExample / "dan" / file), 9))
               << file;
         }
       }},
      {"ModesOfAnElementBeyondDoublePrecision",
       [](ScratchCase& r) {
         // Element 4 (line 20) 1e300 m long: no eigenvalue can be finite.
         std::vector<std::string> lines = split_lines(read_file(kExample / "dan" / "rotor001.wdy"));
         ASSERT_EQ(lines[19].rfind("4 6 7 0.080 ", 0), 0u) << lines[19];
         lines[19] = "4 6 7 1e300 0.100 0.0 0.100 0.0";
         std::string text;
         for (const std::string& l : lines) text += l + "\n";
         r.write_input("rotor001.wdy", text);
       },
       kModal, args("--rpm 3000"), 3, {"at 3000 rpm: an eigenvalue or a mode shape is not finite"}},
      {"ModalStabilityNodeCheckedBeforeAnyWork", {}, kModal, args("--rpm 0:9000:3000 --stability 999"), 2,
       {"kormalw-modal: --stability: node 999 is not a shaft node with free x and y deflections"}, no_modal_files},
      {"ModalMapOfAModelWithoutBearings", free_shaft, kModal, args("--ucs 1e6:1e9"), 2,
       {"kormalw-modal: --ucs: the model has no bearings"}, no_modal_files},
      {"ModalFilmStiffnessBeyondDoublePrecision", first_film_kxx("-1.0e30"), kModal, args("--rpm 3000"), 2,
       {"a support stiffness of 1e+30 N/m is ", "double precision keeps none of the shaft's stiffness"},
       no_modal_files},
      {"ModalFilmStiffnessNearTheLimitOfPrecision", first_film_kxx("-1.0e24"), kModal, args("--rpm 3000"), 0,
       {"kormalw-modal: warning: a support stiffness of 1e+24 N/m is "}},
      {"ModalFilmOfTheOrdinarySign", first_film_kxx("2.0e8"), kModal, args("--rpm 3000"), 0,
       {"kormalw-modal: warning: oil film of bearing 1 (nodes 3 and 4): kxx = 2e+08 N/m is positive",
        "(the run keeps the values as given)",
        // A negative spring: the rotor diverges without oscillating.
        "kormalw-modal: warning: mode 1 at 3000 rpm is unstable (overdamped, growing at "}},
      {"SweepFilmOfTheOrdinarySign", first_film_kxx("2.0e8"), kSweep, args("--rpm 3000:4000:500"), 0,
       {"kormalw-sweep: warning: oil film of bearing 1 (nodes 3 and 4): kxx = 2e+08 N/m is positive",
        "kormalw-sweep: warning: the rotor is unstable at MCS 6000.0 rpm: least damped mode overdamped and growing"}},
      {"PlotOfAnOrbitWithAFiniteButExtremeValue",
       [](ScratchCase& r) {
         ASSERT_EQ(r.run(), 0) << r.errors();
         replace_result_line(r, "rotor001.8", 2, " 0.69444E-04 0.10000E+309 0.14428E-05 0.25000E+01");
       },
       kPlot, args(""), 0, {"kormalw-plot: wyn/rotor001.8: 1 point not finite or too large to draw, left out"},
       pictures_finite},
      {"PlotOfASweepWithTheLowestDouble",
       [](ScratchCase& r) {
         ASSERT_EQ(r.run(), 0) << r.errors();
         ASSERT_EQ(r.run(KORMAL_SWEEP_EXE, "--rpm 1000:9000:500"), 0) << r.errors();
         replace_result_line(r, "rotor001.sweep.node8.csv", 3,
                             "1500,-1.797e308,126.0452,6.967751820e-08,37.9366,7.623401059e-08,6.944787099e-08,"
                             "10.3564,forward");
       },
       kPlot, args(""), 0, {"sweep table of node 8: 1 speed not finite or too large to draw, left out"},
       pictures_finite},
  };
}

class HostileInput : public ::testing::TestWithParam<Fault> {};

TEST_P(HostileInput, EndsInASoundBehaviour) {
  const Fault& f = GetParam();
  ScratchCase run(std::string("hostile-") + f.name);
  run.copy_inputs_from(kExample);
  if (f.setup) f.setup(run);
  const int status = run.run(f.program, f.arguments(run));
  if (f.status == kNoError) {
    EXPECT_TRUE(status == 0 || status == 1) << status << ": " << run.errors();
  } else {
    EXPECT_EQ(status, f.status) << run.errors();
  }
  for (const std::string& m : f.messages) EXPECT_THAT(run.errors(), HasSubstr(m));
  f.after(run);
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileInput, ::testing::ValuesIn(faults()),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// kormalw with almost no address space: below what the loader needs the
// system refuses to start it (127); above, the run ends with the memory
// message and status 2, never in std::terminate (134) for want of memory to
// throw with.
TEST(HostileInput, AlmostNoAddressSpaceGivesTheMemoryMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve terabytes of address space";
#else
  int reached = 0;
  for (int kilobytes = 4000; kilobytes <= 9000; kilobytes += 500) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kilobytes));
    ScratchCase run("noaddressspace");
    run.copy_inputs_from(kExample);
    const int status = run.run_with_limits("ulimit -v " + std::to_string(kilobytes) + "; ");
    if (status == 127) continue;
    ++reached;
    EXPECT_EQ(status, 2) << run.errors();
    EXPECT_THAT(run.errors(), HasSubstr("KORMAL-W: BRAK PAMIECI: model za duzy dla tego komputera\n"));
  }
  EXPECT_GT(reached, 0) << "no limit let the program start";
#endif
}

// A model file of a few hundred bytes declaring ten million elements, disks,
// unbalances and seals: the reader reaches the end of the file without tying
// up the gigabytes those counts would take (a run of the example takes some
// 20 MB; the counts' tables and vectors some 10 GB).
TEST(HostileInput, CountsTheFileCannotHoldTakeNoMemoryAhead) {
  ScratchCase run("hugecounts");
  run.copy_inputs_from(kExample);
  std::vector<std::string> lines = split_lines(read_file(kExample / "dan" / "rotor001.wdy"));
  lines[9] = "10000000 2 10000000 10000000 10000000 1";
  std::string text;
  for (std::size_t i = 0; i < 14; ++i) text += lines[i] + "\n";
  run.write_input("rotor001.wdy", text);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string out = (run.root() / "stderr.txt").string();
    if (::chdir(run.root().c_str()) != 0 || !::freopen(out.c_str(), "w", stderr) ||
        !::freopen("/dev/null", "w", stdout)) {
      ::_exit(120);
    }
    ::execl(KORMAL_EXE, KORMAL_EXE, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  int raw = 0;
  struct rusage usage {};
  ASSERT_EQ(::wait4(child, &raw, 0, &usage), child);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  // The file ends after the material caption (line 14): the material record
  // is missing from line 15 on.
  EXPECT_THAT(read_file(run.root() / "stderr.txt"), HasSubstr("plik dan/rotor001.wdy, wiersz 15: koniec pliku"));
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "peak resident kilobytes";
}

// A result directory the run may not write to is found before a scan of many
// speeds starts, not when its results are written. Root writes anywhere, so
// the run drops to an unprivileged user when the tests run as root.
TEST(HostileInput, ReadOnlyResultDirectoryStopsTheScanBeforeItsWork) {
  constexpr uid_t kNobody = 65534;
  struct Scan {
    const char* program;
    const char* arguments;
    const char* message;
  };
  for (const Scan& scan : {Scan{kModal, "--rpm 0:9000:500", "nie mozna utworzyc pliku wyn/rotor001.modes.csv: brak prawa zapisu"},
                           Scan{kSweep, "--rpm 1000:9000:250", "nie mozna utworzyc pliku wyn/rotor001.sweep.log: brak prawa zapisu"}}) {
    ScratchCase run("read_only_wyn");
    run.copy_inputs_from(kExample);
    fs::permissions(run.root(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec |
                                    fs::perms::group_read | fs::perms::group_exec);
    for (const auto& entry : fs::directory_iterator(run.root() / "dan")) {
      fs::permissions(entry.path(), fs::perms::others_read, fs::perm_options::add);
    }
    fs::permissions(run.root() / "dan", fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(run.root() / "wyn", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // setpriv (util-linux) runs the program as that user without a shell of its own.
    const bool root = ::geteuid() == 0;
    const std::string as_nobody = "--reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
                                  " --clear-groups '" + scan.program + "' ";
    const int status = root ? run.run("/usr/bin/setpriv", as_nobody + scan.arguments) : run.run(scan.program, scan.arguments);
    EXPECT_EQ(status, 2) << scan.program << ": " << run.errors();
    EXPECT_THAT(run.errors(), HasSubstr(scan.message));
    // Not one speed solved: the scan's progress never started.
    EXPECT_THAT(run.console(), Not(HasSubstr("rpm"))) << scan.program;
    EXPECT_TRUE(fs::is_empty(run.root() / "wyn"));
  }
}
}  // namespace
}  // namespace kormal::testing
