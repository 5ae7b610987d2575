// The results pass: ellipse blocks of the report, orbit files, amplitude table.

#include "report/node_report.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "textio/layout.h"
#include "textio/text_file.h"
#include "report/amplitude_table.h"
#include "report/orbit_records.h"

namespace kormal {

namespace {

// The report is handed to its file in pieces of about this size.
constexpr std::size_t kReportChunk = 1 << 16;

// Writes an orbit file whole: opened (after checking that it is the file the
// run created), written, closed, so that only one orbit file is ever open
// however many nodes are listed.
void write_orbit_file(const CreatedFile& orbit, const std::string& records) {
  write_whole_file(reopen_result_file(orbit), orbit.path, records);
}

}  // namespace

void append_node_block(std::string& out, int node, const OrbitCoefficients& k, const Ellipse& e) {
  static const Layout block(
      "/,5X,24('*'),1X,'NUMER WEZLA = ',I3,1X,25('*'),"
      "/,5X,'POLOS DUZA ELIPSY AEL=',E10.4,3X,'POLOS MALA ELIPSY BEL=',E10.4,"
      "/,5X,'KAT POCH. OSI DUZEJ GEL=',F7.2,4X,'OGNISKOWA ELIPSY',1X,'CEL=',E10.4,"
      "/,5X,'WSPOLRZEDNE OSI DUZEJ XA=',E10.4,3X,'YA=',E10.4,"
      "/,5X,'A=',E10.4,3X,'B=',E10.4,3X,'C=',E10.4,3X,'D=',E10.4,"
      "/,5X,'FAZA(tau=0)=',F7.2");
  block.apply(out, {node, e.ael, e.bel, e.gel, e.cel, e.xa, e.ya, k.a, k.b, k.c, k.d, e.faza});
}

void append_fixed_node_block(std::string& out, int node) {
  static const Layout block("/,5X,20('*'),'NUMER WEZLA = ',I3,2X,20('*'),/,5X,'WEZEL UNIERUCHOMIONY'");
  block.apply(out, {node});
}

void write_node_report(const ResultsInput& in, Array2<double>& el, ResultFiles& files) {
  const int nnode = in.ndof / 4;
  assert(static_cast<int>(files.node_orbits.size()) >= in.ntra);
  assert(static_cast<int>(files.bearing_orbits.size()) >= in.nbear);

  // Orbit coefficients of the journal and the housing node of every bearing;
  // an entry never filled stays zero, a node at rest.
  const std::size_t nbear = static_cast<std::size_t>(std::max(in.nbear, 0));
  std::vector<OrbitCoefficients> jabcd(nbear);
  std::vector<OrbitCoefficients> habcd(nbear);

  // The listed nodes with their positions, by node number, so that the node
  // pass finds its files without searching the whole list at every node.
  std::vector<std::pair<int, int>> listed;
  listed.reserve(static_cast<std::size_t>(std::max(in.ntra, 0)));
  for (int j = 1; j <= in.ntra; ++j) listed.emplace_back(in.nwtra(j), j);
  std::sort(listed.begin(), listed.end());
  std::size_t next_listed = 0;

  std::string report;
  report.reserve(kReportChunk + 1024);
  std::string orbit;

  for (int i = 1; i <= nnode; ++i) {
    const OrbitCoefficients k =
        node_orbit_coefficients(in.amp, i);

    while (next_listed < listed.size() && listed[next_listed].first < i) ++next_listed;

    if (is_fixed_node(k)) {
      append_fixed_node_block(report, i);
      el(i, 1) = 0.0;
      el(i, 2) = 0.0;
      el(i, 3) = 0.0;
    } else {
      const Ellipse e = ellipse(k);
      append_node_block(report, i, k, e);
      el(i, 1) = e.ael;
      el(i, 2) = e.bel;
      el(i, 3) = e.gel;

      // A node is recorded for the first bearing that names it, the journal
      // of a bearing being looked at before its housing.
      for (std::size_t b = 0; b < nbear; ++b) {
        const int bearing = static_cast<int>(b) + 1;
        if (in.nl(bearing, 1) == i) {
          jabcd[b] = k;
          break;
        }
        if (in.nl(bearing, 2) == i) {
          habcd[b] = k;
          break;
        }
      }

      if (next_listed < listed.size() && listed[next_listed].first == i) {
        // The report up to this node goes out first, so that a failing orbit
        // file leaves a report that ends with the node it belongs to.
        files.report.write_text(report);
        report.clear();
        orbit.clear();
        append_orbit_records(orbit, k, OrbitCoefficients{}, in.omega);
        for (; next_listed < listed.size() && listed[next_listed].first == i; ++next_listed) {
          const int j = listed[next_listed].second;
          write_orbit_file(files.node_orbits[static_cast<std::size_t>(j - 1)], orbit);
        }
      }
    }

    if (report.size() >= kReportChunk) {
      files.report.write_text(report);
      report.clear();
    }
  }
  files.report.write_text(report);

  // Bearing files: the journal's orbit relative to its housing.
  for (std::size_t b = 0; b < nbear; ++b) {
    orbit.clear();
    append_orbit_records(orbit, jabcd[b], habcd[b], in.omega);
    write_orbit_file(files.bearing_orbits[b], orbit);
  }

  std::vector<int> listed_nodes;
  for (int j = 1; j <= in.ntra; ++j) listed_nodes.push_back(in.nwtra(j));
  write_amplitude_table(files.job_name, listed_nodes, files.node_orbits,
                        std::vector<CreatedFile>(files.bearing_orbits.begin(),
                                                 files.bearing_orbits.begin() + in.nbear),
                        files.amplitudes);
}

}  // namespace kormal
