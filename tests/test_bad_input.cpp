// Bad input: every kind of rejected case ends with status 2 and one message
// naming the file, the line and what was expected; the result files started
// by then hold at most the log's banner and the report's header box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "tests/support/scratch_case.h"

namespace kormal::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Every case below starts from the inputs of this smoke case, and edits are written only to the
// scratch copy under run.root(), so the shared test data stays unchanged between cases.
const fs::path kSmoke = fs::path(KORMAL_TEST_DATA) / "cases" / "smoke";

// One rejected case: a single text substitution in one input file, and a fragment that must appear
// in the error message. Most fragments carry both the file and the line, so a wrong line number
// fails the case too.
struct Edit {
  const char* label;
  const char* file;     // file of dan/ to edit
  const char* from;     // text replaced (first occurrence)
  const char* to;
  const char* message;  // expected in the message on stderr
};

// gtest finds this overload by argument lookup and prints the label in failure output instead of
// the raw bytes of the struct.
void PrintTo(const Edit& edit, std::ostream* os) { *os << edit.label; }

// Only the first occurrence is replaced. If `from` is absent, the non-fatal EXPECT marks the test
// failed and the text comes back unedited, so the run then goes on with valid input.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class RejectedInput : public ::testing::TestWithParam<Edit> {};

// Edit one file of the copied case, run the program, then check the status, the single message and
// that no results were written.
TEST_P(RejectedInput, StopsWithStatusTwoAndNamesFileAndLine) {
  const Edit& edit = GetParam();
  ScratchCase run(edit.label);
  run.copy_inputs_from(kSmoke);
  const fs::path target = run.root() / "dan" / edit.file;
  // The file is read whole, edited and written back before the run, so the program sees only the
  // changed version.
  write_file(target, replace_once(read_file(target), edit.from, edit.to));

  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr(edit.message)) << run.errors();
  // Exactly one newline on stderr means the program printed one message line and stopped, with no
  // further errors queued after the first.
  EXPECT_EQ(std::count(run.errors().begin(), run.errors().end(), '\n'), 1) << run.errors();
  EXPECT_THAT(run.console(), Not(HasSubstr("OBLICZENIA ZAKONCZONO")));

  // Nothing computed: the report holds at most its header box, the log at most its banner.
  const auto results = run.results();
  // Each result file is checked only if it exists, since a run rejected early may not create it.
  // The report may hold eight lines of 81 bytes, 648 bytes in all.
  if (results.count("smoke001.tra")) {
    EXPECT_LE(results.at("smoke001.tra").size(), 8u * 81u);
  }
  // The log may have its banner but not the marker text that the console check above also requires
  // to be absent.
  if (results.count("smoke001.sld")) {
    EXPECT_THAT(results.at("smoke001.sld"), Not(HasSubstr("OBLICZENIA")));
  }
  // An amplitude table that was created must stay empty, because no speed was computed.
  if (results.count("smoke001.amp")) {
    EXPECT_TRUE(results.at("smoke001.amp").empty());
  }
}

