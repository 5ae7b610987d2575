#include "api/machine_data.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/errors.h"
#include "textio/free_format.h"

namespace kormal::api {
namespace {

// The words of one line, the comment cut off.
std::vector<std::string_view> words_of(std::string_view line) {
  const std::size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  return blank_separated_words(line);
}

// A word in single quotes.
std::string quoted(std::string_view w) {
  std::string q(1, '\'');
  q += w;
  q += '\'';
  return q;
}

class LineReader {
 public:
  LineReader(const std::string& path, int line, std::string_view key, const std::vector<std::string_view>& words)
      : path_(path), line_(line), key_(key), words_(words) {}

  [[noreturn]] void reject(const std::string& what) const {
    throw InputError(path_ + ":" + std::to_string(line_) + ": " + std::string(key_) + ": " + what);
  }

  // Exactly `low`..`high` values after the key.
  void expect_values(std::size_t low, std::size_t high, const char* form) const {
    const std::size_t n = words_.size() - 1;
    if (n < low || n > high) {
      reject("expected " + std::string(form) + ", found " + std::to_string(n) + (n == 1 ? " value" : " values"));
    }
  }

  double number(std::size_t i, const char* what) const {
    const std::string_view w = words_[i];
    double v = 0;
    const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || ptr != w.data() + w.size() || !std::isfinite(v)) {
      reject(quoted(w) + " is not a number (" + what + ")");
    }
    return v;
  }

  double positive(std::size_t i, const char* what) const {
    const double v = number(i, what);
    if (!(v > 0)) reject(std::string(what) + " must be positive, found '" + std::string(words_[i]) + "'");
    return v;
  }

  int node(std::size_t i) const {
    const std::string_view w = words_[i];
    int v = 0;
    const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || ptr != w.data() + w.size() || v < 1) {
      reject(quoted(w) + " is not a node number (a whole number from 1)");
    }
    return v;
  }

  std::string_view word(std::size_t i) const { return words_[i]; }
  std::size_t size() const { return words_.size(); }
  int line() const { return line_; }

 private:
  const std::string& path_;
  int line_;
  std::string_view key_;
  const std::vector<std::string_view>& words_;
};

struct Seen {
  int mcs = 0, min_speed = 0, trip = 0, range_factor = 0;
};

void once(int& seen_at, const LineReader& r) {
  if (seen_at != 0) r.reject("given twice (first on line " + std::to_string(seen_at) + ")");
  seen_at = r.line();
}

}  // namespace

