/*
 * Writes a RotorModel out as a case: the job file naming the case and the five input files below
 * dan/, in the layout the reading in model_input expects. Every file opens with nine header lines.
 * These are either the title with captions padded by blank lines, or lines kept from elsewhere and
 * looked up per file in CaseHeaders. The model file then holds the counts and the numbered blocks,
 * each after one caption line. The three coefficient files hold eight values a line in item order,
 * and the node list holds ntra and then the listed nodes on one line. All three directories are
 * created before any file is opened.
 */
#include "model/case_writer.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <sys/stat.h>

#include "base/errors.h"
#include "model/case_files.h"
#include "textio/text_file.h"
#include "textio/csv.h"

namespace kormal {
namespace {

// The values of one record separated by blanks.
std::string record(std::initializer_list<std::string> values) {
  // Each value after the first gets one blank in front of it, so ("3", "0.5") gives "3 0.5" with
  // no trailing blank.
  std::string line;
  for (const std::string& v : values) {
    if (!line.empty()) line += ' ';
    line += v;
  }
  return line;
}

// Writes the shortest text that reads back as the same double, so the case reads back bit for bit.
std::string n(double value) { return number_shortest(value); }
std::string i(int value) { return std::to_string(value); }

// The header lines kept for one file, or none (nullptr).
using Kept = const std::vector<std::string>*;

// Nine header lines: the lines kept, or the title, the captions and blank
// lines to fill.
void write_header(TextFile& file, const std::string& title, std::initializer_list<const char*> captions,
                  Kept kept) {
  // Kept lines are written as given. Missing ones become blank lines and any beyond the ninth are
  // dropped, so a short or long kept header still leaves exactly nine lines for the reader to
  // skip.
  if (kept != nullptr) {
    for (std::size_t line = 0; line < 9; ++line) file.write_line(line < kept->size() ? (*kept)[line] : "");
    return;
  }
  // The callers pass at most seven captions, so the fill loop always pads to nine lines. The model
  // file's seven captions leave one blank line, and the job file's none leave eight.
  file.write_line(title);
  int lines = 1;
  for (const char* caption : captions) {
    file.write_line(caption);
    ++lines;
  }
  for (; lines < 9; ++lines) file.write_line("");
}

void write_model_file(TextFile& f, const RotorModel& m, const std::string& title, Kept kept) {
  write_header(f, title,
               {"Model: counts, then blocks each after one caption line.",
                "Nodes: the shaft nodes, per bearing a housing and a ground node, per seal a ground node.",
                "Units SI: m, kg, Pa; rpm in rev/min; unbalance phase in degrees.",
                "", "", "", "nelem nbear ndisk nunb nseal ityp (0 Bernoulli-Euler, 1 Timoshenko)"},
               kept);
  // The counts go in the order read_counts reads them: nelem nbear ndisk nunb nseal ityp.
  f.write_line(record({i(m.nelem), i(m.nbear), i(m.ndisk), i(m.nunb), i(m.nseal), i(m.ityp)}));
  f.write_line("support masses: k mp[kg]");
  // Records are numbered k = 1..count. The reader takes k first and places the rest of the record
  // by it.
  for (int k = 1; k <= m.nbear; ++k) f.write_line(record({i(k), n(m.mp(k))}));
  f.write_line("material: emod[Pa] ro[kg/m3] rod[kg/m3] pois alfa[1/s] beta[s] rpm");
  f.write_line(record({n(m.emod), n(m.ro), n(m.rod), n(m.pois), n(m.alfa), n(m.beta), n(m.rpm)}));
  f.write_line("elements: k n1 n2 l dzm dwm dzb dwb [m]");
  for (int k = 1; k <= m.nelem; ++k) {
    f.write_line(record({i(k), i(m.nw(k, 1)), i(m.nw(k, 2)), n(m.l(k)), n(m.dzm(k)), n(m.dwm(k)),
                         n(m.dzb(k)), n(m.dwb(k))}));
  }
  f.write_line("disks: k node sdz sdw gd [m]");
  for (int k = 1; k <= m.ndisk; ++k) {
    f.write_line(record({i(k), i(m.nwd(k)), n(m.sdz(k)), n(m.sdw(k)), n(m.gd(k))}));
  }
  f.write_line("bearings: k journal housing housing ground");
  for (int k = 1; k <= m.nbear; ++k) {
    f.write_line(record({i(k), i(m.nl(k, 1)), i(m.nl(k, 2)), i(m.nf(k, 1)), i(m.nf(k, 2))}));
  }
  f.write_line("unbalances: k mnw[kg] rnw[m] fi[deg] node");
  for (int k = 1; k <= m.nunb; ++k) {
    // The node stands last in an unbalance record, after mnw rnw fi, as read_unbalances reads it.
    f.write_line(record({i(k), n(m.mnw(k)), n(m.rnw(k)), n(m.fi(k)), i(m.now(k))}));
  }
  f.write_line("seals: k shaft-node ground-node");
  for (int k = 1; k <= m.nseal; ++k) f.write_line(record({i(k), i(m.nu(k, 1)), i(m.nu(k, 2))}));
}

// Eight column pointers in the order kxx kxy kyx kyy cxx cxy cyx cyy, the same order in which the
// reader fills its columns.
struct CoefficientSet {
  const Array1<double>* columns[8];
};

void write_coefficients(TextFile& f, int count, const CoefficientSet& set) {
  // Writes one line per item and no record number, because the reader takes the k-th line after
  // the header as item k.
  for (int k = 1; k <= count; ++k) {
    std::string line;
    for (const Array1<double>* column : set.columns) {
      if (!line.empty()) line += ' ';
      line += n((*column)(k));
    }
    f.write_line(line);
  }
}

void write_node_list(TextFile& f, const RotorModel& m, const std::string& title, Kept kept) {
  write_header(f, title, {"Nodes whose orbit goes to a file of its own (wyn/NAME.node):",
                          "the number of listed nodes, then after one caption line the nodes."},
               kept);
  // ntra goes on its own line, then a caption line, then all listed nodes on one line, which the
  // reader takes as one record. With ntra 0 that last line is empty and the reader stops after the
  // caption.
  f.write_line(i(m.ntra));
  f.write_line("listed nodes");
  std::string line;
  for (int j = 1; j <= m.ntra; ++j) {
    if (!line.empty()) line += ' ';
    line += i(m.nwtra(j));
  }
  f.write_line(line);
}

}  // namespace

void make_directory(const std::string& path) {
  // mkdir either creates the directory or finds the name taken (EEXIST). In both cases lstat,
  // which does not follow links, checks what now stands there.
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
    // A name that is neither a directory nor a link falls through to the throw below, whose
    // message carries the text of the current errno.
    if (S_ISLNK(info.st_mode)) throw FileError("cannot write into " + path + ": it is a link, and no link is followed");
  }
  throw FileError("cannot create the directory " + path + ": " + std::strerror(errno));
}

