// Layouts, result files written through TextFile, and the file names of a case.

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "textio/layout.h"
#include "textio/line_template.h"
#include "textio/result_file.h"
#include "textio/text_file.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"

namespace kormal {
namespace {

// The leading 1X is followed by a line end, so like any skip before a line end it writes nothing,
// giving four empty lines. The title is 12 stars, 8 blanks, 18 characters of text, 8 blanks and 12
// stars, which is 58. The final slash ends the title line and the layout's end adds one more
// newline.
TEST(Layout, BannerHasFourEmptyLinesTitleAndOneEmptyLine) {
  const Layout banner("1X,/,/,/,/,'************',8X,'PROGRAM  KORMAL-W ',8X,'************',/");
  const std::string title = "************        PROGRAM  KORMAL-W         ************";
  ASSERT_EQ(title.size(), 58u);
  EXPECT_EQ(banner.apply({}), "\n\n\n\n" + title + "\n\n");
}

TEST(Layout, AmplitudeRowIs39Characters) {
  // The widths add up: 12 + 4 + 8 + 15 = 39 characters, then the newline, for 40 in all.
  const Layout row("12X,I4,8X,E15.9");
  const std::string line = row.apply({7, 2.00162043e-5});
  EXPECT_EQ(line, std::string(12, ' ') + "   7" + std::string(8, ' ') + "0.200162043E-04\n");
  EXPECT_EQ(line.size(), 40u);
}

TEST(Layout, OrbitRecordDropsTheTrailingSkip) {
  // 1 + 4 × 11 characters, plus 3 blanks between the values, is 48 characters. The fourth 1X is a
  // trailing skip and is dropped, and the newline makes 49.
  const Layout record("1X,4(E11.5,1X)");
  const std::string line = record.apply({0.0, 9.5885e-6, 9.0930e-6, 0.0});
  EXPECT_EQ(line, " 0.00000E+00 0.95885E-05 0.90930E-05 0.00000E+00\n");
  EXPECT_EQ(line.size(), 49u);
}

TEST(Layout, SlashesAtStartEndAndInARow) {
  // Each slash ends a line and the end of the layout ends one more, so "3/" gives four newlines.
  EXPECT_EQ(Layout("/,5X,' N<=MBAND - PROC. CBAND ',/").apply({}),
            "\n      N<=MBAND - PROC. CBAND \n\n");
  EXPECT_EQ(Layout("'a',/,/,/,'b'").apply({}), "a\n\n\nb\n");
  EXPECT_EQ(Layout("'a',/,'b'").apply({}), "a\nb\n");
  EXPECT_EQ(Layout("3/").apply({}), "\n\n\n\n");
}

TEST(Layout, LineLengthRules) {
  // A skip is written only when something follows it on the same line. A layout of nothing but a
  // skip writes just the newline.
  EXPECT_EQ(Layout("I2,3X").apply({5}), " 5\n");              // trailing nX writes nothing
  EXPECT_EQ(Layout("'ab  ',2X").apply({}), "ab  \n");         // a literal's blanks are written
  EXPECT_EQ(Layout("2X,'a',1X,'b'").apply({}), "  a b\n");
  EXPECT_EQ(Layout("5X").apply({}), "\n");
}

TEST(Layout, OutputStopsAtTheFirstValueItemWithoutValue) {
  // Text before the first value item that has no value is written; everything after that item is
  // not.
  const Layout layout("I3,' a ',I3,' b'");
  EXPECT_EQ(layout.apply({1, 2}), "  1 a   2 b\n");
  EXPECT_EQ(layout.apply({1}), "  1 a \n");
  EXPECT_EQ(layout.apply({}), "\n");
}

// Skips before and after values of varying width, a line end between them,
// and output stopping at a value item after a skip (its blanks not written).
TEST(Layout, TextBetweenValuesDoesNotDependOnTheirWidths) {
  // With "" the A writes nothing, so "a" is followed by 2 + 3 blanks. The value 123 overflows I2
  // and fills it with stars. With one value, the 4X before I2 is not written, which leaves an
  // empty second line.
  const Layout layout("'a',2X,A,3X,'b',/,4X,I2,1X");
  EXPECT_EQ(layout.apply({"xyz", 7}), "a  xyz   b\n     7\n");
  EXPECT_EQ(layout.apply({"longer text", 12}), "a  longer text   b\n    12\n");
  EXPECT_EQ(layout.apply({"", 123}), "a     b\n    **\n");
  EXPECT_EQ(layout.apply({"xyz"}), "a  xyz   b\n\n");
  EXPECT_EQ(layout.apply({}), "a\n");
}

TEST(Layout, LeftOverValuesStartAgainAtTheLastTopLevelGroup) {
  // The 3 left over after the first record starts a new line at 2(I2) and stops at its second I2.
  // A layout with no value item ignores extra values rather than looping.
  EXPECT_EQ(Layout("'x',2(I2)").apply({1, 2, 3}), "x 1 2\n 3\n");
  EXPECT_EQ(Layout("I2").apply({1, 2}), " 1\n 2\n");
  EXPECT_EQ(Layout("'only text'").apply({1}), "only text\n");
}

TEST(Layout, RepeatGroupsTextItemsAndItemSyntax) {
  EXPECT_EQ(Layout("2(1X,2(I1))").apply({1, 2, 3, 4}), " 12 34\n");
  // A with no width takes the value's own width. A4 right-justifies "xy", and A2 keeps the
  // leftmost characters of "pqr".
  EXPECT_EQ(Layout("A,'|',A4,'|',A2").apply({"abc", "xy", "pqr"}), "abc|  xy|pq\n");
  EXPECT_EQ(Layout("3('*')").apply({}), "***\n");
  // Blanks, enclosing parentheses and lowercase letters are accepted, and 2I3 repeats I3. In
  // E10.4, -1.0 is written with no leading zero so that the sign fits.
  EXPECT_EQ(Layout(" ( 2I3 , f6.1 , e10.4 ) ").apply({1, -2, 0.26, -1.0}),
            "  1 -2   0.3-.1000E+01\n");
  // A doubled quote inside a literal writes one quote.
  EXPECT_EQ(Layout("'it''s'").apply({}), "it's\n");
}

TEST(Layout, MalformedLayoutsAndWrongValuesAreProgrammingErrors) {
  for (const char* bad : {"Q5", "'abc", "2(I3", "F7", "I", "0X", "E10.0"}) {
    EXPECT_THROW(Layout{bad}, std::invalid_argument) << bad;
  }
  // A value whose type does not match its item is rejected when it is applied, and no conversion
  // is made.
  EXPECT_THROW(Layout("I3").apply({1.5}), std::invalid_argument);
  EXPECT_THROW(Layout("F7.2").apply({1}), std::invalid_argument);
  EXPECT_THROW(Layout("A").apply({1}), std::invalid_argument);
}

TEST(Layout, WriteIntoATextVariable) {
  const Layout i1("(I1)");
  // The result is padded with blanks or cut to the variable's width. An overflowing I1 writes "*".
  EXPECT_EQ(i1.apply_to_variable(3, {5}), "5  ");
  EXPECT_EQ(i1.apply_to_variable(3, {12}), "*  ");
  EXPECT_EQ(Layout("(I2)").apply_to_variable(3, {42}), "42 ");
  EXPECT_EQ(Layout("(I3)").apply_to_variable(3, {123}), "123");
  // The I3 text "123" cut to width 2 keeps its left part.
  EXPECT_EQ(Layout("(I3)").apply_to_variable(2, {123}), "12");
  // Only the first record reaches the variable; the text after the slash is dropped.
  EXPECT_EQ(Layout("'ab',/,'cd'").apply_to_variable(4, {}), "ab  ");
}

// A template of fixed-width fields filled in place writes what the layout
// writes: skips before a field, a line end between fields, a text after the
// last field, a trailing skip that writes nothing, fields that overflow.
TEST(LineTemplate, FilledInPlaceAsTheLayoutWrites) {
  const Layout layout("'a',2X,I3,/,4X,F6.2,1X,E10.4,'|',A3,3X");
  // The template holds one field for each of I3, F6.2, E10.4 and A3. The literals, skips and line
  // end are fixed text, and the trailing 3X is dropped as in apply.
  const LineTemplate lines(layout);
  EXPECT_EQ(lines.fields(), 4u);
  const std::string expected = "a    7\n     -1.50 0.1235E+04| xy\n";
  // 7 characters for "a    7\n" plus 26 for the second line gives 33.
  ASSERT_EQ(lines.size(), expected.size());

  // The '#' bytes on both sides show that put writes exactly size() bytes and returns the end of
  // what it wrote.
  std::string out(lines.size() + 2, '#');
  EXPECT_EQ(lines.put(out.data() + 1, {7, -1.5, 1234.56, "xy"}), out.data() + 1 + lines.size());
  EXPECT_EQ(out, "#" + expected + "#");

  struct Values {
    int i;
    double f, e;
    const char* a;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The rows cover zero and negative zero, values that overflow their fields, a rounding that
  // carries (0.99996 in E10.4), infinities, NaN, and texts longer or shorter than A3. Each row
  // must match apply byte for byte.
  const Values table[] = {{0, 0.0, 0.0, ""},      {-99, -0.001, -0.0, "abcd"}, {1000, 1.0e6, 0.99996, "x"},
                          {-100, inf, std::nan(""), "abc"}, {5, -99.995, -inf, "  "}};
  for (const Values& v : table) {
    SCOPED_TRACE(::testing::Message() << v.i << " " << v.f << " " << v.e << " [" << v.a << "]");
    std::string filled(lines.size(), '#');
    lines.put(filled.data(), {v.i, v.f, v.e, v.a});
    EXPECT_EQ(filled, layout.apply({v.i, v.f, v.e, v.a}));
  }
}

TEST(LineTemplate, OnlyForFieldsOfFixedWidthAndOneValueEach) {
  // An A with no width has no fixed size, so a template cannot be built from it.
  EXPECT_THROW(LineTemplate(Layout("'x',A,I2")), std::invalid_argument);
  const LineTemplate text_only(Layout("'only',2X,'text'"));
  // 4 + 2 + 4 characters plus the newline is 11.
  EXPECT_EQ(text_only.size(), 11u);
  std::string out(11, '#');
  text_only.put(out.data(), {});
  EXPECT_EQ(out, "only  text\n");
  const LineTemplate two(Layout("I2,I2"));
  // Both a missing value and a value of the wrong type are rejected.
  EXPECT_THROW(two.put(out.data(), {1}), std::invalid_argument);
  EXPECT_THROW(two.put(out.data(), {1, 2.0}), std::invalid_argument);
}

TEST(FreeFormatOutput, OneBlankThenEveryItem) {
  // Items are joined with no separators and no newline is added. The one leading blank is the only
  // blank added.
  EXPECT_EQ(free_format_line({"ab", "cd", "ef"}), " abcdef");
  const std::string line = free_format_line({"    BELKA BERNOULIEGO  "});
  // The one leading blank plus the item's 23 characters, with its own blanks kept, gives 24.
  EXPECT_EQ(line, "     BELKA BERNOULIEGO  ");
  EXPECT_EQ(line.size(), 24u);
  EXPECT_EQ(free_format_line({}), " ");
}

class TextFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string contents(const std::string& p) { return testing::read_file(p); }

  // Each test gets its own scratch directory for its files.
  testing::ScratchDirectory dir_{"text-file"};
};

TEST_F(TextFileTest, StartFreshReplacesWhatAPreviousRunLeft) {
  const std::string p = path("case.tra");
  { std::ofstream(p) << "old results\nmore\n"; }
  TextFile file = TextFile::start_fresh(p);
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(file.path(), p);
  file.close();
  EXPECT_TRUE(std::filesystem::exists(p));
  // The file exists after close even though nothing was written, and nothing of the old content
  // remains.
  EXPECT_EQ(contents(p), "");
}

TEST_F(TextFileTest, WholeFileReplacesWhatAPreviousRunLeft) {
  const std::string p = path("case.ellipses.csv");
  { std::ofstream(p) << "a longer text of an earlier run\nwith two lines\n"; }
  TextFile::write_fresh_file(p, "node\n1\n");
  // The new text replaces the longer old text whole, leaving no old tail behind.
  EXPECT_EQ(contents(p), "node\n1\n");
}

TEST_F(TextFileTest, WritesLinesInOrder) {
  const std::string p = path("case.amp");
  TextFile file = TextFile::start_fresh(p);
  file.write_line("first");
  file.write_free({"ab", "cd"});
  file.write(Layout("12X,I4"), {7});
  file.write_text("a\nb\n");
  file.close();
  // A second close has no effect and does not throw.
  file.close();  // twice does nothing
  EXPECT_FALSE(file.is_open());
  // write_free and write both end their line, while write_text writes its text exactly as given.
  EXPECT_EQ(contents(p), "first\n abcd\n               7\na\nb\n");
}

TEST_F(TextFileTest, LargeOutputGoesOutInBlocksAndCompletely) {
  const std::string p = path("big.1");
  const Layout record("1X,4(E11.5,1X)");
  std::string expected;
  {
    TextFile file = TextFile::start_fresh(p);
    for (int i = 0; i < 5000; ++i) {
      const double v = i;
      file.write(record, {v, -v, 0.5, 1.0});
    }
    for (int i = 0; i < 5000; ++i) expected += record.apply({double(i), -double(i), 0.5, 1.0});
    // A nonzero size while the file is still open shows that output is written out in blocks
    // before close.
    EXPECT_GT(std::filesystem::file_size(p), 0u);  // blocks went out before the close
  }  // the destructor closes
  EXPECT_EQ(contents(p), expected);
  // 5000 records of 49 bytes each.
  EXPECT_EQ(expected.size(), 5000u * 49u);
}

// Texts of a run of node blocks (larger than the buffer) between small
// writes: every byte in the order written.
TEST_F(TextFileTest, LargeTextsBetweenSmallWritesKeepTheirOrder) {
  const std::string p = path("runs.tra");
  std::string expected;
  {
    TextFile file = TextFile::start_fresh(p);
    // The sizes fall at and around 65536 and at several times that. Each text's pattern depends on
    // its size, so a lost, repeated or misplaced block would change the content.
    for (const std::size_t size : {std::size_t{10}, std::size_t{65536}, std::size_t{3}, std::size_t{65535},
                                   std::size_t{300000}, std::size_t{300001}, std::size_t{1}}) {
      std::string text(size, ' ');
      for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + size) % 26);
      file.write_text(text);
      expected += text;
      file.write_line("|");
      expected += "|\n";
    }
  }
  EXPECT_EQ(contents(p), expected);
}

