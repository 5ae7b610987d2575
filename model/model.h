#pragma once
// The rotor model as read from the five input files, and the tables prepared
// from it before the solution. Arrays are indexed from 1 by the record number k
// given in the files; node tables are nrec x 2, column by column.

#include <cstddef>

#include "base/arrays.h"
#include "base/huge_page_block.h"

namespace kormal {

struct RotorModel {
  // Counts (head of the model file) and sizes derived from them.
  int nelem = 0, nbear = 0, ndisk = 0, nunb = 0, nseal = 0, ityp = 0;
  int mdisk = 1, mseal = 1;  // ndisk, nseal, or 1 when the count is 0
  int nnode = 0;             // nelem + 1 + 2 nbear + nseal
  int ndof = 0;              // 4 nnode
  int ntra = 0;              // number of nodes in the node list

  // Material and speed record.
  double emod = 0, ro = 0, rod = 0, pois = 0, alfa = 0, beta = 0, rpm = 0;

  // Shaft beam elements: nodes, length, mass and stiffness diameters [m].
  Array2<int> nw;
  Array1<double> l, dzm, dwm, dzb, dwb;
  // Rigid disks: node, outer and inner diameter, thickness [m].
  Array1<int> nwd;
  Array1<double> sdz, sdw, gd;
  // Bearings: support mass [kg]; journal/housing nodes nl, housing/ground nodes nf.
  Array1<double> mp;
  Array2<int> nl, nf;
  // Oil film stiffness [N/m] and damping [N s/m]; kxy: force in x from motion in y.
  Array1<double> kxx, kxy, kyx, kyy, cxx, cxy, cyx, cyy;
  // Foundation stiffness and damping.
  Array1<double> fkxx, fkxy, fkyx, fkyy, fcxx, fcxy, fcyx, fcyy;
  // Seals: shaft/ground nodes, stiffness and damping.
  Array2<int> nu;
  Array1<double> ukxx, ukxy, ukyx, ukyy, ucxx, ucxy, ucyx, ucyy;
  // Unbalances: node, mass [kg], radius [m], phase [degree].
  Array1<int> now;
  Array1<double> mnw, rnw, fi;
  // Nodes whose orbit goes to a node file.
  Array1<int> nwtra;

  // Derives mdisk, mseal, nnode, ndof from the counts.
  void derive_sizes();

  // Derives the sizes and creates every table, zeroed, in one block. With
  // `prefault` helper threads provide the block's pages while the tables are
  // being filled; without it each page comes when a record is first stored in
  // it (for counts the file cannot hold: memory follows the records that do
  // arrive).
  void allocate(bool prefault = true);

  // Bytes of the tables for the derived sizes: the sum of rows x columns x
  // entry size over for_each_table.
  std::size_t table_bytes() const;

  // The storage of the tables that allocate() creates; a copy of the model
  // holds copies of the tables that own their storage.
  HugePageBlock table_memory;
};

// Derived before the solution; the same at every speed.
struct PreparedTables {
  int nfix = 0;       // number of distinct fixed degrees of freedom
  int nfree = 0;      // ndof - nfix
  int mband = 15;     // full band width, 8 (D + 1) - 1
  Array1<int> nok;    // fixed degrees of freedom, strictly ascending
};

// Calls visit(table, rows, columns) for every table of the model (`Model` is
// RotorModel or const RotorModel), in one fixed order: the one list of the
// tables, from which their storage is laid out and their bytes are counted.
template <class Model, class Visit>
void for_each_table(Model& m, Visit&& visit) {
  const auto columns = [&visit](int rows, auto&... tables) { (visit(tables, rows, 1), ...); };
  visit(m.nw, m.nelem, 2);
  columns(m.nelem, m.l, m.dzm, m.dwm, m.dzb, m.dwb);

  visit(m.nwd, m.mdisk, 1);
  columns(m.mdisk, m.sdz, m.sdw, m.gd);

  visit(m.mp, m.nbear, 1);
  visit(m.nl, m.nbear, 2);
  visit(m.nf, m.nbear, 2);
  columns(m.nbear, m.kxx, m.kxy, m.kyx, m.kyy, m.cxx, m.cxy, m.cyx, m.cyy);
  columns(m.nbear, m.fkxx, m.fkxy, m.fkyx, m.fkyy, m.fcxx, m.fcxy, m.fcyx, m.fcyy);

  visit(m.nu, m.mseal, 2);
  columns(m.mseal, m.ukxx, m.ukxy, m.ukyx, m.ukyy, m.ucxx, m.ucxy, m.ucyx, m.ucyy);

  visit(m.now, m.nunb, 1);
  columns(m.nunb, m.mnw, m.rnw, m.fi);

  visit(m.nwtra, m.ntra, 1);
}

// Bytes of the model tables and the solution vectors for the counts of
// `model`: the tables (table_bytes) and, per node, four degrees of freedom of
// three complex vectors and one real one, and three reals of the ellipse.
double model_memory(const RotorModel& model);

}  // namespace kormal
