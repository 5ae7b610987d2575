/*
 * Turns a RotorModel into one-line warning texts before the solve: support coefficients of the
 * wrong sign, nodes placed where they do nothing, a band that is too wide or costly, and a short
 * job name. support_sign_warnings builds one SupportItem per oil film, foundation and seal record
 * and lets item_warning phrase it, with positive_pair wording the positive xx and yy values.
 * node_warnings draws on the graph helpers for unjoined, ground and shaft nodes and ungrounded
 * groups, and uses node_ranges to shorten node lists. band_findings compares the model's own
 * numbering with narrow_band_numbering and the estimated solve cost to choose between a warning, a
 * note or nothing.
 */
#include "check/model_warnings.h"

#include <string>
#include <vector>

#include "base/memory_limit.h"
#include "check/connectivity.h"
#include "check/model_graph.h"
#include "check/narrow_band.h"
#include "check/solve_cost.h"
#include "model/preparation.h"
#include "textio/csv.h"

namespace kormal {
namespace {

// A solve beyond these is worth a warning before it starts; below them a
// wider band than needed costs too little to be more than a note.
constexpr double kLargeSolveBytes = 1e9;
constexpr double kLongSolveSeconds = 1.0;

// One support record k: its label, its two end nodes a and b, and pointers to the model's direct
// stiffness and damping arrays (indexed by record number) with the names used in the text.
struct SupportItem {
  std::string what;  // "oil film of bearing 1"
  int a, b;
  const Array1<double>* stiffness[2];  // xx, yy
  const Array1<double>* damping[2];
  const char* stiffness_names[2];
  const char* damping_names[2];
};

// "kxx = 2e+07 and kyy = 2e+07 N/m are" for the positive ones of a pair.
std::string positive_pair(const Array1<double>* const values[2], const char* const names[2], int k,
                          const char* unit) {
  // Only strictly positive values are kept; zero and negative ones are left out. With kxx positive
  // and kyy negative, the result names kxx alone with a singular "is". It is empty when neither
  // value is positive, which item_warning takes as no warning.
  std::vector<std::string> parts;
  for (int c = 0; c < 2; ++c) {
    if ((*values[c])(k) > 0) parts.push_back(concat({names[c], " = ", number_shortest((*values[c])(k))}));
  }
  if (parts.empty()) return {};
  return parts.size() == 1 ? concat({parts[0], " ", unit, " is"})
                           : concat({parts[0], " and ", parts[1], " ", unit, " are"});
}

std::string item_warning(const SupportItem& s, int k) {
  std::string text;
  const std::string stiff = positive_pair(s.stiffness, s.stiffness_names, k, "N/m");
  const std::string damp = positive_pair(s.damping, s.damping_names, k, "N s/m");
  // A record whose four direct coefficients are all zero or negative gives no text, so the caller
  // can drop it.
  if (stiff.empty() && damp.empty()) return {};
  const std::string nodes = concat({"nodes ", integer(s.a), " and ", integer(s.b)});
  text = s.what + " " + integer(k) + " (" + nodes + "): ";
  if (!stiff.empty()) {
    // The suggested negative value is the first positive one of the pair, with xx checked before
    // yy.
    text += stiff + " positive: here a positive direct stiffness is a negative spring that pushes " +
            nodes + " apart; a restraining one is given negative (" + s.stiffness_names[0] + " = -" +
            number_shortest((*s.stiffness[0])(k) > 0 ? (*s.stiffness[0])(k) : (*s.stiffness[1])(k)) + ")";
  }
  if (!damp.empty()) {
    // The separator is needed only when both a stiffness part and a damping part are present.
    if (!stiff.empty()) text += "; ";
    text += damp + " positive: a negative damper that feeds energy into the motion; ordinary damping is given negative";
  }
  return text;
}

std::string node_name(int node) { return concat({"node ", integer(node)}); }

}  // namespace

// Expects ascending numbers; a run grows while the next entry is exactly one more.
// {1,2,3,4,7,9,10} gives "1-4, 7, 9-10"; an empty list gives an empty string; a repeated number
// breaks the run, so {3,3} gives "3, 3".
std::string node_ranges(const std::vector<int>& nodes) {
  std::string text;
  for (std::size_t i = 0; i < nodes.size();) {
    std::size_t j = i;
    while (j + 1 < nodes.size() && nodes[j + 1] == nodes[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += integer(nodes[i]);
    if (j > i) text += concat({"-", integer(nodes[j])});
    // Jumps past the whole run so that each number is written once.
    i = j + 1;
  }
  return text;
}

std::vector<std::string> support_sign_warnings(const RotorModel& m) {
  std::vector<std::string> warnings;
  // Records are 1-based; each bearing yields the film warning before the foundation warning, so
  // the lines follow the model's order.
  for (int k = 1; k <= m.nbear; ++k) {
    const SupportItem film{"oil film of bearing", m.nl(k, 1), m.nl(k, 2), {&m.kxx, &m.kyy},
                           {&m.cxx, &m.cyy}, {"kxx", "kyy"}, {"cxx", "cyy"}};
    const SupportItem foundation{"foundation of bearing", m.nf(k, 1), m.nf(k, 2), {&m.fkxx, &m.fkyy},
                                 {&m.fcxx, &m.fcyy}, {"fkxx", "fkyy"}, {"fcxx", "fcyy"}};
    for (const SupportItem* item : {&film, &foundation}) {
      std::string w = item_warning(*item, k);
      if (!w.empty()) warnings.push_back(std::move(w));
    }
  }
  for (int k = 1; k <= m.nseal; ++k) {
    const SupportItem seal{"seal", m.nu(k, 1), m.nu(k, 2), {&m.ukxx, &m.ukyy},
                           {&m.ucxx, &m.ucyy}, {"ukxx", "ukyy"}, {"ucxx", "ucyy"}};
    std::string w = item_warning(seal, k);
    if (!w.empty()) warnings.push_back(std::move(w));
  }
  return warnings;
}

std::vector<std::string> node_warnings(const RotorModel& m) {
  std::vector<std::string> warnings;
  const std::vector<int> unjoined = unjoined_nodes(m);
  // Sized nnode + 1 so that node numbers index it directly; slot 0 is unused.
  std::vector<bool> is_unjoined(static_cast<std::size_t>(m.nnode) + 1, false);
  for (int n : unjoined) is_unjoined[static_cast<std::size_t>(n)] = true;
  // All unjoined nodes share one line, with "is" or "are" chosen by their count.
  if (!unjoined.empty()) {
    warnings.push_back(concat({unjoined.size() == 1 ? "node " : "nodes ", node_ranges(unjoined),
                               unjoined.size() == 1 ? " is" : " are",
                               " joined to nothing: no element, bearing or seal ends there"}));
  }
  const std::vector<bool> ground = ground_nodes(m);
  // Unjoined is tested before ground, so a node that is both gets only the first message.
  const auto placement = [&](const char* item, int k, int node) {
    const auto ni = static_cast<std::size_t>(node);
    if (is_unjoined[ni]) {
      warnings.push_back(concat({item, " ", integer(k), " sits on ", node_name(node),
                                 ", which is joined to nothing: it moves no part of the rotor"}));
    } else if (ground[ni]) {
      warnings.push_back(concat({item, " ", integer(k), " sits on ", node_name(node),
                                 ", a ground node held fixed: it has no effect"}));
    }
  };
  for (int k = 1; k <= m.ndisk; ++k) placement("disk", k, m.nwd(k));
  for (int k = 1; k <= m.nunb; ++k) placement("unbalance", k, m.now(k));

  const std::vector<bool> shaft = shaft_nodes(m);
  for (int k = 1; k <= m.nbear; ++k) {
    // The film's outer node (third value) and the foundation's inner node (fourth value) are meant
    // to be the same housing node; any difference is reported.
    if (m.nl(k, 2) != m.nf(k, 1)) {
      warnings.push_back(concat({"bearing ", integer(k), " names two housings: the oil film ends on ",
                                 node_name(m.nl(k, 2)), " (third value), the foundation and support mass stand on ",
                                 node_name(m.nf(k, 1)), " (fourth value); both are the same housing node"}));
    }
    // The second housing entry is checked only when it differs from the first, so a single shared
    // housing on a shaft node is reported once.
    const struct { int node; const char* role; bool asked; } roles[] = {
        {m.nl(k, 2), "housing", true}, {m.nf(k, 1), "housing", m.nf(k, 1) != m.nl(k, 2)}, {m.nf(k, 2), "ground", true}};
    for (const auto& r : roles) {
      if (r.asked && shaft[static_cast<std::size_t>(r.node)]) {
        warnings.push_back(concat({"bearing ", integer(k), ": its ", r.role, " ", node_name(r.node),
                                   " is also a shaft node of an element; a housing and a ground have nodes of their own"}));
      }
    }
  }
  for (int k = 1; k <= m.nseal; ++k) {
    if (shaft[static_cast<std::size_t>(m.nu(k, 2))]) {
      warnings.push_back(concat({"seal ", integer(k), ": its ground ", node_name(m.nu(k, 2)),
                                 " is also a shaft node of an element; a seal's ground has a node of its own"}));
    }
  }
  // Each group from ungrounded_groups gets its own line.
  for (const std::vector<int>& group : ungrounded_groups(m)) {
    warnings.push_back(concat({group.size() == 1 ? "node " : "nodes ", node_ranges(group),
                               group.size() == 1 ? " has" : " have",
                               " no path to a ground node through an element or a support with a non-zero "
                               "coefficient: held by nothing, the solve meets a zero pivot unless a mass alone carries it"}));
  }
  return warnings;
}

BandFindings band_findings(const RotorModel& m) {
  BandFindings found;
  const PreparedTables tables = prepare(m);
  const std::vector<NodeLink> links = node_links(m);
  // The identity numbering measures the band as the model numbers it; best_d measures the
  // renumbered one.
  const int d = largest_link_difference(links, identity_numbering(m.nnode));
  const int best_d = largest_link_difference(links, narrow_band_numbering(m));
  const SolveCost cost = estimate_solve_cost(m.ndof, tables.nfree, tables.mband);
  const std::string band = concat({"the band is mband = ", integer(tables.mband), " wide (nodes up to ",
                                   integer(d), " apart in one item)"});
  // The hint appears only when the renumbering is strictly narrower. For best_d = 2 it reports
  // mband = 8 * 3 - 1 = 23.
  const std::string renumber =
      best_d < d ? concat({"; a renumbering gives mband = ", integer(8 * (best_d + 1) - 1),
                           " (kormalw-check --renumber DIR writes it)"})
                 : std::string();
  // Any one limit is enough: over 1e9 bytes, over half of memory_limit(), or over one second. With
  // a memory limit of 1e9, an estimate of 6e8 bytes counts as costly.
  const bool costly = cost.bytes > kLargeSolveBytes || cost.bytes > 0.5 * static_cast<double>(memory_limit()) ||
                      cost.seconds > kLongSolveSeconds;
  // A band too wide for the system is reported first, since the solve cannot run at all. Cost
  // comes second. A cheap case gets only a note, and only when a renumbering helps; otherwise
  // nothing is reported.
  if (cost.too_narrow) {
    found.warnings.push_back(concat({band, " for only ", integer(tables.nfree),
                                     " equations: the solve fails with N<=MBAND", renumber}));
  } else if (costly) {
    found.warnings.push_back(concat({"the solve needs about ", number_fixed(cost.bytes / 1e6, 0), " MB and ",
                                     number_fixed(cost.seconds, 1), " s: ", band, renumber}));
  } else if (!renumber.empty()) {
    found.notes.push_back(concat({band, renumber, "; the solve takes about ",
                                  number_scientific(cost.seconds, 2), " s as it is"}));
  }
  return found;
}

std::vector<std::string> job_name_warnings(const std::string& job_name) {
  // Trailing blanks are not counted: "rotor   " has length 5 and gets a warning about 3 blanks. An
  // empty or all-blank name has length 0, and names of 8 or more characters give no warning.
  const std::size_t end = job_name.find_last_not_of(' ');
  const std::size_t length = end == std::string::npos ? 0 : end + 1;
  if (length >= 8) return {};
  return {concat({"the job name \"", job_name.substr(0, length), "\" has ", integer(static_cast<long long>(length)),
                  " characters: every file name carries ", integer(static_cast<long long>(8 - length)),
                  " blanks before its dot (dan/", job_name, ".wdy); a name of 8 characters avoids them"})};
}

}  // namespace kormal
