// Generator of large valid cases (see case_generator.h).

#include "bench/case_generator.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kormal::bench {

namespace {

namespace fs = std::filesystem;

// Stepped shaft: sixteen sections of equal length, diameters rising to the
// middle and falling again [m]; every fourth section is bored.
constexpr double kOuter[16] = {0.080, 0.090, 0.100, 0.110, 0.120, 0.130, 0.140, 0.150,
                               0.150, 0.140, 0.130, 0.120, 0.110, 0.100, 0.090, 0.080};
// Inner diameter of the bored sections: with section % 4 == 3 below, sections 3, 7, 11 and 15 are
// hollow and the rest solid.
constexpr double kBore = 0.030;

// Appends the shortest text that std::to_chars gives for v, with no padding or separator.
void put(std::string& out, double v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

void put(std::string& out, int v) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

// Writes the values separated by single blanks and ends the line; the fold expression calls one in
// argument order, so record(out, 1, 2.5) appends "1 2.5\n".
template <class... Ts>
void record(std::string& out, const Ts&... values) {
  bool first = true;
  auto one = [&](const auto& v) {
    if (!first) out.push_back(' ');
    first = false;
    put(out, v);
  };
  (one(values), ...);
  out.push_back('\n');
}

// Fills count lines: the title, then count - 1 lines holding "-". For example, headers(out, t, 9)
// writes t and eight dash lines.
void headers(std::string& out, std::string_view title, int count) {
  out.append(title);
  out.push_back('\n');
  for (int i = 1; i < count; ++i) out.append("-\n");
}

// Binary mode keeps "\n" unchanged. A short write or a failing fclose both throw, and the file is
// closed either way.
void write_file(const fs::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot create " + path.string());
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path.string());
}

// Where the items sit along the shaft and how the nodes are numbered.
struct Layout {
  std::vector<int> shaft;         // node of shaft position 0..nelem
  std::vector<int> bearing_pos;   // shaft position of bearing k-1
  std::vector<int> housing;       // housing node of bearing k-1
  std::vector<int> ground;        // ground node of bearing k-1
  std::vector<int> seal_shaft;    // shaft node of seal k-1
  std::vector<int> seal_ground;   // ground node of seal k-1
  std::vector<int> disk_node;     // node of disk k-1
  // Highest node number used; nodes run without gaps from 1 to nnode.
  int nnode = 0;
  int max_gap = 1;                // largest node distance within one item
};

// The job name is limited to 8 characters because write_case pads it with blanks to exactly 8 for
// the file names.
void check(const CaseShape& s) {
  if (s.nelem < 2) throw std::invalid_argument("nelem must be at least 2");
  if (s.nbear < 1 || s.nbear > 9) throw std::invalid_argument("nbear must be 1..9");
  if (s.nbear > s.nelem + 1) throw std::invalid_argument("more bearings than shaft nodes");
  if (s.seal_every < 0 || s.disk_every < 0) throw std::invalid_argument("negative spacing");
  if (s.nunb < 0 || s.ntra < 0) throw std::invalid_argument("negative count");
  if (s.ityp != 0 && s.ityp != 1) throw std::invalid_argument("ityp must be 0 or 1");
  if (s.job_name.empty() || s.job_name.size() > 8 ||
      s.job_name.find_first_of("/\\ ") != std::string::npos) {
    throw std::invalid_argument("job name must be 1..8 characters without blanks or slashes");
  }
}

Layout lay_out(const CaseShape& s) {
  check(s);
  const int n = s.nelem;
  std::vector<char> is_bearing(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> bpos;
  // A single bearing goes mid-shaft; the formula below divides by nbear - 1. With n = 10 and nbear
  // = 3 it gives positions 0, 5 and 10, and the long long product keeps b * n from overflowing
  // int.
  if (s.nbear == 1) {
    bpos.push_back(n / 2);
  } else {
    for (int b = 0; b < s.nbear; ++b) {
      bpos.push_back(static_cast<int>((static_cast<long long>(b) * n) / (s.nbear - 1)));
    }
  }
  for (int p : bpos) is_bearing[static_cast<std::size_t>(p)] = 1;

  Layout lay;
  lay.shaft.resize(static_cast<std::size_t>(n) + 1);
  lay.bearing_pos = bpos;
  lay.housing.resize(bpos.size());
  lay.ground.resize(bpos.size());
  // Node numbers start at 1 and are handed out in shaft order, each item's extra nodes next to its
  // shaft node.
  int next = 1;
  for (int i = 0; i <= n; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    if (is_bearing[ii]) {
      // Housing, journal, ground: the previous shaft node, the housing and the
      // ground all lie within two numbers of the journal.
      const auto b = static_cast<std::size_t>(
          std::find(bpos.begin(), bpos.end(), i) - bpos.begin());
      // For a bearing at i = 0: housing 1, journal 2, ground 3, and the next shaft node is 4, so
      // no two connected nodes are more than 2 apart.
      lay.housing[b] = next;
      lay.shaft[ii] = next + 1;
      lay.ground[b] = next + 2;
      next += 3;
    } else if (s.seal_every > 0 && i > 0 && i < n && i % s.seal_every == s.seal_every / 2 &&
               !is_bearing[ii + 1]) {
      // (Not right before a bearing: the seal's ground node would then stand
      // between the shaft node and the housing and widen the band.)
      lay.shaft[ii] = next;
      lay.seal_shaft.push_back(next);
      lay.seal_ground.push_back(next + 1);
      next += 2;
    } else {
      lay.shaft[ii] = next;
      next += 1;
    }
    // Disks use the same rule on their own spacing (disk_every = 4 gives i = 2, 6, 10, …) and sit
    // on whatever node the shaft position has, bearing journals and seal nodes included.
    if (s.disk_every > 0 && i % s.disk_every == s.disk_every / 2) {
      lay.disk_node.push_back(lay.shaft[ii]);
    }
  }
  lay.nnode = next - 1;

  // The band width follows from the items as the program computes it.
  auto widen = [&lay](int a, int b) { lay.max_gap = std::max(lay.max_gap, std::abs(b - a)); };
  // Pairs connected by elements, bearings and seals. With the numbering above the largest gap is
  // normally 2.
  for (int i = 0; i < n; ++i) {
    widen(lay.shaft[static_cast<std::size_t>(i)], lay.shaft[static_cast<std::size_t>(i) + 1]);
  }
  for (std::size_t b = 0; b < bpos.size(); ++b) {
    widen(lay.shaft[static_cast<std::size_t>(bpos[b])], lay.housing[b]);
    widen(lay.housing[b], lay.ground[b]);
  }
  for (std::size_t k = 0; k < lay.seal_shaft.size(); ++k) widen(lay.seal_shaft[k], lay.seal_ground[k]);
  return lay;
}

// Each node carries 4 degrees of freedom; each bearing fixes 6 and each seal 4. mband grows with
// the largest gap: max_gap = 2 gives 8 * 3 - 1 = 23.
CaseSizes sizes_of(const CaseShape& s, const Layout& lay) {
  CaseSizes z;
  z.nnode = lay.nnode;
  z.ndof = 4 * lay.nnode;
  z.nseal = static_cast<int>(lay.seal_shaft.size());
  z.ndisk = static_cast<int>(lay.disk_node.size());
  z.nfix = 6 * s.nbear + 4 * z.nseal;
  z.nfree = z.ndof - z.nfix;
  z.mband = 8 * (lay.max_gap + 1) - 1;
  return z;
}

}  // namespace

// Three real ndof x mband matrices of 8-byte doubles plus one complex nfree x mband matrix of
// 16-byte values.
double CaseSizes::band_bytes() const {
  return 3.0 * 8.0 * ndof * mband + 16.0 * nfree * mband;
}

// The same sizes write_case returns, obtained without writing any file.
CaseSizes case_sizes(const CaseShape& shape) { return sizes_of(shape, lay_out(shape)); }

CaseSizes write_case(const std::string& dir, const CaseShape& s) {
  const Layout lay = lay_out(s);
  const CaseSizes z = sizes_of(s, lay);
  const int n = s.nelem;
  const int ndisk = z.ndisk;
  const int nseal = z.nseal;

  // Unbalances on the disks (or the shaft), spread evenly; listed nodes among
  // the shaft nodes numbered below 1000.
  std::vector<int> unb_nodes;
  // The index (2k + 1) * ndisk / (2 * nunb) takes the middle of nunb equal slices: with 20 disks
  // and 2 unbalances it gives disks 5 and 15.
  for (int k = 0; k < s.nunb; ++k) {
    if (ndisk > 0) {
      unb_nodes.push_back(lay.disk_node[static_cast<std::size_t>(
          (static_cast<long long>(2 * k + 1) * ndisk) / (2 * s.nunb))]);
    } else {
      unb_nodes.push_back(lay.shaft[static_cast<std::size_t>(
          (static_cast<long long>(2 * k + 1) * n) / (2 * s.nunb))]);
    }
  }
  std::vector<int> low;
  for (int node : lay.shaft) {
    if (node < 1000) low.push_back(node);
  }
  // Listed nodes are taken only from shaft nodes numbered below 1000, and each must be a distinct
  // one of them.
  if (s.ntra > static_cast<int>(low.size())) {
    throw std::invalid_argument("too many listed nodes for the shaft nodes below 1000");
  }
  std::vector<int> listed;
  for (int k = 0; k < s.ntra; ++k) {
    listed.push_back(low[static_cast<std::size_t>(
        (static_cast<long long>(2 * k + 1) * static_cast<long long>(low.size())) / (2 * s.ntra))]);
  }

  const fs::path root(dir);
  // Input files go to dan; wyn is created empty for the run's results.
  fs::create_directories(root / "dan");
  fs::create_directories(root / "wyn");
  std::string name = s.job_name;
  // Padded with blanks to 8 characters, so a short name such as "ab" gives file names like "ab
  // .wdy".
  name.resize(8, ' ');
  const fs::path dan = root / "dan";

  std::string text;
  // This file holds nine header lines and then the job name without its padding.
  headers(text, "Generated case for timing the program.", 9);
  text.append(s.job_name);
  text.push_back('\n');
  write_file(dan / "aanazwa", text);

  // Model file.
  text.clear();
  // Roughly 48 characters per element line, plus room for the other records.
  text.reserve(static_cast<std::size_t>(n) * 48 + 4096);
  headers(text, "Generated case: stepped shaft, bearings, seals, disks, unbalances.", 8);
  text.append("nelem nbear ndisk nunb nseal ityp\n");
  record(text, n, s.nbear, ndisk, s.nunb, nseal, s.ityp);
  text.append("support masses: k mp\n");
  for (int k = 1; k <= s.nbear; ++k) record(text, k, 100.0 + 5.0 * k);
  text.append("material: emod ro rod pois alfa beta rpm\n");
  record(text, 2.1e11, 7850.0, 7850.0, 0.3, 0.5, 1.0e-5, s.rpm);
  text.append("elements: k n1 n2 l dzm dwm dzb dwb\n");
  // With no positive shaft_length, each element is 0.05 long, so the shaft grows with nelem
  // instead of being meshed finer.
  const double length = s.shaft_length > 0.0 ? s.shaft_length / n : 0.05;
  for (int k = 1; k <= n; ++k) {
    // Spreads the elements over the 16 sections in order: with n = 32, elements 1 and 2 are in
    // section 0 and elements 31 and 32 in section 15.
    const int section = static_cast<int>((static_cast<long long>(k - 1) * 16) / n);
    const double dz = kOuter[section];
    const double dw = section % 4 == 3 ? kBore : 0.0;
    record(text, k, lay.shaft[static_cast<std::size_t>(k - 1)], lay.shaft[static_cast<std::size_t>(k)],
           length, dz, dw, dz, dw);
  }
  text.append("disks: k node sdz sdw gd\n");
  for (int k = 1; k <= ndisk; ++k) {
    record(text, k, lay.disk_node[static_cast<std::size_t>(k - 1)], 0.30 + 0.01 * (k % 10), 0.12,
           0.05);
  }
  text.append("bearings: k journal housing housing ground\n");
  for (int k = 1; k <= s.nbear; ++k) {
    const auto b = static_cast<std::size_t>(k - 1);
    record(text, k, lay.shaft[static_cast<std::size_t>(lay.bearing_pos[b])], lay.housing[b],
           lay.housing[b], lay.ground[b]);
  }
  text.append("unbalances: k mnw rnw fi node\n");
  // Written by hand rather than through record: the mass term cycles through four values, and the
  // angle steps by 45 over eight values.
  for (int k = 1; k <= s.nunb; ++k) {
    text.append(std::to_string(k));
    text.push_back(' ');
    put(text, 1.0e-3 + 2.5e-4 * (k % 4));
    text.append(" 0.15 ");
    put(text, 45.0 * ((k - 1) % 8));
    text.push_back(' ');
    put(text, unb_nodes[static_cast<std::size_t>(k - 1)]);
    text.push_back('\n');
  }
  text.append("seals: k shaft-node ground-node\n");
  for (int k = 1; k <= nseal; ++k) {
    const auto j = static_cast<std::size_t>(k - 1);
    record(text, k, lay.seal_shaft[j], lay.seal_ground[j]);
  }
  write_file(dan / (name + ".wdy"), text);

  // Oil films and foundations: restraining when the direct terms are negative.
  text.clear();
  headers(text, "Oil films: kxx kxy kyx kyy cxx cxy cyx cyy", 9);
  for (int k = 1; k <= s.nbear; ++k) {
    // Scales each bearing's coefficients apart from the others: 1.1 for bearing 1 and 1.2 for
    // bearing 2.
    const double f = 1.0 + 0.1 * k;
    record(text, -2.0e8 * f, -5.0e7 * f, 4.0e7 * f, -3.0e8 * f, -2.5e5 * f, -2.0e4 * f, -2.0e4 * f,
           -3.0e5 * f);
  }
  write_file(dan / (name + ".gab"), text);

  text.clear();
  headers(text, "Foundations: fkxx fkxy fkyx fkyy fcxx fcxy fcyx fcyy", 9);
  for (int k = 1; k <= s.nbear; ++k) {
    const double f = 1.0 + 0.05 * k;
    record(text, -8.0e8 * f, 0.0, 0.0, -1.0e9 * f, -5.0e4 * f, 0.0, 0.0, -5.0e4 * f);
  }
  write_file(dan / (name + ".gaf"), text);

  text.clear();
  text.reserve(static_cast<std::size_t>(nseal) * 56 + 1024);
  headers(text, "Seals: ukxx ukxy ukyx ukyy ucxx ucxy ucyx ucyy", 9);
  for (int k = 1; k <= nseal; ++k) {
    // Every seal gets the same coefficient line.
    text.append("-3.0e6 -8.0e5 8.0e5 -3.0e6 -2.0e3 0 0 -2.0e3\n");
  }
  write_file(dan / (name + ".gau"), text);

  text.clear();
  headers(text, "Listed nodes", 9);
  // The count of listed nodes, then all listed nodes on one line, each followed by a blank.
  record(text, s.ntra);
  text.append("listed nodes\n");
  for (int node : listed) {
    put(text, node);
    text.push_back(' ');
  }
  text.push_back('\n');
  write_file(dan / (name + ".dst"), text);
  // The sizes that match the files just written, for comparing with a run's memory.
  return z;
}

}  // namespace kormal::bench
