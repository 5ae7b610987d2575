/*
 * Reads a case's input files into a RotorModel in the steps model_input.h names, checking each
 * value once its record is read and throwing InputError with the file's position at the first
 * fault. Counts are checked against fixed limits, and against the memory they need, before the
 * tables exist. Numbered blocks go through RecordNumbers, which places each record by its k and
 * refuses numbers out of range or repeated. Node numbers are checked against nnode, which
 * read_counts derives, and the tables must have been created before step 3. Header and caption
 * lines are skipped by position, so the blocks must be read in file order.
 */
#include "model/model_input.h"

#include <charconv>
#include <string>
#include <vector>

#include "base/errors.h"
#include "textio/free_format.h"
#include "base/memory_limit.h"

namespace kormal {
namespace {

// Nine header lines open the model, node list and coefficient files, the same number case_writer
// writes.
constexpr int kHeaderLines = 9;

[[noreturn]] void reject(const InputFile& file, const std::string& what) {
  throw InputError(file.where() + what);
}

void skip_header_lines(InputFile& file, int count) {
  for (int i = 0; i < count; ++i) file.skip_line();
}

std::string range_text(int low, int high) {
  return std::to_string(low) + ".." + std::to_string(high);
}

void check_count(const InputFile& file, const char* name, int value, int limit) {
  // The range includes both ends, so a count may be 0 and may equal its limit.
  if (value < 0 || value > limit) {
    reject(file, std::string("liczba ") + name + "=" + std::to_string(value) +
                     " poza zakresem " + range_text(0, limit));
  }
}

// Record numbers of one block: each of 1..count exactly once. Since the block
// holds exactly `count` records, a missing number shows as a repeated one.
class RecordNumbers {
 public:
  RecordNumbers(const char* block, int count)
      : block_(block), count_(count), seen_(static_cast<std::size_t>(count), false) {}

  int read(FreeFormatRead& record, const InputFile& file) {
    int k = 0;
    record.next(k, "k");
    // For count 3, the records 2, 1, 2 stop at the third one: 2 is already seen, and that is how
    // the missing 3 shows.
    if (k < 1 || k > count_) {
      reject(file, std::string("numer rekordu k=") + std::to_string(k) + " poza zakresem " +
                       range_text(1, count_) + " (" + block_ + ")");
    }
    if (seen_[static_cast<std::size_t>(k - 1)]) {
      reject(file, std::string("rekord k=") + std::to_string(k) + " podany dwukrotnie (" +
                       block_ + ")");
    }
    seen_[static_cast<std::size_t>(k - 1)] = true;
    return k;
  }

