// Faults and limits: whatever a hand-edited case holds and whatever the
// machine refuses, a run ends with a message and a status, never by a signal,
// a hang or a touch of memory outside an array.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"
#include "textio/input_file.h"
#include "base/memory_limit.h"
#include "model/model.h"
#include "model/model_input.h"
#include "tests/support/scratch_case.h"

namespace kormal::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kExample = fs::path(KORMAL_EXAMPLES) / "rotor";

const std::vector<std::string> kInputFiles = {"aanazwa",      "rotor001.dst", "rotor001.wdy",
                                              "rotor001.gab", "rotor001.gaf", "rotor001.gau"};

std::string join_lines(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += lines[i] + "\n";
  return text;
}

// Status, console and messages of a run under `limits` (ScratchCase::run_with_limits).
struct Outcome {
  int status = -1;  // -1: ended by a signal or by the time limit
  std::string console;
  std::string errors;
};

Outcome run_with(ScratchCase& run, const std::string& limits) {
  Outcome out;
  out.status = run.run_with_limits(limits);
  out.console = run.console();
  out.errors = run.errors();
  return out;
}

// One line on stderr, from this program.
void expect_one_message(const std::string& errors) {
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(errors.rfind("KORMAL-W: ", 0), 0u) << errors;
}

// ---------------------------------------------------------------------------
// Every input file of the example cut off after each of its lines.

class CutInput : public ::testing::TestWithParam<std::string> {};

TEST_P(CutInput, EndsWithStatusTwoNamingTheFileAndTheMissingLine) {
  const std::string file = GetParam();
  const std::vector<std::string> lines = split_lines(read_file(kExample / "dan" / file));
  ASSERT_GE(lines.size(), 10u);
  for (std::size_t kept = 0; kept < lines.size(); ++kept) {
    SCOPED_TRACE(file + " cut after line " + std::to_string(kept));
    ScratchCase run("cut");
    run.copy_inputs_from(kExample);
    run.write_input(file, join_lines(lines, kept));
    ASSERT_EQ(run.run(), 2) << run.errors();
    const std::string where =
        "plik dan/" + file + ", wiersz " + std::to_string(kept + 1) + ": koniec pliku";
    EXPECT_THAT(run.errors(), HasSubstr(where)) << run.errors();
    expect_one_message(run.errors());
    EXPECT_THAT(run.console(), Not(HasSubstr("OBLICZENIA ZAKONCZONO")));
  }
  // The whole file, for contrast: the example runs.
  ScratchCase whole("whole");
  whole.copy_inputs_from(kExample);
  whole.write_input(file, join_lines(lines, lines.size()));
  EXPECT_EQ(whole.run(), 0) << whole.errors();
}

