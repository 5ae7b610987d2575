/*
 * Checks a model and its speed-dependent coefficient tables against the limits in PlausibleRanges
 * and returns one text line per finding. plausibility_warnings runs five checks in a fixed order
 * (shaft geometry, material, support coefficients, disk masses, speeds), each appending to the
 * same output vector. Several hints test a likely unit slip by scaling the value and mention it
 * only when the scaled value falls inside the range. Lists of offenders pass through listed, so a
 * line names at most five items and then counts the rest.
 */
#include "check/plausibility.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/constants.h"
#include "check/model_warnings.h"
#include "textio/csv.h"

namespace kormal {
namespace {

std::string g(double v) { return number_shortest(v); }
// Speeds as the user types them.
std::string rpm_text(double v) { return v == std::floor(v) && std::fabs(v) < 1e15 ? number_fixed(v, 0) : g(v); }

// " (millimetres for metres? X mm is Y m)" when the value in mm is plausible.
std::string millimetres_hint(double metres, double lo, double hi) {
  // Reads the value as millimetres and hints only when the metres it stands for lie in [lo, hi]. A
  // 3000 m shaft against a 50 m limit becomes 3 m and gets the hint; 1e6 m becomes 1000 m and gets
  // none.
  const double m = metres / 1000.0;
  if (m < lo || m > hi) return {};
  return concat({"; millimetres typed for metres? (", g(metres), " mm is ", g(m), " m)"});
}

// Up to kListed items named, then how many more.
constexpr std::size_t kListed = 5;

// Seven items give the first five joined by "; " and then "; and 2 more".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size() && i < kListed; ++i) {
    if (i > 0) text += "; ";
    text += items[i];
  }
  if (items.size() > kListed) text += concat({"; and ", integer(static_cast<long long>(items.size() - kListed)), " more"});
  return text;
}

// One pass over the elements sums the length, keeps the larger of the two outer diameters, and
// collects the elements below the shortest length. thickest starts at zero, so thickest_element is
// set only by a positive diameter.
void shaft_warnings(const RotorModel& m, const PlausibleRanges& r, std::vector<std::string>& out) {
  double length = 0.0, thickest = 0.0;
  int thickest_element = 0;
  std::vector<int> short_elements;
  double shortest = 0.0;
  for (int k = 1; k <= m.nelem; ++k) {
    length += m.l(k);
    const double d = std::max(m.dzm(k), m.dzb(k));
    if (d > thickest) {
      thickest = d;
      thickest_element = k;
    }
    if (m.l(k) < r.shortest_element) {
      // The first short element sets shortest, and later ones can only lower it.
      if (short_elements.empty() || m.l(k) < shortest) shortest = m.l(k);
      short_elements.push_back(k);
    }
  }
  if (length > r.longest_shaft) {
    out.push_back(concat({"the shaft is ", g(length), " m long (its elements' lengths added up): longer than ",
                          g(r.longest_shaft), " m", millimetres_hint(length, 0.01, r.longest_shaft)}));
  }
  if (thickest > r.thickest_shaft) {
    out.push_back(concat({"element ", integer(thickest_element), " is ", g(thickest),
                          " m in outer diameter: thicker than ", g(r.thickest_shaft), " m",
                          millimetres_hint(thickest, 1e-3, r.thickest_shaft)}));
  }
  if (!short_elements.empty()) {
    // node_ranges also works for element numbers because they are collected in ascending order.
    out.push_back(concat({short_elements.size() == 1 ? "element " : "elements ", node_ranges(short_elements),
                          short_elements.size() == 1 ? " is" : " are", " shorter than ",
                          number_fixed(r.shortest_element * 1000.0, 1), " mm (the shortest ", g(shortest),
                          " m): no section of a shaft is so short; a length in km, or an exponent typed wrong?"}));
  }
}