// A large file left under the name of a result file is removed at once (its
// pages are freed elsewhere): the name is free for the new file, and another
// name of the same file keeps its content whole.
TEST_F(TextFileTest, LargeFileOfAPreviousRunIsRemovedWithoutTouchingOtherNames) {
  const std::string p = path("case.tra");
  const std::string other = path("kept copy");
  // The old file is 3 MiB plus 17 bytes.
  const std::string old((std::size_t{3} << 20) + 17, 'x');
  { std::ofstream(p, std::ios::binary) << old; }
  std::filesystem::create_hard_link(p, other);
  {
    TextFile file = TextFile::start_fresh(p);
    file.write_line("new");
  }
  // The old content survives under the other name, so start_fresh gave p a new file instead of
  // truncating the shared one in place.
  EXPECT_EQ(contents(p), "new\n");
  EXPECT_EQ(contents(other), old);
  remove_result_file(p);
  remove_result_file(other);
  EXPECT_FALSE(std::filesystem::exists(p));
  EXPECT_FALSE(std::filesystem::exists(other));
}

// A pipe under the name of a result file is removed like any file, without
// waiting for a writer.
TEST_F(TextFileTest, PipeUnderTheNameIsRemoved) {
  const std::string p = path("case.sld");
  // Opening a pipe for writing would wait for a reader. The test finishing with a regular file
  // shows the pipe was replaced instead.
  ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
  TextFile file = TextFile::start_fresh(p);
  file.write_line("log");
  file.close();
  EXPECT_TRUE(std::filesystem::is_regular_file(p));
  EXPECT_EQ(contents(p), "log\n");
}