INSTANTIATE_TEST_SUITE_P(ExampleFiles, CutInput, ::testing::ValuesIn(kInputFiles),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// ---------------------------------------------------------------------------
// The first value of every data line of the example replaced by text; where
// that value is an integer, also by one beyond 32 bits and by a real.

struct Replacement {
  std::string file;
  std::size_t line;  // from 1
  std::string value;
  std::string expected;  // "liczby calkowitej" or "liczby"
};

std::vector<Replacement> replacements() {
  std::vector<Replacement> cases;
  for (const std::string& file : kInputFiles) {
    if (file == "aanazwa") continue;
    const std::vector<std::string> lines = split_lines(read_file(kExample / "dan" / file));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      // Header lines of the example begin with a letter or are empty.
      if (line.empty() || !(std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) {
        continue;
      }
      const std::string first = line.substr(0, line.find(' '));
      const bool integer = first.find_first_not_of("-0123456789") == std::string::npos;
      cases.push_back({file, i + 1, "x" + first, "liczby"});
      if (integer) {
        cases.push_back({file, i + 1, "2147483648", "liczby calkowitej"});
        cases.push_back({file, i + 1, first + ".0", "liczby calkowitej"});
      }
    }
  }
  return cases;
}

TEST(ReplacedValue, EndsWithStatusTwoNamingTheFileAndTheLine) {
  const std::vector<Replacement> cases = replacements();
  // 36 data lines in the five files of the example, 30 of them led by an integer.
  ASSERT_EQ(cases.size(), 36u + 2u * 30u);
  for (const Replacement& c : cases) {
    SCOPED_TRACE(c.file + " line " + std::to_string(c.line) + ": " + c.value);
    ScratchCase run("value");
    run.copy_inputs_from(kExample);
    std::vector<std::string> lines = split_lines(read_file(kExample / "dan" / c.file));
    std::string& line = lines[c.line - 1];
    line.replace(0, line.find(' '), c.value);
    run.write_input(c.file, join_lines(lines, lines.size()));
    ASSERT_EQ(run.run(), 2) << run.errors();
    const std::string where = "plik dan/" + c.file + ", wiersz " + std::to_string(c.line) +
                              ": oczekiwano " + c.expected;
    EXPECT_THAT(run.errors(), HasSubstr(where)) << run.errors();
    EXPECT_THAT(run.errors(), HasSubstr("jest \"" + c.value + "\"")) << run.errors();
    expect_one_message(run.errors());
  }
}

// ---------------------------------------------------------------------------
// The working directory.

TEST(Directories, MissingResultDirectory) {
  ScratchCase run("nowyn");
  run.copy_inputs_from(kExample);
  fs::remove_all(run.root() / "wyn");
  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr("nie mozna utworzyc pliku wyn/rotor001.tra: brak katalogu wyn"))
      << run.errors();
  expect_one_message(run.errors());
  EXPECT_EQ(run.console(), "");  // stopped before the banner
}

TEST(Directories, ResultDirectoryThatIsAFile) {
  ScratchCase run("wynfile");
  run.copy_inputs_from(kExample);
  fs::remove_all(run.root() / "wyn");
  write_file(run.root() / "wyn", "not a directory\n");
  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr("nie mozna utworzyc pliku wyn/rotor001.tra: wyn nie jest katalogiem"))
      << run.errors();
  expect_one_message(run.errors());
}

TEST(Directories, InputDirectoryThatIsAFile) {
  ScratchCase run("danfile");
  fs::remove_all(run.root() / "dan");
  write_file(run.root() / "dan", "not a directory\n");
  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr("plik dan/aanazwa: nie mozna otworzyc pliku: czesc sciezki nie jest "
                              "katalogiem"))
      << run.errors();
  expect_one_message(run.errors());
  EXPECT_TRUE(run.results().empty());
}

TEST(Directories, InputFileThatIsADirectory) {
  ScratchCase run("wdydir");
  run.copy_inputs_from(kExample);
  fs::remove(run.root() / "dan" / "rotor001.wdy");
  fs::create_directory(run.root() / "dan" / "rotor001.wdy");
  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr("plik dan/rotor001.wdy: to jest katalog, nie plik"))
      << run.errors();
  expect_one_message(run.errors());
}

// A named pipe opens only when something writes into it: read as an input
// file it would hold the run forever.
TEST(Directories, InputFileThatIsANamedPipe) {
  ScratchCase run("fifo");
  run.copy_inputs_from(kExample);
  fs::remove(run.root() / "dan" / "rotor001.gab");
  ASSERT_EQ(::mkfifo((run.root() / "dan" / "rotor001.gab").c_str(), 0600), 0);
  const Outcome out = run_with(run, "");
  EXPECT_EQ(out.status, 2) << out.errors;
  EXPECT_THAT(out.errors, HasSubstr("plik dan/rotor001.gab: to nie jest zwykly plik"))
      << out.errors;
  expect_one_message(out.errors);
}