void material_warnings(const RotorModel& m, const PlausibleRanges& r, std::vector<std::string>& out) {
  if (m.emod < r.least_modulus || m.emod > r.greatest_modulus) {
    std::string hint;
    // MPa is tried before GPa. With the default limits their ranges (1e3 to 1e6 and 1 to 1e3) meet
    // at 1e3, where MPa wins. E = 210000 gives the MPa hint of 2.1e11 Pa.
    if (m.emod >= r.least_modulus / 1e6 && m.emod <= r.greatest_modulus / 1e6) {
      hint = concat({"; MPa typed for Pa? (", g(m.emod), " MPa is ", g(m.emod * 1e6), " Pa)"});
    } else if (m.emod >= r.least_modulus / 1e9 && m.emod <= r.greatest_modulus / 1e9) {
      hint = concat({"; GPa typed for Pa? (", g(m.emod), " GPa is ", g(m.emod * 1e9), " Pa)"});
    }
    out.push_back(concat({"Young's modulus E = ", g(m.emod), " Pa: outside the ", g(r.least_modulus), " to ",
                          g(r.greatest_modulus), " Pa of structural materials (steel 2.1e11)", hint}));
  }
  // Returns at once inside the range. rho = 7.8 falls in 0.5 to 25 and gets the g/cm3 hint of 7800
  // kg/m3.
  const auto density = [&](const char* what, double rho) {
    if (rho >= r.least_density && rho <= r.greatest_density) return;
    std::string hint;
    if (rho >= r.least_density / 1000.0 && rho <= r.greatest_density / 1000.0) {
      hint = concat({"; g/cm3 typed for kg/m3? (", g(rho), " g/cm3 is ", g(rho * 1000.0), " kg/m3)"});
    }
    out.push_back(concat({what, " = ", g(rho), " kg/m3: outside the ", g(r.least_density), " to ",
                          g(r.greatest_density), " kg/m3 of solid materials (steel 7800)", hint}));
  };
  density("shaft density", m.ro);
  // Disk density matters only when the model has disks.
  if (m.ndisk > 0) density("disk density", m.rod);
  // The upper limit is excluded, so 0.5 itself warns. A value of 1 or more, such as 30, also
  // suggests a percentage.
  if (m.pois < r.least_poisson || m.pois >= r.greatest_poisson) {
    out.push_back(concat({"Poisson's ratio = ", g(m.pois), ": outside ", g(r.least_poisson), " to ",
                          g(r.greatest_poisson), " (steel 0.3)", m.pois >= 1.0 ? "; a percentage?" : ""}));
  }
}

// The eight arrays of one kind of support: the first four are stiffnesses in N/m and the last four
// dampings in N s/m, which is how the unit is chosen below.
struct CoefficientSet {
  const char* what;   // "oil film of bearing"
  int count;
  const Array1<double>* values[8];
  const char* names[8];
};

void coefficient_warnings(const RotorModel& m, const SpeedTables& tables, const PlausibleRanges& r,
                          std::vector<std::string>& out) {
  const CoefficientSet sets[] = {
      {"oil film of bearing", m.nbear, {&m.kxx, &m.kxy, &m.kyx, &m.kyy, &m.cxx, &m.cxy, &m.cyx, &m.cyy},
       {"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"}},
      {"foundation of bearing", m.nbear, {&m.fkxx, &m.fkxy, &m.fkyx, &m.fkyy, &m.fcxx, &m.fcxy, &m.fcyx, &m.fcyy},
       {"fkxx", "fkxy", "fkyx", "fkyy", "fcxx", "fcxy", "fcyx", "fcyy"}},
      {"seal", m.nseal, {&m.ukxx, &m.ukxy, &m.ukyx, &m.ukyy, &m.ucxx, &m.ucxy, &m.ucyx, &m.ucyy},
       {"ukxx", "ukxy", "ukyx", "ukyy", "ucxx", "ucxy", "ucyx", "ucyy"}},
  };
  std::vector<std::string> items;
  for (const CoefficientSet& s : sets) {
    for (int k = 1; k <= s.count; ++k) {
      // Index of the largest |value| above the limit, or -1 if there is none, so each record is
      // listed at most once, by its worst coefficient.
      int worst = -1;
      for (int c = 0; c < 8; ++c) {
        const double v = std::fabs((*s.values[c])(k));
        if (v > r.greatest_coefficient && (worst < 0 || v > std::fabs((*s.values[worst])(k)))) worst = c;
      }
      if (worst < 0) continue;
      items.push_back(concat({s.what, " ", integer(k), ": ", s.names[worst], " = ", g((*s.values[worst])(k)),
                              worst < 4 ? " N/m" : " N s/m"}));
    }
  }
  // Each table is optional. Only its single largest offending entry over all speeds and items is
  // reported. The values are taken as blocks of items * 8 per speed: with 2 items, index 21 is
  // speed 1, item 1 and coefficient 5 (a damping).
  for (const auto* table : {&tables.films, &tables.foundations, &tables.seals}) {
    if (!*table) continue;
    const CoefficientTable& t = **table;
    std::size_t worst = t.values.size();
    for (std::size_t i = 0; i < t.values.size(); ++i) {
      const double v = std::fabs(t.values[i]);
      if (v > r.greatest_coefficient && (worst == t.values.size() || v > std::fabs(t.values[worst]))) worst = i;
    }
    if (worst == t.values.size()) continue;
    const std::size_t per_speed = static_cast<std::size_t>(t.items) * 8;
    items.push_back(concat({t.path, ": ", g(t.values[worst]), (worst % 8) < 4 ? " N/m" : " N s/m", " of item ",
                            integer(static_cast<long long>(worst % per_speed / 8 + 1)), " at ",
                            rpm_text(t.rpm[worst / per_speed]), " rpm"}));
  }
  // All offending coefficients share one line.
  if (items.empty()) return;
  out.push_back(concat({"support coefficients beyond ", g(r.greatest_coefficient), " N/m or N s/m: ", listed(items),
                        ": stiffer than any oil film, foundation or seal (a support meant rigid needs no more "
                        "than about 1e12), an exponent typed wrong?"}));
}