TEST_F(TextFileTest, MovedFileKeepsItsBufferAndOwnership) {
  const std::string p = path("moved.sld");
  TextFile a = TextFile::start_fresh(p);
  a.write_line("one");
  TextFile b(std::move(a));
  // The moved-from file is closed, and the moved-to file carries the buffered "one".
  EXPECT_FALSE(a.is_open());
  b.write_line("two");
  TextFile c;
  c = std::move(b);
  c.write_line("three");
  c.close();
  EXPECT_EQ(contents(p), "one\ntwo\nthree\n");
}

TEST_F(TextFileTest, FailureToCreateNamesThePath) {
  const std::string p = path("no_such_dir/x.tra");
  try {
    TextFile::start_fresh(p);
    FAIL() << "no error";
  } catch (const FileError& e) {
    // The message names both the file and the missing directory, because no directory is created.
    EXPECT_EQ(std::string(e.what()), "nie mozna utworzyc pliku " + p + ": brak katalogu " +
                                         path("no_such_dir") + " (program nie tworzy katalogow)");
  }
}

TEST_F(TextFileTest, WritingToAClosedFileIsAnError) {
  TextFile file = TextFile::start_fresh(path("closed.tra"));
  file.close();
  // Writes after close throw FileError instead of being dropped.
  EXPECT_THROW(file.write_line("x"), FileError);
}

TEST(TextFileConsole, StaysOpenAfterClose) {
  TextFile console = TextFile::console();
  EXPECT_TRUE(console.is_open());
  console.close();
  // close() on the console file leaves it open.
  EXPECT_TRUE(console.is_open());
}

}  // namespace
}  // namespace kormal