// The labels become the test names, so each must be a valid gtest name. Each `from` must occur in
// the named smoke file, or replace_once fails the case. Some fragments stop at the file and line,
// leaving the rest of the message unchecked.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedInput,
    ::testing::Values(
        Edit{"letter", "smoke001.gaf", "-1.2e4,0,0", "-1.2e4,O,0",
             "plik dan/smoke001.gaf, wiersz 11"},
        Edit{"toomanybearings", "smoke001.wdy", "6 2 1\n", "6 10 1\n",
             "plik dan/smoke001.wdy, wiersz 11: liczba nbear=10"},
        Edit{"negativecount", "smoke001.wdy", "1 1 1    counts", "-1 1 1    counts",
             "plik dan/smoke001.wdy, wiersz 11: liczba nunb=-1"},
        Edit{"ityp", "smoke001.wdy", "1 1 1    counts", "1 1 2    counts",
             "plik dan/smoke001.wdy, wiersz 11: ityp=2"},
        Edit{"hugeinteger", "smoke001.wdy", "6 2 1\n", "6 2 99999999999\n",
             "plik dan/smoke001.wdy, wiersz 10"},
        Edit{"realforinteger", "smoke001.wdy", "6 2 1\n", "6. 2 1\n",
             "plik dan/smoke001.wdy, wiersz 10"},
        Edit{"recordnumber", "smoke001.wdy", "3 4 6 0.1", "7 4 6 0.1",
             "plik dan/smoke001.wdy, wiersz 18: numer rekordu k=7 poza zakresem 1..6"},
        Edit{"recordtwice", "smoke001.wdy", "1 1 2 0.1", "3 1 2 0.1",
             "plik dan/smoke001.wdy, wiersz 19: rekord k=3 podany dwukrotnie"},
        Edit{"elementnode", "smoke001.wdy", "6 9 11 0.08", "6 9 13 0.08",
             "plik dan/smoke001.wdy, wiersz 24: numer wezla nw(6)=13 poza zakresem 1..12"},
        Edit{"disknode", "smoke001.wdy", "1 6 0.3", "1 0 0.3",
             "plik dan/smoke001.wdy, wiersz 26: numer wezla nwd(1)=0"},
        Edit{"bearingnode", "smoke001.wdy", "2 9 10 10 12", "2 9 10 10 13",
             "plik dan/smoke001.wdy, wiersz 29: numer wezla nf(2)=13"},
        Edit{"unbalancenode", "smoke001.wdy", "30.0 6", "30.0 -6",
             "plik dan/smoke001.wdy, wiersz 31: numer wezla now(1)=-6"},
        Edit{"sealnode", "smoke001.wdy", "\n1 6 7", "\n1 6 99",
             "plik dan/smoke001.wdy, wiersz 33: numer wezla nu(1)=99"},
        Edit{"listednode", "smoke001.dst", "6 11", "6 1000",
             "plik dan/smoke001.dst, wiersz 12: wezel nwtra(2)=1000"},
        Edit{"listedzero", "smoke001.dst", "6 11", "0 11",
             "plik dan/smoke001.dst, wiersz 12: wezel nwtra(1)=0"},
        Edit{"listedtwice", "smoke001.dst", "6 11", "6 6",
             "plik dan/smoke001.dst, wiersz 12: wezel 6 wymieniony na liscie dwukrotnie"},
        Edit{"shortfile", "smoke001.gab", "\n -1.8e4 -8.0e2 -8.0e2 -2.2e4\n", "\n",
             "plik dan/smoke001.gab"},
        Edit{"zerolength", "smoke001.wdy", "3 4 6 0.1 0.05", "3 4 6 0.0 0.05",
             "plik dan/smoke001.wdy, wiersz 18: dlugosc elementu l(3)=0 nie jest dodatnia"},
        Edit{"negativelength", "smoke001.wdy", "4 6 8 0.1", "4 6 8 -0.1",
             "plik dan/smoke001.wdy, wiersz 22: dlugosc elementu l(4)=-0.1 nie jest dodatnia"},
        Edit{"negativediameter", "smoke001.wdy", "0.08 0.05 0 0.05 0", "0.08 0.05 0 -0.05 0",
             "plik dan/smoke001.wdy, wiersz 24: srednica dzb(6)=-0.05 jest ujemna"},
        Edit{"negativebore", "smoke001.wdy", "1 1 2 0.1 0.06 0.0", "1 1 2 0.1 0.06 -1e-3",
             "plik dan/smoke001.wdy, wiersz 19: srednica dwm(1)=-0.001 jest ujemna"},
        Edit{"borewiderthanshaft", "smoke001.wdy", "4 6 8 0.1 0.05 0.01", "4 6 8 0.1 0.05 0.06",
             "plik dan/smoke001.wdy, wiersz 22: srednica wewnetrzna dwm(4)=0.06 wieksza od zewnetrznej dzm(4)=0.05"},
        Edit{"stiffnessbore", "smoke001.wdy", "0.1 0.05 0.01 0.05 0.01", "0.1 0.05 0.01 0.05 0.07",
             "plik dan/smoke001.wdy, wiersz 22: srednica wewnetrzna dwb(4)=0.07 wieksza od zewnetrznej dzb(4)=0.05"},
        Edit{"elementtoitself", "smoke001.wdy", "5,8,9,0.1", "5,8,8,0.1",
             "plik dan/smoke001.wdy, wiersz 23: element k=5 laczy wezel 8 z nim samym (nw)"},
        Edit{"diskbore", "smoke001.wdy", "1 6 0.3 0.05 0.04", "1 6 0.3 0.35 0.04",
             "plik dan/smoke001.wdy, wiersz 26: srednica wewnetrzna sdw(1)=0.35 wieksza od zewnetrznej sdz(1)=0.3"},
        Edit{"speednotanumber", "smoke001.wdy", "1.0e-6 3000", "1.0e-6 NaN",
             "plik dan/smoke001.wdy, wiersz 16: oczekiwano skonczonej liczby rzeczywistej (rpm), jest \"NaN\""},
        Edit{"lengthinfinite", "smoke001.wdy", "6 9 11 0.08", "6 9 11 inf",
             "plik dan/smoke001.wdy, wiersz 24: oczekiwano skonczonej liczby rzeczywistej (l 6), jest \"inf\""},
        Edit{"filminfinite", "smoke001.gab", "-1.0e8 -2.0e7", "-Infinity -2.0e7",
             "plik dan/smoke001.gab, wiersz 10: oczekiwano skonczonej liczby rzeczywistej (kxx 1), jest \"-Infinity\""},
        Edit{"foundationnan", "smoke001.gaf", "-1.2e4,0,0", "-1.2e4,nan,0",
             "plik dan/smoke001.gaf, wiersz 11: oczekiwano skonczonej liczby rzeczywistej (fcxy 2)"},
        Edit{"sealnan", "smoke001.gau", "-5.0e2 0 0 -5.0e2", "-5.0e2 NaN 0 -5.0e2",
             "plik dan/smoke001.gau, wiersz 10: oczekiwano skonczonej liczby rzeczywistej (ucxy 1)"},
        Edit{"jobpath", "aanazwa", "smoke001 and", "../x and", "plik dan/aanazwa, wiersz 10"},
        Edit{"jobbackslash", "aanazwa", "smoke001 and", "a\\b and", "plik dan/aanazwa, wiersz 10"}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.label); });