 private:
  const char* block_;
  int count_;
  std::vector<bool> seen_;
};

void check_node(const InputFile& file, const RotorModel& model, int node, const char* name,
                int k) {
  if (node < 1 || node > model.nnode) {
    reject(file, std::string("numer wezla ") + name + "(" + std::to_string(k) + ")=" +
                     std::to_string(node) + " poza zakresem " + range_text(1, model.nnode));
  }
}

std::string indexed(const char* name, int k) { return std::string(name) + "(" + std::to_string(k) + ")"; }

// The value as it reads back exactly, in its shortest form ("-0.02", "1e-09").
std::string value_text(double value) {
  char buffer[32];
  // std::to_chars with no format gives the shortest text that reads back as the same double. 32
  // characters hold any double in that form.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A diameter of a tube: zero is meaningful (a massless or stiffness-free
// section), a negative one is not.
void check_diameter(const InputFile& file, double value, const char* name, int k) {
  if (value < 0) reject(file, "srednica " + indexed(name, k) + "=" + value_text(value) + " jest ujemna");
}

// The inner diameter of a tube may not exceed its outer one.
void check_bore(const InputFile& file, double outer, double inner, const char* outer_name,
                const char* inner_name, int k) {
  check_diameter(file, outer, outer_name, k);
  check_diameter(file, inner, inner_name, k);
  // Equal diameters pass. An outer 0.05 with an inner 0.06 is refused.
  if (inner > outer) {
    reject(file, "srednica wewnetrzna " + indexed(inner_name, k) + "=" + value_text(inner) +
                     " wieksza od zewnetrznej " + indexed(outer_name, k) + "=" + value_text(outer));
  }
}

// An element joins two different nodes over a positive length.
void check_element(const InputFile& file, const RotorModel& m, int k) {
  if (m.nw(k, 1) == m.nw(k, 2)) {
    reject(file, "element k=" + std::to_string(k) + " laczy wezel " + std::to_string(m.nw(k, 1)) +
                     " z nim samym (nw)");
  }
  // Written as !(l > 0) so that a NaN length is refused as well as zero and negative lengths.
  if (!(m.l(k) > 0)) {
    reject(file, "dlugosc elementu " + indexed("l", k) + "=" + value_text(m.l(k)) + " nie jest dodatnia");
  }
  check_bore(file, m.dzm(k), m.dwm(k), "dzm", "dwm", k);
  check_bore(file, m.dzb(k), m.dwb(k), "dzb", "dwb", k);
}

// Both nodes of record k of a two-node table (elements, bearings, seals).
void read_node_pair(FreeFormatRead& rec, Array2<int>& pairs, const char* name, int k) {
  rec.next(pairs(k, 1), name, k);
  rec.next(pairs(k, 2), name, k);
}

void check_node_pair(const InputFile& file, const RotorModel& model, const Array2<int>& pairs,
                     const char* name, int k) {
  check_node(file, model, pairs(k, 1), name, k);
  check_node(file, model, pairs(k, 2), name, k);
}

// One numbered block of the model file: its header line, then `count`
// records, each a single free-format read whose first value k decides where
// read_rest(rec, k) puts the rest of the record.
template <class ReadRest>
void read_numbered_records(InputFile& wdy, const char* block, int count, ReadRest read_rest) {
  RecordNumbers numbers(block, count);
  for (int r = 0; r < count; ++r) {
    // Each record is one free-format read: k first, then read_rest fills row k, then finish closes
    // the record before the next one starts.
    FreeFormatRead rec(wdy);
    const int k = numbers.read(rec, wdy);
    read_rest(rec, k);
    rec.finish();
  }
}

template <class ReadRest>
void read_numbered_block(InputFile& wdy, const char* block, int count, ReadRest read_rest) {
  // Skips the block's caption line without reading it.
  wdy.skip_line();
  read_numbered_records(wdy, block, count, read_rest);
}

void read_support_masses(InputFile& wdy, RotorModel& m) {
  read_numbered_block(wdy, "masy podpor", m.nbear,
                      [&](FreeFormatRead& rec, int k) { rec.next(m.mp(k), "mp", k); });
}

void read_material(InputFile& wdy, RotorModel& m) {
  // The material record has no number and no count: one record of seven values after its caption
  // line.
  wdy.skip_line();
  FreeFormatRead rec(wdy);
  rec.next(m.emod, "emod");
  rec.next(m.ro, "ro");
  rec.next(m.rod, "rod");
  rec.next(m.pois, "pois");
  rec.next(m.alfa, "alfa");
  rec.next(m.beta, "beta");
  rec.next(m.rpm, "rpm");
  rec.finish();
}

void read_elements(InputFile& wdy, RotorModel& m, const ElementBlockReader& elements) {
  wdy.skip_line();
  // The caption is skipped before either reading, so a block reader starts at the first record.
  // When the block reader returns false, the records are read one by one from the same place.
  if (elements && elements(wdy, m)) return;
  read_numbered_records(wdy, "elementy", m.nelem,
                        [&](FreeFormatRead& rec, int k) { read_element(rec, wdy, m, k); });
}

void read_disks(InputFile& wdy, RotorModel& m) {
  read_numbered_block(wdy, "tarcze", m.ndisk, [&](FreeFormatRead& rec, int k) {
    rec.next(m.nwd(k), "nwd", k);
    rec.next(m.sdz(k), "sdz", k);
    rec.next(m.sdw(k), "sdw", k);
    rec.next(m.gd(k), "gd", k);
    // nwd is checked against nnode only after the whole record is read. Disks follow the same bore
    // rule as the element tubes.
    check_node(wdy, m, m.nwd(k), "nwd", k);
    check_bore(wdy, m.sdz(k), m.sdw(k), "sdz", "sdw", k);
  });
}

void read_bearings(InputFile& wdy, RotorModel& m) {
  read_numbered_block(wdy, "lozyska", m.nbear, [&](FreeFormatRead& rec, int k) {
    read_node_pair(rec, m.nl, "nl", k);
    read_node_pair(rec, m.nf, "nf", k);
    check_node_pair(wdy, m, m.nl, "nl", k);
    check_node_pair(wdy, m, m.nf, "nf", k);
  });
}

void read_unbalances(InputFile& wdy, RotorModel& m) {
  read_numbered_block(wdy, "niewywazenia", m.nunb, [&](FreeFormatRead& rec, int k) {
    rec.next(m.mnw(k), "mnw", k);
    rec.next(m.rnw(k), "rnw", k);
    rec.next(m.fi(k), "fi", k);
    rec.next(m.now(k), "now", k);  // the node stands last
    check_node(wdy, m, m.now(k), "now", k);
  });
}

void read_seals(InputFile& wdy, RotorModel& m) {
  read_numbered_block(wdy, "uszczelnienia", m.nseal, [&](FreeFormatRead& rec, int k) {
    read_node_pair(rec, m.nu, "nu", k);
    check_node_pair(wdy, m, m.nu, "nu", k);
  });
}

// Eight coefficients per record, one record per item in item order, no numbers.
struct CoefficientColumns {
  Array1<double>* arrays[8];
  const char* names[8];
};

void read_coefficient_file(InputFile& file, int count, const CoefficientColumns& columns) {
  skip_header_lines(file, kHeaderLines);
  for (int k = 1; k <= count; ++k) {
    FreeFormatRead rec(file);
    // Item k takes the k-th record, and its values fill the columns in the fixed order of
    // `arrays`. No record number is read.
    for (int c = 0; c < 8; ++c) rec.next((*columns.arrays[c])(k), columns.names[c], k);
    rec.finish();
  }
}

}  // namespace

bool records_fit(const InputFile& wdy, const RotorModel& m) {
  // Numbers per record: support mass k mp; element k n1 n2 l dzm dwm dzb dwb;
  // disk k node sdz sdw gd; bearing k and four nodes; unbalance k mnw rnw fi
  // node; seal k and two nodes.
  const double numbers = 2.0 * m.nbear + 8.0 * m.nelem + 5.0 * m.ndisk + 5.0 * m.nbear + 5.0 * m.nunb + 3.0 * m.nseal;
  return static_cast<double>(wdy.size()) >= 2.0 * numbers;
}

void read_element(FreeFormatRead& rec, const InputFile& file, RotorModel& m, int k) {
  read_node_pair(rec, m.nw, "nw", k);
  rec.next(m.l(k), "l", k);
  rec.next(m.dzm(k), "dzm", k);
  rec.next(m.dwm(k), "dwm", k);
  rec.next(m.dzb(k), "dzb", k);
  rec.next(m.dwb(k), "dwb", k);
  // Nodes are checked after the whole record is read, before check_element compares them, so that
  // comparison sees two in-range nodes.
  check_node_pair(file, m, m.nw, "nw", k);
  check_element(file, m, k);
}

void read_node_count(InputFile& dst, RotorModel& model) {
  skip_header_lines(dst, kHeaderLines);
  FreeFormatRead rec(dst);
  rec.next(model.ntra, "ntra");
  rec.finish();
  check_count(dst, "ntra", model.ntra, kMaxListedNode);
}

void read_counts(InputFile& wdy, RotorModel& model) {
  skip_header_lines(wdy, kHeaderLines);
  FreeFormatRead rec(wdy);
  rec.next(model.nelem, "nelem");
  rec.next(model.nbear, "nbear");
  rec.next(model.ndisk, "ndisk");
  rec.next(model.nunb, "nunb");
  rec.next(model.nseal, "nseal");
  rec.next(model.ityp, "ityp");
  rec.finish();
  check_count(wdy, "nelem", model.nelem, kMaxCount);
  check_count(wdy, "nbear", model.nbear, kMaxBearings);
  check_count(wdy, "ndisk", model.ndisk, kMaxCount);
  check_count(wdy, "nunb", model.nunb, kMaxCount);
  check_count(wdy, "nseal", model.nseal, kMaxCount);
  if (model.ityp != 0 && model.ityp != 1) {
    reject(wdy, "ityp=" + std::to_string(model.ityp) +
                    ": oczekiwano 0 (belka Bernoulliego) lub 1 (belka Timoshenki)");
  }
  // The model tables and the solution vectors are created right after these
  // counts: refuse a model that this machine cannot hold before any of them is.
  model.derive_sizes();
  require_memory(model_memory(model), wdy.where(), "tablice modelu i wektory rozwiazania");
}

void read_node_list(InputFile& dst, RotorModel& model) {
  // Skips the caption line after ntra. With ntra 0 nothing follows it and no record is read.
  dst.skip_line();
  if (model.ntra == 0) return;
  FreeFormatRead rec(dst);
  // All ntra nodes are read as one free-format record, matching case_writer, which puts them on
  // one line.
  for (int j = 1; j <= model.ntra; ++j) rec.next(model.nwtra(j), "nwtra", j);
  rec.finish();
  // One flag per possible node 0..999, indexed by node number. Listed nodes are checked against
  // kMaxListedNode, not against nnode.
  std::vector<bool> listed(kMaxListedNode + 1, false);
  for (int j = 1; j <= model.ntra; ++j) {
    const int node = model.nwtra(j);
    if (node < 1 || node > kMaxListedNode) {
      reject(dst, "wezel nwtra(" + std::to_string(j) + ")=" + std::to_string(node) +
                      " poza zakresem " + range_text(1, kMaxListedNode));
    }
    // For example, the list 4 7 4 is refused at its third node.
    if (listed[static_cast<std::size_t>(node)]) {
      reject(dst, "wezel " + std::to_string(node) + " wymieniony na liscie dwukrotnie");
    }
    listed[static_cast<std::size_t>(node)] = true;
  }
}

void read_model_blocks(InputFile& wdy, RotorModel& model, const ElementBlockReader& elements) {
  // Follows the order of the blocks in the file, since every caption line is skipped by position.
  read_support_masses(wdy, model);
  read_material(wdy, model);
  read_elements(wdy, model, elements);
  read_disks(wdy, model);
  read_bearings(wdy, model);
  read_unbalances(wdy, model);
  read_seals(wdy, model);
}

void read_bearing_coefficients(InputFile& gab, RotorModel& m) {
  read_coefficient_file(gab, m.nbear,
                        {{&m.kxx, &m.kxy, &m.kyx, &m.kyy, &m.cxx, &m.cxy, &m.cyx, &m.cyy},
                         {"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"}});
}

void read_foundation_coefficients(InputFile& gaf, RotorModel& m) {
  read_coefficient_file(gaf, m.nbear,
                        {{&m.fkxx, &m.fkxy, &m.fkyx, &m.fkyy, &m.fcxx, &m.fcxy, &m.fcyx, &m.fcyy},
                         {"fkxx", "fkxy", "fkyx", "fkyy", "fcxx", "fcxy", "fcyx", "fcyy"}});
}

void read_seal_coefficients(InputFile& gau, RotorModel& m) {
  if (m.nseal == 0) return;  // the file need not exist then
  read_coefficient_file(gau, m.nseal,
                        {{&m.ukxx, &m.ukxy, &m.ukyx, &m.ukyy, &m.ucxx, &m.ucxy, &m.ucyx, &m.ucyy},
                         {"ukxx", "ukxy", "ukyx", "ukyy", "ucxx", "ucxy", "ucyx", "ucyy"}});
}

void read_rest_of_input(CaseInputFiles& files, RotorModel& model, const ElementBlockReader& elements) {
  // The node list continues where read_node_count left dst, and the model blocks continue where
  // read_counts left wdy. The three coefficient files start at their headers.
  read_node_list(files.dst, model);
  read_model_blocks(files.wdy, model, elements);
  read_bearing_coefficients(files.gab, model);
  read_foundation_coefficients(files.gaf, model);
  read_seal_coefficients(files.gau, model);
}

}  // namespace kormal