void write_case(const std::string& dir, const std::string& name, const RotorModel& m,
                const std::string& title) {
  write_case(dir, name, m, title, CaseHeaders{});
}

void write_case(const std::string& dir, const std::string& name, const RotorModel& m,
                const std::string& title, const CaseHeaders& headers) {
  // Finds the header kept for a file, looked up by "aanazwa" or by the extension. A nullptr result
  // makes write_header write the title and captions.
  const auto kept = [&headers](const char* file) -> Kept {
    const auto found = headers.find(file);
    return found == headers.end() ? nullptr : &found->second;
  };
  // The program takes the first 8 characters of the name, padded with blanks.
  std::string job_name = name.substr(0, 8);
  job_name.resize(8, ' ');
  // dir is created first, then its two subdirectories, each before any file in it is opened. wyn/
  // gets no file here.
  make_directory(dir);
  make_directory(dir + "/dan");
  make_directory(dir + "/wyn");
  const auto open = [&](const std::string& relative) { return TextFile::start_fresh(dir + "/" + relative); };

  TextFile job = open(kJobFile);
  write_header(job, title, {}, kept("aanazwa"));
  job.write_line(job_name);
  job.close();

  TextFile wdy = open(input_path(job_name, ".wdy"));
  write_model_file(wdy, m, title, kept(".wdy"));
  wdy.close();

  // The files of eight coefficients a record; the header names the columns
  // with the file's prefix ("f" for foundations, "u" for seals).
  const auto coefficient_file = [&](const char* extension, const char* what, const std::string& prefix, int count,
                                    const CoefficientSet& set) {
    TextFile f = open(input_path(job_name, extension));
    // Puts the prefix in front of each column name: prefix "f" gives "fkxx fkxy fkyx fkyy [N/m]
    // fcxx fcxy fcyx fcyy [N s/m]".
    std::string columns;
    for (const char* part : {"kxx ", "kxy ", "kyx ", "kyy [N/m]  ", "cxx ", "cxy ", "cyx ", "cyy [N s/m]"}) {
      columns += prefix + part;
    }
    write_header(f, title, {what, columns.c_str(), "Negative direct terms restrain the motion."}, kept(extension));
    write_coefficients(f, count, set);
    f.close();
  };
  coefficient_file(".gab", "Oil film of every bearing, one record per bearing in bearing order:", "", m.nbear,
                   {{&m.kxx, &m.kxy, &m.kyx, &m.kyy, &m.cxx, &m.cxy, &m.cyx, &m.cyy}});
  coefficient_file(".gaf", "Foundation under every bearing, one record per bearing in bearing order:", "f", m.nbear,
                   {{&m.fkxx, &m.fkxy, &m.fkyx, &m.fkyy, &m.fcxx, &m.fcxy, &m.fcyx, &m.fcyy}});
  // With nseal 0 this writes the header alone, and read_seal_coefficients reads nothing from the
  // file then.
  coefficient_file(".gau", "Seals, one record per seal in seal order:", "u", m.nseal,
                   {{&m.ukxx, &m.ukxy, &m.ukyx, &m.ukyy, &m.ucxx, &m.ucxy, &m.ucyx, &m.ucyy}});

  TextFile dst = open(input_path(job_name, ".dst"));
  write_node_list(dst, m, title, kept(".dst"));
  dst.close();
}

}  // namespace kormal