// What a valid model may mean stays accepted: an element without mass or
// without stiffness (zero diameters), a positive direct coefficient (a
// negative spring), a housing without support mass, an element given from its
// higher node to its lower one.
TEST(AcceptedInput, ZeroDiametersPositiveCoefficientsAndZeroMassesRun) {
  // Each edit runs in its own fresh scratch case, so the edits never pile up; each one alone must
  // still give status 0.
  const struct {
    const char* file;
    const char* from;
    const char* to;
  } edits[] = {
      {"smoke001.wdy", "6 9 11 0.08 0.05 0 0.05 0", "6 9 11 0.08 0 0 0.05 0"},
      {"smoke001.wdy", "3 4 6 0.1 0.05 0.0 0.05 0.0", "3 4 6 0.1 0.05 0.0 0 0"},
      {"smoke001.wdy", "1 1 2 0.1 0.06", "1 2 1 0.1 0.06"},
      {"smoke001.wdy", "1 50.0", "1 0.0"},
      {"smoke001.gab", "-1.0e8 -2.0e7 2.5e7 -1.2e8", "1.0e6 -2.0e7 2.5e7 1.0e6"},
      {"smoke001.wdy", "1 6 0.3 0.05 0.04", "1 6 0.3 0.3 0.04"},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(std::string(e.file) + ": " + e.to);
    ScratchCase run("accepted");
    run.copy_inputs_from(kSmoke);
    const fs::path target = run.root() / "dan" / e.file;
    write_file(target, replace_once(read_file(target), e.from, e.to));
    // stderr is streamed on failure so that an unexpected rejection shows its message.
    EXPECT_EQ(run.run(), 0) << run.errors();
    EXPECT_THAT(run.console(), HasSubstr("OBLICZENIA ZAKONCZONO POPRAWNIE"));
  }
}

