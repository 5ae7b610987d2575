#include "statics/static_analysis.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/constants.h"
#include "elements/beam_stiffness.h"
#include "elements/element_matrix.h"
#include "elements/element_views.h"
#include "elements/textbook_beam.h"

namespace kormal::statics {
namespace {

using Vector4 = std::array<double, 4>;
using Matrix4 = std::array<std::array<double, 4>, 4>;
using Wide = long double;
using Wide4 = std::array<Wide, 4>;

// The bending stiffness of an element through the rotations of its ends
// against its chord: end moments M_a = k3 phi_a + k4 phi_b, M_b = k4 phi_a +
// k3 phi_b with phi = slope - (y_b - y_a)/L, end shear (M_a + M_b)/L. It is
// the element matrix (k1 = 2 (k3 + k4)/L^2, k2 = (k3 + k4)/L, with or without
// shear deformation), rearranged so that a rigid motion gives no force at all.
struct ChordStiffness {
  double k3 = 0.0, k4 = 0.0, length = 1.0;
};

// The forces the element's nodes exert on it, (y_a, slope_a, y_b, slope_b), for
// the displacements at `dofs`.
Wide4 deformation_forces(const ChordStiffness& c, const std::array<std::size_t, 4>& dofs,
                         const std::vector<Wide>& u) {
  const Wide chord = (u[dofs[2]] - u[dofs[0]]) / static_cast<Wide>(c.length);
  const Wide phi_a = u[dofs[1]] - chord, phi_b = u[dofs[3]] - chord;
  const Wide k3 = c.k3, k4 = c.k4;
  const Wide moment_a = k3 * phi_a + k4 * phi_b, moment_b = k4 * phi_a + k3 * phi_b;
  const Wide shear = (moment_a + moment_b) / static_cast<Wide>(c.length);
  return {shear, moment_a, -shear, moment_b};
}

std::string text(long long value) { return std::to_string(value); }

// Shortest text that reads back as the same double, independent of the locale.
std::string number(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// A pivot of the factorization this small against its diagonal entry is a
// motion that bends nothing. A shaft held at fewer than two points is found
// before from its connections; this catches what rounding leaves of a
// mechanism otherwise, far below the smallest pivot of a held shaft of
// 10^5 elements (about 1/(24 n^3) of its diagonal entry).
constexpr double kPivotRatio = 1e-18;
// Relative difference allowed between the weight and the sum of the loads:
// far above the rounding of a solve, far below any real fault.
constexpr double kBalance = 1e-6;
// Refinement of the solution: at most this many corrections; settled when the
// last one is below kSettled of the largest displacement, or when it stops
// shrinking below kClose.
constexpr int kRefinements = 100;
constexpr long double kSettled = 1e-17L;
constexpr long double kClose = 1e-12L;

BeamElement beam_of(const RotorModel& m, int k) {
  return BeamElement{m.nw(k, 1), m.nw(k, 2), m.l(k), m.dzm(k), m.dwm(k), m.dzb(k), m.dwb(k)};
}

// The element's stiffness in the y plane, in the order (y, slope) of its first
// node, then of its second: the y rows and columns 3, 4, 7, 8 of the element
// matrix of the dynamic model.
Matrix4 y_plane_stiffness(const RotorModel& m, int k, ElementModel element_model) {
  const BeamElement beam = beam_of(m, k);
  ElementMatrix8 e;
  if (element_model == ElementModel::kTextbook) {
    const double phi = m.ityp == 1 ? timoshenko_shear_parameter(beam, m.pois) : 0.0;
    textbook_beam_stiffness(beam, m.emod, phi, e);
  } else if (m.ityp == 1) {
    timoshenko_beam_stiffness(beam, m.emod, m.pois, e);
  } else {
    beam_stiffness(beam, m.emod, e);
  }
  constexpr int kLocal[4] = {3, 4, 7, 8};
  Matrix4 out{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = e.em(kLocal[i], kLocal[j]);
  }
  return out;
}

// Weight per unit length of the element [N/m], from its mass section.
double weight_per_length(const RotorModel& m, int k, double gravity) {
  const double area = kPi * (m.dzm(k) * m.dzm(k) - m.dwm(k) * m.dwm(k)) / 4.0;
  return m.ro * area * gravity;
}

// The nodal loads equivalent to a uniform load q (positive along +y) on an
// element of length L: the fixed-end forces of a beam clamped at both ends,
// with or without shear deformation, so that the nodal deflections are those
// of the continuous beam.
Vector4 uniform_load(double q, double length) {
  return {q * length / 2.0, q * length * length / 12.0, q * length / 2.0, -q * length * length / 12.0};
}

double disk_weight(const RotorModel& m, int k, double gravity) {
  const double mass = kPi * m.rod * (m.sdz(k) * m.sdz(k) - m.sdw(k) * m.sdw(k)) * m.gd(k) / 4.0;
  return mass * gravity;
}

bool node_in_range(const RotorModel& m, int node) { return node >= 1 && node <= m.nnode; }

// Axial positions of the shaft nodes. Each connected piece is laid out from
// one of its ends and turned so that most of its elements run from their first
// node to their second along the axis; a later piece follows the earlier one.
std::map<int, double> axial_positions(const RotorModel& m) {
  std::map<int, std::vector<std::pair<int, double>>> next;
  for (int k = 1; k <= m.nelem; ++k) {
    next[m.nw(k, 1)].emplace_back(m.nw(k, 2), m.l(k));
    next[m.nw(k, 2)].emplace_back(m.nw(k, 1), m.l(k));
  }
  std::vector<int> starts;
  for (const auto& [node, links] : next) {
    if (links.size() == 1) starts.push_back(node);
  }
  for (const auto& entry : next) starts.push_back(entry.first);
  std::map<int, double> z;
  std::map<int, int> piece_of;
  std::vector<std::pair<double, double>> extent;  // per piece: lowest and highest position
  for (int start : starts) {
    if (z.count(start)) continue;
    const int piece = static_cast<int>(extent.size());
    std::vector<std::pair<int, double>> stack{{start, 0.0}};
    double low = 0.0, high = 0.0;
    while (!stack.empty()) {
      const auto [node, position] = stack.back();
      stack.pop_back();
      if (z.count(node)) continue;
      z[node] = position;
      piece_of[node] = piece;
      low = std::min(low, position);
      high = std::max(high, position);
      for (const auto& [other, length] : next[node]) {
        if (!z.count(other)) stack.emplace_back(other, position + length);
      }
    }
    extent.emplace_back(low, high);
  }
  std::vector<int> forward(extent.size(), 0);
  for (int k = 1; k <= m.nelem; ++k) {
    const int a = m.nw(k, 1), b = m.nw(k, 2);
    forward[static_cast<std::size_t>(piece_of[a])] += z[b] > z[a] ? 1 : -1;
  }
  std::vector<double> offset(extent.size(), 0.0);
  for (std::size_t p = 1; p < extent.size(); ++p) {
    offset[p] = offset[p - 1] + (extent[p - 1].second - extent[p - 1].first);
  }
  for (auto& [node, position] : z) {
    const std::size_t p = static_cast<std::size_t>(piece_of[node]);
    position = forward[p] >= 0 ? offset[p] + position - extent[p].first : offset[p] + extent[p].second - position;
  }
  return z;
}

StaticStatus fail(StaticResult& result, StaticStatus status, std::string what) {
  result.problem = std::move(what);
  return status;
}

std::string bearing_text(int k) { return "bearing " + text(k); }

}  // namespace

const char* status_text(StaticStatus status) {
  switch (status) {
    case StaticStatus::kOk: return "ok";
    case StaticStatus::kBadModel: return "bad model";
    case StaticStatus::kNotHeld: return "not held";
    case StaticStatus::kNotFinite: return "not finite";
    case StaticStatus::kUnbalancedLoads: return "unbalanced loads";
  }
  return "unknown";
}

StaticStatus static_analysis(const RotorModel& m, const StaticOptions& options, StaticResult& result) {
  result = StaticResult{};
  const double g = options.gravity;
  if (!std::isfinite(g) || g < 0.0) {
    return fail(result, StaticStatus::kBadModel, "the acceleration of gravity must be finite and not negative");
  }
  if (m.nelem < 1) return fail(result, StaticStatus::kBadModel, "the model has no shaft elements");
  const std::size_t nodes = static_cast<std::size_t>(m.nnode) + 1;

  // Shaft nodes.
  std::vector<char> shaft(nodes, 0);
  for (int k = 1; k <= m.nelem; ++k) {
    for (int side = 1; side <= 2; ++side) {
      if (!node_in_range(m, m.nw(k, side))) {
        return fail(result, StaticStatus::kBadModel, "element " + text(k) + ": node " + text(m.nw(k, side)) +
                                                         " is outside 1.." + text(m.nnode));
      }
      shaft[static_cast<std::size_t>(m.nw(k, side))] = 1;
    }
    if (m.nw(k, 1) == m.nw(k, 2)) {
      return fail(result, StaticStatus::kBadModel, "element " + text(k) + " joins node " + text(m.nw(k, 1)) + " to itself");
    }
  }
  auto is_shaft = [&](int node) { return node_in_range(m, node) && shaft[static_cast<std::size_t>(node)] != 0; };
  for (int k = 1; k <= m.ndisk; ++k) {
    if (!is_shaft(m.nwd(k))) {
      return fail(result, StaticStatus::kBadModel,
                  "disk " + text(k) + " sits on node " + text(m.nwd(k)) + ", which is not a shaft node");
    }
  }

  // Degrees of freedom: y and slope of every shaft node, y of the housings.
  // Static index of node n: 2 (n - 1) for y, 2 (n - 1) + 1 for the slope.
  const std::size_t ndof = 2 * static_cast<std::size_t>(m.nnode);
  std::vector<int> free(ndof, -1);
  auto y_of = [](int node) { return 2 * static_cast<std::size_t>(node - 1); };
  for (int n = 1; n <= m.nnode; ++n) {
    if (is_shaft(n)) {
      free[y_of(n)] = 0;
      free[y_of(n) + 1] = 0;
    }
  }

  struct Spring {
    int a, b;
    double k;  // an ordinary spring: the force on a is k (y_b - y_a)
  };
  std::vector<Spring> springs;
  std::vector<std::pair<int, double>> point_loads;  // node, force along +y [N]
  std::vector<char> journal_taken(nodes, 0);
  for (int k = 1; k <= m.nbear; ++k) {
    const int journal = m.nl(k, 1);
    if (!is_shaft(journal)) {
      return fail(result, StaticStatus::kBadModel,
                  bearing_text(k) + ": its journal node " + text(journal) + " is not a shaft node");
    }
    if (options.rigid_supports) {
      if (journal_taken[static_cast<std::size_t>(journal)]) {
        return fail(result, StaticStatus::kBadModel,
                    bearing_text(k) + " holds journal node " + text(journal) +
                        " as an earlier bearing does: rigid supports cannot share its load");
      }
      journal_taken[static_cast<std::size_t>(journal)] = 1;
      free[y_of(journal)] = -1;
      continue;
    }
    const int housing = m.nl(k, 2), support = m.nf(k, 1), ground = m.nf(k, 2);
    for (const int node : {housing, support, ground}) {
      if (!node_in_range(m, node) || is_shaft(node)) {
        return fail(result, StaticStatus::kBadModel,
                    bearing_text(k) + ": its housing and ground nodes must be nodes of their own, not node " +
                        text(node));
      }
    }
    if (housing != support) {
      return fail(result, StaticStatus::kBadModel,
                  bearing_text(k) + ": its film ends at node " + text(housing) + " but its foundation starts at node " +
                      text(support) + ": the housing must be one node");
    }
    // The program's sign convention: a restraining film or foundation has a
    // negative direct coefficient.
    const double film = -m.kyy(k), foundation = -m.fkyy(k);
    if (film < 0.0) {
      return fail(result, StaticStatus::kBadModel,
                  bearing_text(k) + ": the oil film's kyy = " + number(m.kyy(k)) +
                      " is a negative spring (a restraining film has kyy < 0)");
    }
    if (foundation < 0.0) {
      return fail(result, StaticStatus::kBadModel,
                  bearing_text(k) + ": the foundation's fkyy = " + number(m.fkyy(k)) +
                      " is a negative spring (a restraining foundation has fkyy < 0)");
    }
    if (film > 0.0 && foundation == 0.0) {
      return fail(result, StaticStatus::kBadModel,
                  bearing_text(k) + ": the foundation has no stiffness in y (fkyy = 0), so the housing would hang "
                                    "on the journal");
    }
    if (film > 0.0) springs.push_back({journal, housing, film});
    if (foundation > 0.0) springs.push_back({support, ground, foundation});
    if (film > 0.0 || foundation > 0.0) {
      free[y_of(housing)] = 0;
      free[y_of(support)] = 0;
    }
    // The housing's weight goes down its foundation, never through the film.
    result.housing_weight += m.mp(k) * g;
    if (foundation > 0.0) point_loads.emplace_back(support, -m.mp(k) * g);
  }
  // Ground nodes never move, whatever else names them.
  if (!options.rigid_supports) {
    for (int k = 1; k <= m.nbear; ++k) free[y_of(m.nf(k, 2))] = -1;
  }

  int nfree = 0;
  for (int& f : free) {
    if (f == 0) f = nfree++;
  }
  if (nfree == 0) return fail(result, StaticStatus::kNotHeld, "the model has no free degree of freedom");

  // Assembly of K u = f on the free degrees of freedom.
  std::vector<Eigen::Triplet<double>> triplets;
  triplets.reserve(static_cast<std::size_t>(m.nelem) * 16 + springs.size() * 4);
  Eigen::VectorXd f = Eigen::VectorXd::Zero(nfree);
  std::vector<ChordStiffness> chords(static_cast<std::size_t>(m.nelem) + 1);
  std::vector<Vector4> element_load(static_cast<std::size_t>(m.nelem) + 1);
  auto element_dofs = [&](int k) {
    const std::size_t a = y_of(m.nw(k, 1)), b = y_of(m.nw(k, 2));
    return std::array<std::size_t, 4>{a, a + 1, b, b + 1};
  };
  for (int k = 1; k <= m.nelem; ++k) {
    const Matrix4 ke = y_plane_stiffness(m, k, options.element_model);
    const double q = weight_per_length(m, k, g);
    result.shaft_weight += q * m.l(k);
    const Vector4 fe = uniform_load(-q, m.l(k));
    const auto dofs = element_dofs(k);
    for (std::size_t i = 0; i < 4; ++i) {
      const int r = free[dofs[i]];
      if (r < 0) continue;
      f[r] += fe[i];
      for (std::size_t j = 0; j < 4; ++j) {
        const int c = free[dofs[j]];
        if (c >= 0 && ke[i][j] != 0.0) triplets.emplace_back(r, c, ke[i][j]);
      }
    }
    chords[static_cast<std::size_t>(k)] = {ke[1][1], ke[1][3], m.l(k)};
    element_load[static_cast<std::size_t>(k)] = fe;
  }
  std::vector<double> nodal_load(nodes, 0.0);  // disks' and housings' weights along +y
  for (int k = 1; k <= m.ndisk; ++k) {
    const double w = disk_weight(m, k, g);
    result.disk_weight += w;
    nodal_load[static_cast<std::size_t>(m.nwd(k))] -= w;
  }
  for (const auto& [node, force] : point_loads) nodal_load[static_cast<std::size_t>(node)] += force;
  for (int n = 1; n <= m.nnode; ++n) {
    const int r = free[y_of(n)];
    if (r >= 0) f[r] += nodal_load[static_cast<std::size_t>(n)];
  }
  for (const Spring& s : springs) {
    const int a = free[y_of(s.a)], b = free[y_of(s.b)];
    if (a >= 0) triplets.emplace_back(a, a, s.k);
    if (b >= 0) triplets.emplace_back(b, b, s.k);
    if (a >= 0 && b >= 0) {
      triplets.emplace_back(a, b, -s.k);
      triplets.emplace_back(b, a, -s.k);
    }
  }
  result.total_weight = result.shaft_weight + result.disk_weight;

  // Every piece of shaft that bends as one body (its nodes joined by elements
  // with bending stiffness) needs supports at two points at least; on one it
  // tilts, on none it falls.
  {
    std::vector<int> parent(nodes);
    for (std::size_t n = 0; n < nodes; ++n) parent[n] = static_cast<int>(n);
    auto root = [&parent](int n) {
      while (parent[static_cast<std::size_t>(n)] != n) {
        parent[static_cast<std::size_t>(n)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(n)])];
        n = parent[static_cast<std::size_t>(n)];
      }
      return n;
    };
    for (int k = 1; k <= m.nelem; ++k) {
      const ChordStiffness& c = chords[static_cast<std::size_t>(k)];
      if (c.k3 == 0.0 && c.k4 == 0.0) continue;
      parent[static_cast<std::size_t>(root(m.nw(k, 1)))] = root(m.nw(k, 2));
    }
    std::vector<int> first_support(nodes, 0), supports(nodes, 0);
    for (int k = 1; k <= m.nbear; ++k) {
      const int journal = m.nl(k, 1);
      if (!options.rigid_supports && !(-m.kyy(k) > 0.0)) continue;
      const std::size_t body = static_cast<std::size_t>(root(journal));
      if (supports[body] == 0) {
        first_support[body] = journal;
        supports[body] = 1;
      } else if (supports[body] == 1 && first_support[body] != journal) {
        supports[body] = 2;
      }
    }
    for (int n = 1; n <= m.nnode; ++n) {
      if (!is_shaft(n) || supports[static_cast<std::size_t>(root(n))] >= 2) continue;
      return fail(result, StaticStatus::kNotHeld,
                  "the rotor is not held: the shaft through node " + text(n) + " rests on " +
                      (supports[static_cast<std::size_t>(root(n))] == 0 ? "no support" : "one support only") +
                      " and can move without bending or loading a support");
    }
  }