// A directory in the place of a result file cannot be removed (it is not
// empty) nor opened as a file. The files started before it stay on disk.
TEST(Directories, ResultFileThatCannotBeCreated) {
  struct Blocked {
    const char* file;
    bool after_reading;  // started fresh after the input was read
  };
  for (const Blocked b : {Blocked{"rotor001.tra", false}, Blocked{"rotor001.amp", false},
                          Blocked{"rotor001.cp2", true}, Blocked{"rotor001.15", true}}) {
    SCOPED_TRACE(b.file);
    ScratchCase run("blocked");
    run.copy_inputs_from(kExample);
    fs::create_directories(run.root() / "wyn" / b.file / "x");
    EXPECT_EQ(run.run(), 2);
    EXPECT_THAT(run.errors(), HasSubstr(std::string("nie mozna utworzyc pliku wyn/") + b.file +
                                ": istnieje katalog o tej nazwie"))
        << run.errors();
    expect_one_message(run.errors());
    const auto results = run.results();
    if (b.after_reading) {
      // The report holds its header box, the log its banner, nothing more.
      EXPECT_EQ(std::count(results.at("rotor001.tra").begin(), results.at("rotor001.tra").end(), '\n'),
                8);
      EXPECT_THAT(results.at("rotor001.sld"), Not(HasSubstr("OBLICZENIA")));
      EXPECT_THAT(results.at("rotor001.sld"), HasSubstr("PROGRAM  KORMAL-W"));
      EXPECT_EQ(results.at("rotor001.amp"), "");
    }
  }
}

// ---------------------------------------------------------------------------
// Output that cannot be written.

TEST(WriteFailure, FileSizeLimitIsAWriteErrorNotASignal) {
  ScratchCase run("fsize");
  run.copy_inputs_from(kExample);
  // 8 blocks of 512 bytes (dash) or 1024 bytes (bash): far below one orbit file.
  const Outcome out = run_with(run, "ulimit -f 8; ");
  EXPECT_EQ(out.status, 2) << out.errors;
  // The write that fails may be the last one, done when the file is closed.
  EXPECT_TRUE(out.errors.find("blad zapisu pliku wyn/rotor001.") != std::string::npos ||
              out.errors.find("blad zamkniecia pliku wyn/rotor001.") != std::string::npos)
      << out.errors;
  expect_one_message(out.errors);
  EXPECT_THAT(out.console, Not(HasSubstr("OBLICZENIA ZAKONCZONO")));
}

TEST(WriteFailure, FullConsole) {
  ScratchCase run("fullconsole");
  run.copy_inputs_from(kExample);
  const std::string command = "cd '" + run.root().string() + "' && '" + KORMAL_EXE +
                              "' > /dev/full 2> stderr.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  const std::string errors = read_file(run.root() / "stderr.txt");
  EXPECT_THAT(errors, HasSubstr("blad zapisu pliku konsola")) << errors;
  expect_one_message(errors);
}

// Started with standard output closed, the program must not let the first
// result file take over its descriptor: the results are those of a run with
// a console.
TEST(WriteFailure, ClosedStandardOutputLeavesTheResultsAsTheyAre) {
  ScratchCase normal("console");
  normal.copy_inputs_from(kExample);
  ASSERT_EQ(normal.run(), 0) << normal.errors();
  ScratchCase closed("noconsole");
  closed.copy_inputs_from(kExample);
  const Outcome out = run_with(closed, "exec 1>&-; ");
  EXPECT_EQ(out.status, 0) << out.errors;
  EXPECT_EQ(out.console, "");
  const auto expected = normal.results();
  const auto results = closed.results();
  ASSERT_EQ(results.size(), expected.size());
  for (const auto& [name, text] : expected) EXPECT_EQ(results.at(name), text) << name;
  EXPECT_THAT(results.at("rotor001.tra"), Not(HasSubstr("PROGRAM  KORMAL-W")));
}

// ---------------------------------------------------------------------------
// Models too large for the machine.

// The example with other counts on line 10 of the model file.
void set_counts(ScratchCase& run, const std::string& counts) {
  std::vector<std::string> lines = split_lines(read_file(kExample / "dan" / "rotor001.wdy"));
  lines[9] = counts;
  run.write_input("rotor001.wdy", join_lines(lines, lines.size()));
}