// --help and --version print and end; an argument the program does not know
// prints the usage and ends with status 2. None of them touches a file: wyn/
// stays empty although the case could run.
TEST(Arguments, HelpVersionAndUnknownTouchNoFile) {
  // An empty `out` or `err` checks nothing: HasSubstr("") matches any string.
  const struct {
    const char* arguments;
    int status;
    const char* out;  // expected on standard output
    const char* err;  // expected on standard error
  } cases[] = {
      {"--help", 0, "usage: kormalw [--model legacy|textbook] | --help | --version", ""},
      {"-h", 0, "exit status: 0 success, 2 bad input", ""},
      {"--version", 0, "kormalw ", ""},
      {"--frobnicate", 2, "", "KORMAL-W: nieznany argument \"--frobnicate\"\nusage: kormalw"},
      {"smoke001", 2, "", "nieznany argument \"smoke001\""},
      {"--help --version", 2, "", "nieznany argument \"--version\""},
  };
  // Every case copies the full smoke inputs, so a run that did start computing would produce
  // results; the empty results check below therefore shows that the arguments stopped it first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ScratchCase run("arguments");
    run.copy_inputs_from(kSmoke);
    // Runs the executable with the argument string instead of the default run, so each option
    // reaches the program.
    EXPECT_EQ(run.run(KORMAL_EXE, c.arguments), c.status);
    EXPECT_THAT(run.console(), HasSubstr(c.out));
    EXPECT_THAT(run.errors(), HasSubstr(c.err));
    // A rejected argument must print nothing on stdout; the usage text goes to stderr together
    // with the message.
    if (c.status != 0) {
      EXPECT_TRUE(run.console().empty());
    }
    EXPECT_TRUE(run.results().empty());
  }
  ScratchCase run("version");
  ASSERT_EQ(run.run(KORMAL_EXE, "--version"), 0);
  // regex_match must match the whole output, so the version line is exactly the name, three
  // dot-separated numbers and one newline, with nothing after it.
  EXPECT_TRUE(std::regex_match(run.console(), std::regex("kormalw [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.console();
}

// With the node list file removed, the run must stop before the console banner, yet the three
// result files are created empty.
TEST(MissingInput, NodeListMissingStopsBeforeTheBanner) {
  ScratchCase run("missingdst");
  run.copy_inputs_from(kSmoke);
  fs::remove(run.root() / "dan" / "smoke001.dst");
  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr("dan/smoke001.dst")) << run.errors();
  EXPECT_EQ(run.console(), "");
  const auto results = run.results();
  // The count pins the set to the report, the log and the amplitude table, and each text is
  // compared to the empty string.
  ASSERT_EQ(results.size(), 3u);  // report, log and amplitude table, started fresh and empty
  for (const auto& [name, text] : results) EXPECT_EQ(text, "") << name;
}

// A missing seal file is accepted only when no seal is declared, so the model is edited to match
// before the run.
TEST(MissingInput, SealFileMayBeMissingWithoutSeals) {
  ScratchCase run("noseals");
  run.copy_inputs_from(kSmoke);
  fs::remove(run.root() / "dan" / "smoke001.gau");
  const fs::path wdy = run.root() / "dan" / "smoke001.wdy";
  // The second count goes from 1 to 0 so that no seal record is expected, and the seal record line
  // that followed is removed next.
  std::string text = replace_once(read_file(wdy), "1 1 1    counts", "1 0 1    counts");
  text = replace_once(text, "\n1 6 7", "\n");
  // Node 7 was the seal's ground and is free after the seal is removed. Bearing 2's ground is
  // moved onto it, which keeps the node numbering valid without the seal.
  text = replace_once(text, "2 9 10 10 12", "2 9 10 10 7");  // node 7 is free now: bearing 2's ground
  write_file(wdy, text);
  EXPECT_EQ(run.run(), 0) << run.errors();
}

// No inputs are copied here, so the job file dan/aanazwa is absent: status 2, a message naming it,
// and no result file created.
TEST(MissingInput, JobFileMissing) {
  ScratchCase run("nojob");
  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr("dan/aanazwa")) << run.errors();
  EXPECT_TRUE(run.results().empty());
}

}  // namespace
}  // namespace kormal::testing