  Eigen::SparseMatrix<double> stiffness(nfree, nfree);
  stiffness.setFromTriplets(triplets.begin(), triplets.end());
  triplets.clear();
  triplets.shrink_to_fit();

  // The stiffness is symmetric and, with every support a positive spring,
  // positive definite exactly when the rotor is held: a Cholesky (LDL^T)
  // factorization whose pivots stay positive.
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(stiffness);
  const Eigen::VectorXd diagonal = stiffness.diagonal();
  if (ldlt.info() == Eigen::Success) {
    const Eigen::VectorXd d = ldlt.vectorD();
    const auto& permutation = ldlt.permutationP().indices();
    for (int j = 0; j < nfree; ++j) {
      const double pivot = d[permutation[j]];
      if (!(pivot > kPivotRatio * std::abs(diagonal[j]))) {
        // The node whose degree of freedom is j.
        std::size_t g_dof = 0;
        while (g_dof < ndof && free[g_dof] != j) ++g_dof;
        const int node = static_cast<int>(g_dof / 2) + 1;
        return fail(result, StaticStatus::kNotHeld,
                    "the rotor is not held: node " + text(node) + " can move (" +
                        (g_dof % 2 == 0 ? "deflection" : "slope") +
                        ") without bending the shaft or loading a support");
      }
    }
  }
  if (ldlt.info() != Eigen::Success) {
    return fail(result, StaticStatus::kNotHeld, "the rotor is not held: its stiffness matrix is singular");
  }
  // The solution, refined. The element matrices as doubles hold the rigid
  // motions of a short element only to rounding, and over thousands of short
  // elements that rounding grows like a spring to the ground of relative size
  // eps n^3. So the residual f - K u is formed element by element from the
  // deformations of each element (rotations of its ends against its chord,
  // which a rigid motion leaves exactly zero) in long double, and the
  // factorization corrects u until the correction no longer shrinks.
  std::vector<Wide> displacement(ndof, 0.0L);
  {
    const Eigen::VectorXd u = ldlt.solve(f);
    for (std::size_t i = 0; i < ndof; ++i) {
      if (free[i] >= 0) displacement[i] = u[free[i]];
    }
  }
  auto residual = [&](Eigen::VectorXd& r) {
    std::vector<Wide> wide(static_cast<std::size_t>(nfree), 0.0L);
    for (int i = 0; i < nfree; ++i) wide[static_cast<std::size_t>(i)] = f[i];
    for (int k = 1; k <= m.nelem; ++k) {
      const auto dofs = element_dofs(k);
      const Wide4 fk = deformation_forces(chords[static_cast<std::size_t>(k)], dofs, displacement);
      for (std::size_t i = 0; i < 4; ++i) {
        const int row = free[dofs[i]];
        if (row >= 0) wide[static_cast<std::size_t>(row)] -= fk[i];
      }
    }
    for (const Spring& sp : springs) {
      const Wide force = static_cast<Wide>(sp.k) * (displacement[y_of(sp.b)] - displacement[y_of(sp.a)]);
      const int a = free[y_of(sp.a)], b = free[y_of(sp.b)];
      if (a >= 0) wide[static_cast<std::size_t>(a)] += force;
      if (b >= 0) wide[static_cast<std::size_t>(b)] -= force;
    }
    for (int i = 0; i < nfree; ++i) r[i] = static_cast<double>(wide[static_cast<std::size_t>(i)]);
  };
  Eigen::VectorXd r(nfree);
  Wide last_change = std::numeric_limits<Wide>::infinity();
  bool settled = false;
  for (int pass = 0; pass < kRefinements; ++pass) {
    residual(r);
    const Eigen::VectorXd du = ldlt.solve(r);
    Wide change = 0.0L, size = 0.0L;
    for (std::size_t i = 0; i < ndof; ++i) {
      if (free[i] < 0) continue;
      displacement[i] += du[free[i]];
      change = std::max(change, std::abs(static_cast<Wide>(du[free[i]])));
      size = std::max(size, std::abs(displacement[i]));
    }
    if (!std::isfinite(static_cast<double>(size))) break;
    if (change <= kSettled * size) {
      settled = true;
      break;
    }
    if (change >= last_change) {
      // Rounding of the residual itself: as exact as it gets, when the
      // corrections have become small.
      settled = change <= kClose * size;
      break;
    }
    last_change = change;
  }
  for (std::size_t i = 0; i < ndof; ++i) {
    if (!std::isfinite(static_cast<double>(displacement[i]))) {
      return fail(result, StaticStatus::kNotFinite, "the deflections are not finite");
    }
  }
  if (!settled) {
    return fail(result, StaticStatus::kNotFinite,
                "the deflections do not settle: the stiffness of the shaft and its supports spans too many "
                "orders of magnitude for a solution in double precision (very short elements, or supports far "
                "stiffer than the shaft)");
  }