TEST(TooLarge, CountsBeyondTheLimitAreRefusedBeforeAnyArray) {
  for (const char* counts : {"2000000000 2 3 3 1 1", "16 2 2000000000 3 1 1",
                             "16 2 3 2147483647 1 1", "16 2 3 3 2000000000 1"}) {
    SCOPED_TRACE(counts);
    ScratchCase run("hugecount");
    run.copy_inputs_from(kExample);
    set_counts(run, counts);
    // With 64 MB of address space for its data (not under the sanitizers,
    // which reserve terabytes for themselves) the refusal must come first.
#if defined(__SANITIZE_ADDRESS__)
    const Outcome out = run_with(run, "");
#else
    const Outcome out = run_with(run, "ulimit -d 65536; ");
#endif
    EXPECT_EQ(out.status, 2) << out.errors;
    EXPECT_THAT(out.errors, HasSubstr("plik dan/rotor001.wdy, wiersz 10: liczba "))
        << out.errors;
    EXPECT_THAT(out.errors, HasSubstr("poza zakresem 0..10000000")) << out.errors;
    expect_one_message(out.errors);
  }
}

// A shaft of `nelem` elements whose bearing joins node 1 to the last node, so
// that the band spans the whole model: 8 (nelem + 2 + 1) - 1 columns.
void write_wide_case(ScratchCase& run, int nelem) {
  const int nnode = nelem + 1 + 2;
  std::string wdy(9, '\n');
  wdy += std::to_string(nelem) + " 1 0 1 0 0\n";
  wdy += "support masses\n1 50.0\nmaterial\n2.1e11 7850 7850 0.3 0 0 3000\nelements\n";
  for (int k = 1; k <= nelem; ++k) {
    wdy += std::to_string(k) + " " + std::to_string(k) + " " + std::to_string(k + 1) +
           " 0.01 0.1 0 0.1 0\n";
  }
  wdy += "disks\nbearings\n1 1 " + std::to_string(nnode) + " " + std::to_string(nnode) + " " +
         std::to_string(nnode - 1) + "\nunbalances\n1 0.001 0.1 0 5\nseals\n";
  run.write_input("aanazwa", std::string(9, '\n') + "wide\n");
  run.write_input("wide    .wdy", wdy);
  run.write_input("wide    .dst", std::string(9, '\n') + "0\nlisted\n");
  const std::string coefficients = std::string(9, '\n') + "-1e8 0 0 -1e8 -1e3 0 0 -1e3\n";
  run.write_input("wide    .gab", coefficients);
  run.write_input("wide    .gaf", coefficients);
}

// 20 000 elements: nodes 20 002 apart make a band of 160 023 columns over
// 80 012 equations, about 300 GB.
TEST(TooLarge, BandTooWideForTheMachineIsRefusedBeforeTheBandMatrices) {
  ScratchCase run("wideband");
  write_wide_case(run, 20000);
  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr("plik dan/wide    .wdy: model wymaga "))
      << run.errors();
  EXPECT_THAT(run.errors(), HasSubstr("mband=160023")) << run.errors();
  expect_one_message(run.errors());
  // The bearing file was started fresh before the refusal.
  EXPECT_EQ(run.results().at("wide    .cp1"), "");
}

#if !defined(__SANITIZE_ADDRESS__)
// A machine may hold the model and still refuse the memory (here a data
// segment limit of 64 MB against 1412 MB of model tables): the memory check
// counts the limit and the run ends with a message before the arrays.
TEST(TooLarge, DataSegmentLimitRefusesTheModelTables) {
  ScratchCase run("nomemory");
  run.copy_inputs_from(kExample);
  set_counts(run, "5000000 2 3 3 1 1");
  const Outcome out = run_with(run, "ulimit -d 65536; ");
  EXPECT_EQ(out.status, 2) << out.errors;
  EXPECT_THAT(out.errors, HasSubstr("KORMAL-W: BLAD DANYCH: plik dan/rotor001.wdy, wiersz 10: model wymaga "));
  EXPECT_THAT(out.errors, HasSubstr("(limit segmentu danych (ulimit -d))\n"));
  EXPECT_EQ(run.results().at("rotor001.tra"), "");  // the header box follows the arrays
}

