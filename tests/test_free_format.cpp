// Input files read line by line and free-format reading of numbers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/errors.h"
#include "textio/free_format.h"
#include "textio/input_file.h"

namespace kormal {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("kormal_free_format_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string file_with(const std::string& content, const char* name = "case.wdy") {
    const std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  // Reads `count` integers in one free-format read; the items start at -1.
  static std::vector<int> read_ints(InputFile& file, int count) {
    std::vector<int> v(static_cast<std::size_t>(count), -1);
    FreeFormatRead rec(file);
    for (int& x : v) rec.next(x, "n");
    rec.finish();
    return v;
  }

  std::filesystem::path dir_;
};

TEST_F(InputTest, ListsOverLinesNullsRepeatsAndSlash) {
  struct Case {
    const char* content;
    int count;
    std::vector<int> first;   // the values of the first read
    int next_line_value;      // the first value of the next read (-1: end of file)
  };
  const Case cases[] = {
      {"3 1 0 2 0 1\n", 6, {3, 1, 0, 2, 0, 1}, -1},
      {"3,1,0\n2 0 1\n", 6, {3, 1, 0, 2, 0, 1}, -1},
      {"3 1 0 2 0 1 7 8\n9\n", 6, {3, 1, 0, 2, 0, 1}, 9},  // 7 and 8 are skipped
      {"3\t1 ,\t0   2 , 0,1\n", 6, {3, 1, 0, 2, 0, 1}, -1},
      {"\n\n3\n\n1\n", 2, {3, 1}, -1},                         // empty lines give nothing
      {"5,,\n9\n", 2, {5, -1}, 9},                             // second item is null
      {"5,,\n9\n8\n", 3, {5, -1, 9}, 8},                       // third from the next line
      {"5 ,, 6\n", 3, {5, -1, 6}, -1},
      {"5 , , 6\n", 3, {5, -1, 6}, -1},
      {",6\n", 2, {-1, 6}, -1},                                // comma opening the read
      {"5\n,6\n", 2, {5, 6}, -1},                              // end of line + comma: one separator
      {"5,\n,6\n", 3, {5, -1, 6}, -1},                         // comma, end of line, comma: a null
      {"2*7\n", 2, {7, 7}, -1},
      {"2*7 1\n", 3, {7, 7, 1}, -1},
      {"3*7\n4\n", 2, {7, 7}, 4},                              // the third copy is not carried over
      {"2* 7\n", 3, {-1, -1, 7}, -1},
      {"2*,7\n", 3, {-1, -1, 7}, -1},
      {"1 /\n4\n", 2, {1, -1}, 4},                             // the slash ends the read
      {"1/ 2\n4\n", 3, {1, -1, -1}, 4},
      {"/\n4\n", 2, {-1, -1}, 4},
      {"1,2,\n3\n", 3, {1, 2, 3}, -1},
      {"+4 -0 007\n", 3, {4, 0, 7}, -1},
  };
  for (const auto& c : cases) {
    InputFile file(file_with(c.content));
    EXPECT_EQ(read_ints(file, c.count), c.first) << c.content;
    std::vector<int> rest(1, -1);
    try {
      rest = read_ints(file, 1);
    } catch (const EndOfInput&) {
    }
    EXPECT_EQ(rest[0], c.next_line_value) << c.content;
  }
}

TEST_F(InputTest, RealsInEveryAcceptedForm) {
  struct Case {
    const char* token;
    double expected;
  };
  const Case cases[] = {
      {"1", 1.0},      {"1.", 1.0},      {"1.0E3", 1000.0}, {"1.0D3", 1000.0},
      {"1.0e-3", 1e-3}, {"1.0d-3", 1e-3}, {"2.5q2", 250.0},  {"2.5Q+2", 250.0},
      {".5", 0.5},     {"-.5", -0.5},    {"+5.", 5.0},      {"1.0+3", 1000.0},
      {"1.0-3", 1e-3}, {"2-3", 2e-3},    {"-2+2", -200.0},  {"0.43633E-03", 4.3633e-4},
      {"-.12345E-04", -1.2345e-5},       {"0.1000-119", 1e-120},
      {"0.200162043E-04", 2.00162043e-5}, {"1e-310", 1e-310},
      {"0.1797+309", 0.1797e309},
  };
  for (const auto& c : cases) {
    double v = -99.0;
    EXPECT_TRUE(parse_real(c.token, v)) << c.token;
    EXPECT_EQ(v, c.expected) << c.token;
  }
}

TEST_F(InputTest, InfinityAndNotANumberAreNotNumbersUnderflowIsZero) {
  double v = 7.0;
  for (const char* t : {"Inf", "inf", "+INF", "-Inf", "Infinity", "-Infinity", "iNfInItY", "NaN", "nan", "-NAN"}) {
    EXPECT_FALSE(parse_real(t, v)) << t;
    EXPECT_EQ(v, 7.0) << t;
  }
  v = 1.0;
  ASSERT_TRUE(parse_real("1e-400", v));
  EXPECT_EQ(v, 0.0);
  EXPECT_FALSE(std::signbit(v));
  ASSERT_TRUE(parse_real("-0.00001e-399", v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(std::signbit(v));
  ASSERT_TRUE(parse_real("2e-324", v));  // rounds to zero
  EXPECT_EQ(v, 0.0);
}

TEST_F(InputTest, TokensThatAreNotNumbers) {
  double v = 7.0;
  for (const char* t : {"", "+", "-", ".", "e5", "1e", "1.0+", "1.0E+", "1..2", "1.2.3", "O",
                        "abc", "0x10", "1e5x", "in", "infinit", "nanx", "1e400", "-1e400",
                        "1.7976931348623159e308", "100000e99999999999", "1 2", "1d2.0"}) {
    EXPECT_FALSE(parse_real(t, v)) << t;
  }
  EXPECT_EQ(v, 7.0);  // untouched
  int i = 7;
  for (const char* t : {"", "+", "-", "6.", "1e3", "2147483648", "-2147483649",
                        "99999999999", "1.0", "+-1", "x", " 1"}) {
    EXPECT_FALSE(parse_integer(t, i)) << t;
  }
  EXPECT_EQ(i, 7);
  ASSERT_TRUE(parse_integer("2147483647", i));
  EXPECT_EQ(i, 2147483647);
  ASSERT_TRUE(parse_integer("-2147483648", i));
  EXPECT_EQ(i, -2147483647 - 1);
  ASSERT_TRUE(parse_integer("+12", i));
  EXPECT_EQ(i, 12);
}

// Runs one read of integer "nelem" or real "fcxy 2" after the header lines and
// returns the message of the error it raises.
template <class T>
std::string error_of(const std::string& path, int header_lines, const char* name, int index,
                     bool* end_of_input = nullptr) {
  InputFile file(path);
  try {
    for (int k = 0; k < header_lines; ++k) file.skip_line();
    T a{};
    T b{};
    FreeFormatRead rec(file);
    rec.next(a, "x");
    rec.next(b, name, index);
    rec.finish();
  } catch (const EndOfInput& e) {
    if (end_of_input) *end_of_input = true;
    return e.what();
  } catch (const InputError& e) {
    if (end_of_input) *end_of_input = false;
    return e.what();
  }
  return "no error";
}

TEST_F(InputTest, ErrorsNameFileLineItemAndToken) {
  const std::string header(10, 'h');
  std::string lines;
  for (int k = 0; k < 10; ++k) lines += header + "\n";
  const std::string p = file_with(lines + "1.5 O 2.0\n", "smoke001.gaf");
  EXPECT_EQ(error_of<double>(p, 10, "fcxy", 2),
            "plik " + p + ", wiersz 11: oczekiwano liczby rzeczywistej (fcxy 2), jest \"O\"");

  struct Case {
    const char* content;
    bool integer;
    const char* message_tail;
  };
  const Case cases[] = {
      {"h\n1 99999999999\n", true, "wiersz 2: oczekiwano liczby calkowitej (nelem), jest \"99999999999\""},
      {"h\n1 6.\n", true, "wiersz 2: oczekiwano liczby calkowitej (nelem), jest \"6.\""},
      {"h\n1\n\n1e3\n", true, "wiersz 4: oczekiwano liczby calkowitej (nelem), jest \"1e3\""},
      {"h\n1 2*6.\n", true, "wiersz 2: oczekiwano liczby calkowitej (nelem), jest \"6.\""},
      {"h\n1 0*5\n", true, "wiersz 2: oczekiwano liczby calkowitej (nelem), jest \"0*5\""},
      {"h\n1 *5\n", true, "wiersz 2: oczekiwano liczby calkowitej (nelem), jest \"*5\""},
      {"h\n1.0,1e400\n", false, "wiersz 2: oczekiwano liczby rzeczywistej (nelem), jest \"1e400\""},
      {"h\n1.0 -Infinity\n", false,
       "wiersz 2: oczekiwano skonczonej liczby rzeczywistej (nelem), jest \"-Infinity\""},
      {"h\n1.0 2*NaN\n", false, "wiersz 2: oczekiwano skonczonej liczby rzeczywistej (nelem), jest \"NaN\""},
      {"h\n1 nan\n", true, "wiersz 2: oczekiwano liczby calkowitej (nelem), jest \"nan\""},
  };
  for (const auto& c : cases) {
    const std::string q = file_with(c.content, "x.wdy");
    bool eof = true;
    const std::string message = c.integer ? error_of<int>(q, 1, "nelem", 0, &eof)
                                          : error_of<double>(q, 1, "nelem", 0, &eof);
    EXPECT_EQ(message, "plik " + q + ", " + c.message_tail) << c.content;
    EXPECT_FALSE(eof) << c.content;
  }
}

TEST_F(InputTest, EndOfFileInTheMiddleOfAList) {
  const std::string p = file_with("h\n1\n\n", "x.wdy");
  bool eof = false;
  EXPECT_EQ(error_of<int>(p, 1, "nelem", 0, &eof),
            "plik " + p + ", wiersz 4: koniec pliku, oczekiwano liczby calkowitej (nelem)");
  EXPECT_TRUE(eof);
  // The end of the file at a header line.
  InputFile file(file_with("a\nb", "y.wdy"));
  file.skip_line();
  file.skip_line();  // a last line without its line end is still a line
  try {
    file.skip_line();
    FAIL() << "no error";
  } catch (const EndOfInput& e) {
    EXPECT_EQ(std::string(e.what()),
              "plik " + file.path() + ", wiersz 3: koniec pliku, oczekiwano wiersza tekstu");
  }
}

TEST_F(InputTest, MissingFileIsAnErrorAtItsFirstRead) {
  const std::string p = (dir_ / "x.wdy").string();
  InputFile file(p);  // no error yet
  EXPECT_FALSE(file.exists());
  bool eof = true;
  EXPECT_EQ(error_of<int>(p, 0, "nelem", 0, &eof),
            "plik " + p + ": brak pliku (oczekiwano liczby calkowitej (x))");
  EXPECT_FALSE(eof);  // not an end of input that a reader could take for the end of the data
  try {
    file.read_text(80);
    FAIL() << "no error";
  } catch (const EndOfInput&) {
    FAIL() << "missing file reported as end of input";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), "plik " + p + ": brak pliku (oczekiwano wiersza tekstu)");
  }
}

TEST_F(InputTest, TextLinesPaddedCutAndWithEitherLineEnd) {
  InputFile file(file_with("abc\r\n\r\n" + std::string(100, 'x') + "\nsmoke\n1 2\r\n3 4\r\nlast"));
  EXPECT_TRUE(file.exists());
  EXPECT_EQ(file.line_number(), 0);
  EXPECT_EQ(file.read_text(5), "abc  ");
  EXPECT_EQ(file.read_text(4), "    ");  // an empty line serves as a header line
  EXPECT_EQ(file.read_text(80), std::string(80, 'x'));
  EXPECT_EQ(file.read_text(8), "smoke   ");
  EXPECT_EQ(file.line_number(), 4);
  int a = 0;
  int b = 0;
  {
    FreeFormatRead rec(file);
    rec.next(a, "a");
    rec.next(b, "b");
    rec.next(b, "b");  // from the next line, without its '\r'
  }
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(file.line_number(), 6);
  EXPECT_EQ(file.where(), "plik " + file.path() + ", wiersz 6: ");
  EXPECT_EQ(file.read_text(6), "last  ");  // the 4 of line 6 was left behind
  EXPECT_THROW(file.read_text(1), EndOfInput);
}

TEST_F(InputTest, ReadingRecordsUntilTheEndOfTheFile) {
  // The way the amplitude table reads an orbit file back: four reals a record.
  InputFile file(file_with(
      " 0.00000E+00 0.95885E-05 0.90930E-05 0.00000E+00\n"
      " 0.43633E-03 0.10345E-04 0.89028E-05 0.25000E+01\n"
      " 0.87266E-03 -.12345E-04 0.1000-119  0.50000E+01\n",
      "case.1"));
  std::vector<double> xs;
  std::vector<double> ys;
  for (;;) {
    double t = 0.0, x = 0.0, y = 0.0, alpha = 0.0;
    try {
      FreeFormatRead rec(file);
      rec.next(t, "t");
      rec.next(x, "x");
      rec.next(y, "y");
      rec.next(alpha, "alpha");
    } catch (const EndOfInput&) {
      break;
    }
    xs.push_back(x);
    ys.push_back(y);
  }
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[1], 0.10345e-4);
  EXPECT_EQ(ys[1], 0.89028e-5);
  EXPECT_EQ(xs[2], -0.12345e-4);
  EXPECT_EQ(ys[2], 1e-120);
}