MachineData read_machine_data(std::string_view text, const std::string& path) {
  MachineData data;
  data.path = path;
  Seen seen;
  int line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++line_number;
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty()) continue;
    const std::string_view key = words[0];
    const LineReader r(path, line_number, key, words);
    // A speed given once: one positive number [rpm].
    const auto speed = [&r](int& seen_at, double& value, const char* what) {
      r.expect_values(1, 1, "one speed [rpm]");
      once(seen_at, r);
      value = r.positive(1, what);
    };
    if (key == "mcs") {
      speed(seen.mcs, data.mcs, "the maximum continuous speed");
    } else if (key == "min_speed") {
      speed(seen.min_speed, data.min_speed, "the minimum operating speed");
    } else if (key == "trip") {
      speed(seen.trip, data.trip, "the trip speed");
    } else if (key == "range_factor") {
      r.expect_values(1, 1, "one factor, at least 1");
      once(seen.range_factor, r);
      data.range_factor = r.number(1, "the factor of the range");
      if (!(data.range_factor >= 1.0 && data.range_factor <= 10.0)) {
        r.reject("the factor must lie between 1 and 10, found '" + std::string(r.word(1)) + "'");
      }
    } else if (key == "probe") {
      r.expect_values(1, 1, "one node number");
      data.probes.push_back({r.node(1), r.line()});
    } else if (key == "clearance") {
      r.expect_values(2, 2, "NODE DIAMETRAL_CLEARANCE_M");
      data.clearances.push_back({r.node(1), r.line(), r.positive(2, "the diametral clearance")});
    } else if (key == "stage") {
      r.expect_values(5, 6, "NODE KIND POWER_KW DC_M HC_M [DENSITY_RATIO]");
      Stage s;
      s.node = r.node(1);
      s.line = r.line();
      if (r.word(2) == "centrifugal") {
        s.kind = StageKind::kCentrifugal;
      } else if (r.word(2) == "axial") {
        s.kind = StageKind::kAxial;
      } else {
        r.reject("kind '" + std::string(r.word(2)) + "' is neither centrifugal nor axial");
      }
      s.power_kw = r.positive(3, "the stage power");
      s.dc_m = r.positive(4, "the diameter Dc");
      s.hc_m = r.positive(5, "the width Hc");
      if (r.size() == 7) {
        if (s.kind == StageKind::kAxial) r.reject("an axial stage takes no density ratio");
        s.density_ratio = r.positive(6, "the density ratio");
      }
      data.stages.push_back(s);
    } else if (key == "bearings_min" || key == "bearings_max") {
      if (r.size() < 2) r.reject("expected the oil-film files (.gab and optionally .gabv)");
      const std::string name = key == "bearings_min" ? "min" : "max";
      for (const BearingSet& set : data.bearing_sets) {
        if (set.name == name) r.reject("given twice");
      }
      BearingSet set{name, {}};
      int gab = 0, gabv = 0;
      for (std::size_t i = 1; i < r.size(); ++i) {
        const std::string_view f = r.word(i);
        const bool is_gabv = f.size() > 5 && f.substr(f.size() - 5) == ".gabv";
        const bool is_gab = f.size() > 4 && f.substr(f.size() - 4) == ".gab";
        if (!is_gab && !is_gabv) r.reject(quoted(f) + " is neither a .gab nor a .gabv file");
        if (f.find("..") != std::string_view::npos || f.front() == '/') {
          r.reject(quoted(f) + " must be a file below dan/");
        }
        (is_gab ? gab : gabv) += 1;
        set.files.emplace_back(f);
      }
      if (gab != 1 || gabv > 1) r.reject("expected one .gab file and at most one .gabv file");
      data.bearing_sets.push_back(set);
    } else if (key == "journal_load") {
      r.expect_values(2, 2, "NODE LOAD_N");
      data.journal_loads.push_back({r.node(1), r.positive(2, "the journal load"), r.line()});
    } else {
      throw InputError(path + ":" + std::to_string(line_number) + ": " + std::string(key) +
                       ": unknown key (expected mcs, min_speed, trip, range_factor, probe, clearance, stage, "
                       "bearings_min, bearings_max or journal_load)");
    }
  }
  const auto missing = [&](const char* key) {
    throw InputError(path + ":" + std::to_string(line_number) + ": " + key + ": missing (a required key)");
  };
  if (seen.mcs == 0) missing("mcs");
  if (seen.min_speed == 0) missing("min_speed");
  if (seen.trip == 0) data.trip = data.mcs;
  if (data.min_speed > data.mcs) {
    throw InputError(path + ":" + std::to_string(seen.min_speed) + ": min_speed: above mcs");
  }
  if (data.trip < data.mcs) {
    throw InputError(path + ":" + std::to_string(seen.trip) + ": trip: below mcs");
  }
  return data;
}

MachineData read_machine_data_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path + ": the machine data file cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  return read_machine_data(text.str(), path);
}

void check_nodes(const MachineData& data, int nnode) {
  const auto check = [&](int node, int line, const char* key) {
    if (node > nnode) {
      throw InputError(data.path + ":" + std::to_string(line) + ": " + key + ": node " + std::to_string(node) +
                       " is not a node of the model (1.." + std::to_string(nnode) + ")");
    }
  };
  for (const Probe& p : data.probes) check(p.node, p.line, "probe");
  for (const Clearance& c : data.clearances) check(c.node, c.line, "clearance");
  for (const Stage& s : data.stages) check(s.node, s.line, "stage");
  for (const JournalLoad& j : data.journal_loads) check(j.node, j.line, "journal_load");
}

}  // namespace kormal::api