  // End forces of every element, K_e u_e - f_e: what its two nodes exert on it.
  const std::map<int, double> z = axial_positions(m);
  std::vector<Wide4> end_force(static_cast<std::size_t>(m.nelem) + 1);
  std::vector<Wide> element_y_force(nodes, 0.0L);  // sum over the elements at a node of their y end forces
  for (int k = 1; k <= m.nelem; ++k) {
    Wide4 fk = deformation_forces(chords[static_cast<std::size_t>(k)], element_dofs(k), displacement);
    for (std::size_t i = 0; i < 4; ++i) fk[i] -= element_load[static_cast<std::size_t>(k)][i];
    end_force[static_cast<std::size_t>(k)] = fk;
    element_y_force[static_cast<std::size_t>(m.nw(k, 1))] += fk[0];
    element_y_force[static_cast<std::size_t>(m.nw(k, 2))] += fk[2];
  }

  // Stations: at each node the element that follows it along the axis, or
  // the one before it at the end of a piece.
  struct Side {
    int element = 0;
    bool first_node = true;  // the node is the element's first node
  };
  std::vector<Side> after(nodes), before(nodes);
  for (int k = 1; k <= m.nelem; ++k) {
    const int a = m.nw(k, 1), b = m.nw(k, 2);
    const bool forward = z.at(b) > z.at(a);
    const int left = forward ? a : b, right = forward ? b : a;
    if (after[static_cast<std::size_t>(left)].element == 0) after[static_cast<std::size_t>(left)] = {k, left == a};
    if (before[static_cast<std::size_t>(right)].element == 0) before[static_cast<std::size_t>(right)] = {k, right == a};
  }
  for (const auto& [node, position] : z) {
    const std::size_t n = static_cast<std::size_t>(node);
    const bool has_after = after[n].element != 0;
    const Side side = has_after ? after[n] : before[n];
    const int k = side.element;
    const Wide4& fk = end_force[static_cast<std::size_t>(k)];
    const bool forward = z.at(m.nw(k, 2)) > z.at(m.nw(k, 1));
    // Along the element's own axis: shear F1 after its first node and -F3
    // before its second; moment -F2 and F4 (sagging positive, whichever way
    // the axis runs). The shear changes sign with the direction of the axis.
    const double local_shear = static_cast<double>(side.first_node ? fk[0] : -fk[2]);
    const double moment = static_cast<double>(side.first_node ? -fk[1] : fk[3]);
    StaticStation s;
    s.node = node;
    s.axial_position = position;
    s.deflection = static_cast<double>(displacement[y_of(node)]);
    const double slope = static_cast<double>(displacement[y_of(node) + 1]);
    s.slope = forward ? slope : -slope;
    s.shear = forward ? local_shear : -local_shear;
    s.moment = moment;
    result.stations.push_back(s);
  }
  std::stable_sort(result.stations.begin(), result.stations.end(),
                   [](const StaticStation& a, const StaticStation& b) { return a.axial_position < b.axial_position; });