// Lines taken ahead of a file of some 6 MB (more than one piece of what is
// taken at once, so that a piece ends inside a line), and the lines after
// them read as before, across the end of what was taken.
TEST_F(InputTest, LinesTakenAheadThenTheRestInOrder) {
  std::string content = "head\n";
  for (int i = 1; i <= 300000; ++i) content += std::to_string(i) + " 0.25 line text\r\n";
  content += "last line without end";
  const std::string path = file_with(content);
  for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, std::size_t{250000}, std::size_t{400000}}) {
    SCOPED_TRACE(count);
    InputFile file(path);
    file.skip_line();
    const std::string_view ahead = file.lines_ahead(count, 64 * count);
    const std::size_t got = static_cast<std::size_t>(std::count(ahead.begin(), ahead.end(), '\n'));
    EXPECT_EQ(got, std::min<std::size_t>(count, 300000));
    EXPECT_EQ(ahead.substr(0, 18), "1 0.25 line text\r\n");
    const std::size_t skipped = std::min<std::size_t>(got, 500);
    file.skip_lines_ahead(skipped);
    EXPECT_EQ(file.line_number(), static_cast<int>(1 + skipped));
    std::string_view line;
    for (int i = static_cast<int>(skipped) + 1; i <= 300000; ++i) {
      ASSERT_TRUE(file.next_line(line));
      ASSERT_EQ(line, std::to_string(i) + " 0.25 line text") << i;
    }
    ASSERT_TRUE(file.next_line(line));
    EXPECT_EQ(line, "last line without end");
    EXPECT_EQ(file.line_number(), 300002);
    EXPECT_FALSE(file.next_line(line));
  }
}