// 2000 elements: a band of 16 023 columns over 8012 equations, 1 GB for each
// real band matrix, which this machine holds but a data limit of 512 MB does
// not: the band matrices are refused before they are created.
TEST(TooLarge, DataSegmentLimitRefusesTheBandMatrices) {
  ScratchCase run("nobandmemory");
  write_wide_case(run, 2000);
  const Outcome out = run_with(run, "ulimit -d 524288; ");
  EXPECT_EQ(out.status, 2) << out.errors;
  EXPECT_THAT(out.errors, HasSubstr("KORMAL-W: BLAD DANYCH: plik dan/wide    .wdy: model wymaga "));
  EXPECT_THAT(out.errors, HasSubstr("(limit segmentu danych (ulimit -d))\n"));
  const auto results = run.results();
  EXPECT_EQ(std::count(results.at("wide    .tra").begin(), results.at("wide    .tra").end(), '\n'), 8);
  EXPECT_THAT(results.at("wide    .sld"), Not(HasSubstr("OBLICZENIA")));
}
#endif

class LoweredMemoryLimit : public ::testing::Test {
 protected:
  void TearDown() override { set_memory_limit(0); }
};

// The estimate is checked against the limit, one byte either side.
TEST_F(LoweredMemoryLimit, ModelTablesAreRefusedAboveTheLimit) {
  const fs::path dir = fs::temp_directory_path() / ("kormalw-limit-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "x.wdy").string();
  write_file(path, std::string(9, '\n') + "1000 2 3 4 5 0\n");

  RotorModel model;
  model.ntra = 7;
  InputFile probe(path);
  read_counts(probe, model);  // physical memory: accepted
  // 1000 elements, 3 disks, 2 bearings, 5 seals, 4 unbalances, 7 listed nodes,
  // 1000 + 1 + 4 + 5 nodes, by hand:
  const double expected = 1000.0 * 48 + 3 * 28 + 2 * 152 + 5 * 72 + 4 * 28 + 7 * 4 + 1010.0 * 248;
  EXPECT_EQ(model_memory(model), expected);

  set_memory_limit(static_cast<std::uint64_t>(expected));
  InputFile at_limit(path);
  EXPECT_NO_THROW(read_counts(at_limit, model));

  set_memory_limit(static_cast<std::uint64_t>(expected) - 1);
  InputFile above(path);
  try {
    read_counts(above, model);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("plik " + path + ", wiersz 10: model wymaga 1 MB pamieci", 0),
              0u)
        << e.what();
  }
  fs::remove_all(dir);
}

// ---------------------------------------------------------------------------
// A response that is not finite is no result: an unbalance whose response
// overflows the single-precision moduli, an element so short that its stiffness
// is infinite. The files written so far stay, the console and the log carry
// the message instead of the completion line, and the status is that of a
// solver failure.

TEST(NonFinite, ResponseThatIsNotFiniteEndsWithStatusThree) {
  struct Edit {
    const char* from;  // first occurrence in rotor001.wdy replaced
    const char* to;
  };
  for (const Edit e : {Edit{"1 2.0e-3", "1 2.0e50"}, Edit{"1 1 2 0.060", "1 1 2 1e-300"}}) {
    SCOPED_TRACE(e.to);
    ScratchCase run("nonfinite");
    run.copy_inputs_from(kExample);
    std::string text = read_file(kExample / "dan" / "rotor001.wdy");
    const auto at = text.find(e.from);
    ASSERT_NE(at, std::string::npos) << e.from;
    text.replace(at, std::string(e.from).size(), e.to);
    run.write_input("rotor001.wdy", text);

    const Outcome out = run_with(run, "");
    EXPECT_EQ(out.status, 3) << out.errors;
    expect_one_message(out.errors);
    const std::string message = "\n      WYNIK NIESKONCZONY LUB NIEOKRESLONY, WEZEL=";
    EXPECT_THAT(out.console, HasSubstr(message));
    EXPECT_THAT(out.console, Not(HasSubstr("OBLICZENIA ZAKONCZONO")));
    const auto results = run.results();
    const std::string& log = results.at("rotor001.sld");
    EXPECT_THAT(log, HasSubstr("PROGRAM  KORMAL-W"));
    EXPECT_THAT(log, HasSubstr(message));
    EXPECT_THAT(log, Not(HasSubstr("OBLICZENIA ZAKONCZONO")));
    // The node is named in 8 columns after the equals sign, and the line ends there.
    const std::string tail = log.substr(log.find("WEZEL=") + 6);
    EXPECT_EQ(tail.size(), 9u) << tail;
    // Nothing of the results: the report holds its header box, the other files are empty.
    EXPECT_EQ(std::count(results.at("rotor001.tra").begin(), results.at("rotor001.tra").end(), '\n'), 8);
    EXPECT_TRUE(results.at("rotor001.amp").empty());
    EXPECT_TRUE(results.at("rotor001.cp1").empty());
    EXPECT_TRUE(results.at("rotor001.8").empty());
  }
}