  // Journal loads: the reaction of a rigid support, or the force of the film.
  double magnitude = result.total_weight;
  for (int k = 1; k <= m.nbear; ++k) {
    JournalLoad load;
    load.bearing = k;
    load.node = m.nl(k, 1);
    const std::size_t j = static_cast<std::size_t>(load.node);
    const Wide journal = displacement[y_of(load.node)];
    load.journal_deflection = static_cast<double>(journal);
    if (options.rigid_supports) {
      load.load = static_cast<double>(element_y_force[j] - nodal_load[j]);
    } else if (m.kyy(k) != 0.0) {
      const Wide housing = displacement[y_of(m.nl(k, 2))];
      load.housing_deflection = static_cast<double>(housing);
      load.load = static_cast<double>(-static_cast<Wide>(m.kyy(k)) * (housing - journal));
    }
    result.load_sum += load.load;
    magnitude += std::abs(load.load);
    result.loads.push_back(load);
  }

  auto finite = [](double v) { return std::isfinite(v); };
  bool all_finite = finite(result.total_weight) && finite(result.load_sum) && finite(result.housing_weight);
  for (const StaticStation& s : result.stations) {
    all_finite = all_finite && finite(s.deflection) && finite(s.slope) && finite(s.shear) && finite(s.moment);
  }
  if (!all_finite) return fail(result, StaticStatus::kNotFinite, "the deflections, forces or moments are not finite");
  if (std::abs(result.load_sum - result.total_weight) > kBalance * magnitude) {
    return fail(result, StaticStatus::kUnbalancedLoads,
                "the journal loads add up to " + number(result.load_sum) + " N, not to the weight " +
                    number(result.total_weight) + " N");
  }
  return StaticStatus::kOk;
}

}  // namespace kormal::statics