// Lines taken ahead and passed, all of them or some, with lines read one by
// one between or not, within their bound or cut by it: the next line read is
// the one after those passed, under its own number.
TEST_F(InputTest, LinesTakenAheadPassedWholeOrInPart) {
  std::string content;
  for (int i = 1; i <= 6000; ++i) content += "line " + std::to_string(i) + "\n";
  struct Case {
    std::size_t count, bound;
    int read_first;      // lines read one by one after taking them
    std::size_t passed;  // lines then passed; 0: all the rest of those taken
  };
  for (const Case c : {Case{5000, 1 << 20, 0, 0}, Case{3000, 1 << 20, 0, 0}, Case{3000, 1 << 20, 0, 2999},
                       Case{3000, 1 << 20, 1, 0}, Case{3000, 1 << 20, 2, 5}, Case{3000, 100, 0, 0},
                       Case{3000, 100, 0, 3}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " lines, bound " << c.bound << ", " << c.read_first
                                      << " read, " << c.passed << " passed");
    InputFile file = InputFile::from_text("a.wdy", content);
    const std::string_view ahead = file.lines_ahead(c.count, c.bound);
    const auto taken = static_cast<std::size_t>(std::count(ahead.begin(), ahead.end(), '\n'));
    ASSERT_GT(taken, 5u);
    std::string_view line;
    for (int i = 0; i < c.read_first; ++i) ASSERT_TRUE(file.next_line(line));
    const std::size_t passed = c.passed > 0 ? c.passed : taken - static_cast<std::size_t>(c.read_first);
    file.skip_lines_ahead(passed);
    const int next = c.read_first + static_cast<int>(passed) + 1;
    EXPECT_EQ(file.line_number(), next - 1);
    ASSERT_TRUE(file.next_line(line));
    EXPECT_EQ(line, "line " + std::to_string(next));
    EXPECT_EQ(file.line_number(), next);
  }
}

// Lines ahead within a bound on their bytes: those that fit.
TEST_F(InputTest, LinesTakenAheadWithinTheirBound) {
  InputFile file = InputFile::from_text("a.wdy", "aaaa\nbbbb\ncccc\n");
  EXPECT_EQ(file.lines_ahead(3, 11), "aaaa\nbbbb\n");
  EXPECT_EQ(file.lines_ahead(3, 4), "");
  EXPECT_EQ(file.lines_ahead(5, 100), "aaaa\nbbbb\ncccc\n");
  file.skip_lines_ahead(1);
  std::string_view line;
  ASSERT_TRUE(file.next_line(line));
  EXPECT_EQ(line, "bbbb");
  EXPECT_EQ(file.line_number(), 2);
}

}  // namespace
}  // namespace kormal