void mass_warnings(const RotorModel& m, const PlausibleRanges& r, std::vector<std::string>& out) {
  double shaft = 0.0;
  for (int k = 1; k <= m.nelem; ++k) {
    // Hollow cylinder mass, rho * pi / 4 * (outer^2 - inner^2) * length, summed over the elements;
    // the disks below use the same formula with gd as thickness.
    shaft += m.ro * kPi / 4.0 * (m.dzm(k) * m.dzm(k) - m.dwm(k) * m.dwm(k)) * m.l(k);
  }
  std::vector<std::string> heavy;
  for (int k = 1; k <= m.ndisk; ++k) {
    const double disk = m.rod * kPi / 4.0 * (m.sdz(k) * m.sdz(k) - m.sdw(k) * m.sdw(k)) * m.gd(k);
    // A disk is listed when it weighs more than heaviest_disk times the whole shaft, so with a
    // shaft of zero mass any disk of positive mass is listed.
    if (disk > r.heaviest_disk * shaft) heavy.push_back(concat({"disk ", integer(k), " ", number_fixed(disk, 1), " kg"}));
  }
  if (heavy.empty()) return;
  out.push_back(concat({listed(heavy), ": over ", g(r.heaviest_disk), " times the shaft's ", number_fixed(shaft, 1),
                        " kg; a disk's diameters or thickness in millimetres, or a density typed wrong?"}));
}

void speed_warnings(const RotorModel& m, const SpeedTables& tables, const PlausibleRanges& r,
                    std::vector<std::string>& out) {
  if (m.rpm > r.fastest_rpm) {
    out.push_back(concat({"the speed ", number_fixed(m.rpm, 0), " rpm is above ", number_fixed(r.fastest_rpm, 0),
                          " rpm, faster than machines run; rad/s or another unit typed for rpm?"}));
  }
  for (const auto* table : {&tables.films, &tables.foundations, &tables.seals}) {
    // The last listed speed of each table is the one compared with the limit.
    if (!*table || (*table)->rpm.back() <= r.fastest_rpm) continue;
    out.push_back(concat({(*table)->path, ": speeds up to ", number_fixed((*table)->rpm.back(), 0), " rpm, above ",
                          number_fixed(r.fastest_rpm, 0), " rpm, faster than machines run"}));
  }
}

}  // namespace

std::vector<std::string> plausibility_warnings(const RotorModel& model, const SpeedTables& tables,
                                               const PlausibleRanges& ranges) {
  std::vector<std::string> out;
  shaft_warnings(model, ranges, out);
  material_warnings(model, ranges, out);
  coefficient_warnings(model, tables, ranges, out);
  mass_warnings(model, ranges, out);
  speed_warnings(model, tables, ranges, out);
  return out;
}

}  // namespace kormal
