/*
 * Rewrites a case's oil-film speed table so that one bearing's columns come from the given rows,
 * while every other bearing keeps the values it had. The table's path must lie in a dan/ folder,
 * and the case is read from the folder above that. The rows become a one-item table with negated
 * signs. Their speeds are merged with those of any existing table, and each speed gets one line
 * per bearing, the first starting with the speed. The text goes to a ".new" file, which is then
 * renamed over the table.
 */
#include "programs/bearing_table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/errors.h"
#include "model/read_case.h"
#include "model/speed_coefficients.h"
#include "textio/input_file.h"
#include "textio/csv.h"

namespace kormal::programs {
namespace {

// Names of the eight columns of each bearing, in the same order as FilmRow::ordinary.
const CoefficientNames kFilmNames{"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"};

// Strips spaces, tabs and carriage returns from both ends, e.g. " ab\r" gives "ab". An all-blank
// line gives an empty string.
std::string trimmed(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

}  // namespace

int write_film_table(const std::string& path, int bearing, const std::vector<FilmRow>& rows,
                     const std::string& origin) {
  namespace fs = std::filesystem;
  const fs::path table(path);
  const fs::path dan = table.parent_path();
  // Both conditions are required: a ".gabv" extension and a parent folder named exactly dan.
  if (table.extension() != ".gabv" || dan.filename() != "dan") {
    throw InputError(concat({"--table ", path, ": expected DIR/dan/NAME.gabv, the speed table in the dan/ folder of a case"}));
  }
  const std::string job = table.stem().string();
  // For "dan/x.gabv" the dan folder's parent path is empty, so the case is read from ".".
  const std::string root = dan.parent_path().empty() ? std::string(".") : dan.parent_path().string();
  const RotorModel model = read_case(job, root);
  // Bearings are numbered from 1 to nbear.
  if (bearing < 1 || bearing > model.nbear) {
    throw InputError(concat({"--bearing ", integer(bearing), ": the case ", job, " has ", counted(model.nbear, "bearing")}));
  }
  const auto nb = static_cast<std::size_t>(model.nbear);

  // This bearing's rows as a table of one item, in the program's signs.
  CoefficientTable mine;
  mine.items = 1;
  for (const FilmRow& r : rows) {
    mine.rpm.push_back(r.rpm);
    // Negated into the program's signs, so an ordinary kxx of 2e8 is stored as -2e8.
    for (double v : r.ordinary) mine.values.push_back(-v);
  }
  std::optional<CoefficientTable> old;
  std::vector<std::string> header;
  std::error_code error;
  // If the status check fails, error is set and the table is treated as new.
  if (fs::exists(fs::symlink_status(table, error))) {
    InputFile file(path);
    // The table is read once for its values, then opened again to take its nine header lines,
    // trimmed.
    old = read_coefficient_table(file, model.nbear, kFilmNames);
    InputFile again(path);
    for (int i = 0; i < 9; ++i) header.push_back(trimmed(again.read_text(200)));
  } else {
    header = {concat({"Oil films of ", job, " against speed"}),
              "per speed: rpm, then kxx kxy kyx kyy cxx cxy cyx cyy of every bearing in bearing order",
              "in the program's signs: a film that restrains motion has negative direct terms"};
    // Padded to nine lines so that index 3 exists. It is rewritten on every call with the origin
    // of the bearing written last.
    header.resize(9);
  }
  header[3] = concat({"bearing ", integer(bearing), ": ", origin});

  // Union of both speed lists with duplicates removed, e.g. new {1000, 2000} and old {1500, 2000}
  // give {1000, 1500, 2000}.
  std::vector<double> speeds = mine.rpm;
  if (old) speeds.insert(speeds.end(), old->rpm.begin(), old->rpm.end());
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());

  std::string text;
  for (const std::string& h : header) {
    text += h;
    text += '\n';
  }
  text += integer(static_cast<long long>(speeds.size())) + "\n";
  // The case's own per-bearing coefficients, indexed from 1. They are used only when no table
  // exists yet.
  const Array1<double>* fixed[8] = {&model.kxx, &model.kxy, &model.kyx, &model.kyy,
                                    &model.cxx, &model.cxy, &model.cyx, &model.cyy};
  for (double s : speeds) {
    const std::vector<double> own = coefficients_at(mine, s);
    // Holds all nbear bearings at speed s, eight values each, so bearing b's value c sits at
    // b*8+c.
    const std::vector<double> others = old ? coefficients_at(*old, s) : std::vector<double>{};
    for (std::size_t b = 0; b < nb; ++b) {
      text += b == 0 ? number_shortest(s) : std::string(" ");
      for (std::size_t c = 0; c < 8; ++c) {
        double v = 0;
        if (b + 1 == static_cast<std::size_t>(bearing)) {
          v = own[c];
        } else if (old) {
          v = others[b * 8 + c];
        } else {
          v = (*fixed[c])(static_cast<int>(b) + 1);
        }
        text += ' ';
        text += number_shortest(v);
      }
      text += "\n";
    }
  }
  // The scratch file is removed on any failure, so the old table stays whole.
  const std::string scratch = path + ".new";
  std::FILE* f = std::fopen(scratch.c_str(), "wb");
  if (!f) throw FileError(concat({"cannot write ", scratch, ": ", std::strerror(errno)}));
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    std::remove(scratch.c_str());
    throw FileError(concat({"cannot write ", scratch}));
  }
  fs::rename(scratch, table, error);
  if (error) {
    std::remove(scratch.c_str());
    throw FileError(concat({"cannot replace ", path, ": ", error.message()}));
  }
  return model.nbear;
}

}  // namespace kormal::programs