// ---------------------------------------------------------------------------
// 999 listed nodes and 9 bearings with 64 open files allowed.

// A shaft of 980 elements with 9 bearings; every housing and ground node is
// numbered right after its journal, so the band stays narrow. Nodes 1..999.
void write_large_case(ScratchCase& run) {
  const int nelem = 980;
  const int nbear = 9;
  std::vector<int> shaft;  // node number of the s-th shaft node
  std::string bearings;
  int next = 1;
  int b = 0;
  for (int s = 1; s <= nelem + 1; ++s) {
    shaft.push_back(next++);
    if (s % 100 == 50 && b < nbear) {
      ++b;
      const int journal = shaft.back();
      const int housing = next++;
      const int ground = next++;
      bearings += std::to_string(b) + " " + std::to_string(journal) + " " + std::to_string(housing) +
                  " " + std::to_string(housing) + " " + std::to_string(ground) + "\n";
    }
  }
  ASSERT_EQ(b, nbear);
  ASSERT_EQ(next - 1, 999);

  std::string wdy(9, '\n');
  wdy += std::to_string(nelem) + " 9 0 1 0 0\nsupport masses\n";
  for (int k = 1; k <= nbear; ++k) wdy += std::to_string(k) + " 40.0\n";
  wdy += "material\n2.1e11 7850 7850 0.3 0 1e-5 3000\nelements\n";
  for (int k = 1; k <= nelem; ++k) {
    wdy += std::to_string(k) + " " + std::to_string(shaft[static_cast<std::size_t>(k - 1)]) + " " +
           std::to_string(shaft[static_cast<std::size_t>(k)]) + " 0.01 0.12 0 0.12 0\n";
  }
  wdy += "disks\nbearings\n" + bearings + "unbalances\n1 0.002 0.1 30 500\nseals\n";

  std::string dst = std::string(9, '\n') + "999\nlisted nodes\n";
  for (int n = 999; n >= 1; --n) dst += std::to_string(n) + (n % 20 == 0 ? "\n" : " ");
  dst += "\n";
  std::string gab(9, '\n');
  std::string gaf(9, '\n');
  for (int k = 1; k <= nbear; ++k) {
    gab += "-2e8 -1e7 1e7 -2e8 -2e5 0 0 -2e5\n";
    gaf += "-9e8 0 0 -9e8 -5e4 0 0 -5e4\n";
  }
  run.write_input("aanazwa", std::string(9, '\n') + "large\n");
  run.write_input("large   .wdy", wdy);
  run.write_input("large   .dst", dst);
  run.write_input("large   .gab", gab);
  run.write_input("large   .gaf", gaf);
}

TEST(ResourceLimits, AllNodesListedAndNineBearingsUnderSixtyFourOpenFiles) {
  ScratchCase run("openfiles");
  write_large_case(run);
  const Outcome out = run_with(run, "ulimit -n 64; ");
  ASSERT_EQ(out.status, 0) << out.errors;
  EXPECT_EQ(out.errors, "");
  const auto results = run.results();
  EXPECT_EQ(results.size(), 3u + 9u + 999u);
  for (int n : {1, 9, 10, 99, 100, 500, 999}) {
    const std::string& orbit = results.at("large   ." + std::to_string(n));
    EXPECT_EQ(std::count(orbit.begin(), orbit.end(), '\n'), 145) << n;
  }
  EXPECT_EQ(std::count(results.at("large   .cp9").begin(), results.at("large   .cp9").end(), '\n'), 145);
  // The table: 4 + 2 heading lines, a row per listed node and per bearing.
  const std::string& table = results.at("large   .amp");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 6 + 999 + 9);
  EXPECT_THAT(results.at("large   .sld"), HasSubstr("OBLICZENIA ZAKONCZONO POPRAWNIE"));
}

}  // namespace
}  // namespace kormal::testing
