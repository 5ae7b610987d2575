#pragma once
// One oil film between a journal and a bearing surface (a full 360 degree
// sleeve or one pad), solved for its pressure from the isothermal,
// incompressible Reynolds equation on a grid over angle and half the length.
//
// Dimensionless variables: theta the angle from +x toward +y (the direction
// the journal surface moves), Z = z/R, H = h/c, tau = omega*t and
// P = p*c^2/(mu*omega*R^2). The Reynolds equation reads
//
//   d/dtheta(H^3 dP/dtheta) + d/dZ(H^3 dP/dZ) = 6 dH/dtheta + 12 dH/dtau
//
// with P = 0 at the bearing's ends Z = +-L/(2R), at the ends of a pad arc and
// wherever the film cavitates. The film is symmetric about the mid-plane
// Z = 0, so only 0 <= Z <= L/(2R) is solved, with dP/dZ = 0 at Z = 0.
//
// Cavitation (Reynolds, or Swift-Stieber, condition): P >= 0 everywhere, and
// where the film has cavitated (P = 0) the flow it would need is not
// supplied. Written with A the positive definite matrix of the left side
// (with its sign changed) and b the right side (sign changed), the discrete
// film solves the complementarity problem
//
//   P >= 0,   A P - b >= 0,   P_i (A P - b)_i = 0,
//
// the finite-difference form of the Reynolds condition (the same problem
// that Christopherson's projected relaxation solves). It is solved by the
// primal-dual active-set method (Hintermueller, Ito and Kunisch 2002): guess
// the cavitated nodes, solve the film with P = 0 there by a sparse Cholesky
// factorization, move the nodes where P < 0 into the cavitated set and the
// cavitated nodes where the film would draw flow (A P - b < 0) out of it,
// until the set stays the same. A is an M-matrix, so the method ends after
// finitely many sets. The matrix keeps one sparsity pattern: a cavitated
// node's row and column become the identity, so the ordering and symbolic
// factorization are done once per grid.

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <vector>

namespace kormal::bearing {

struct FilmGrid {
  int cells_per_turn = 360; // angular cells per 360 degrees (a pad takes its share)
  int axial_cells = 24;     // cells over half the length
};

struct FilmArc {
  double start = 0;     // rad, from +x toward +y
  double extent = 0;    // rad; 2*pi with `periodic` for a full sleeve
  bool periodic = false;
};

enum class FilmStatus { kSolved, kNoFilm, kNoConvergence };

class ReynoldsFilm {
 public:
  // `half_length` is L/(2R).
  ReynoldsFilm(const FilmArc& arc, double half_length, const FilmGrid& grid);

  int angular_nodes() const { return nt_; }  // film thickness is given at these
  double node_angle(int i) const { return arc_.start + i * dt_; }
  double half_node_angle(int i) const { return arc_.start + (i + 0.5) * dt_; }  // between i and i+1
  double angle_step() const { return dt_; }
  double axial_step() const { return dz_; }
  int axial_nodes() const { return nz_ + 1; }

  // Solves the film for the film thickness H at the angular nodes and halfway
  // between them (h_half[i] between nodes i and i+1, and for a sleeve between
  // the last node and the first) and the squeeze rate dH/dtau at the nodes.
  // A film thickness that is not positive and finite gives no_film.
  // With `hold_cavitation` the cavitated nodes of the last solve are kept as
  // they are (a perturbation about a solved film).
  FilmStatus solve(const std::vector<double>& h_node, const std::vector<double>& h_half,
                   const std::vector<double>& h_rate, bool hold_cavitation = false);

  // The change of the last solution's pressure for a change of the film
  // thickness dH (at the nodes and halfway between them) and of its rate
  // dH/dtau: the derivative of the discrete film equations with the
  // cavitated nodes held, solved with the factorization the last solve left
  // (a back-substitution, no new factorization). It is the limit of central
  // differences as their step vanishes; the rupture boundary's motion adds
  // nothing to first order, the pressure and its gradient being zero there.
  void pressure_change(const std::vector<double>& dh_node, const std::vector<double>& dh_half,
                       const std::vector<double>& dh_rate, Eigen::VectorXd& dp) const;
  // 2 * integral of dp * shape over the film, as integrate() for the pressure.
  double integrate(const Eigen::VectorXd& dp, const std::vector<double>& shape) const;

  // Pressure P at angular node i and axial node j (j = 0 the mid-plane).
  double pressure(int i, int j) const;

  // 2 * integral of P * shape(theta) over the film (both halves), shape given
  // at the angular nodes: the generalized force of a motion that changes H by
  // shape(theta) per unit coordinate.
  double integrate(const std::vector<double>& shape) const;

  // Shear and flow of the last solution (both halves, whole arc):
  // couette = integral of 1/H, pressure_shear = integral of H/2 dP/dtheta,
  // dissipation = integral of H^3/12 |grad P|^2, by central differences at
  // the nodes and the trapezoidal rule.
  struct Shear {
    double couette = 0, pressure_shear = 0, dissipation = 0;
  };
  Shear shear(const std::vector<double>& h_node, const std::vector<double>& h_half) const;

 private:
  int unknown(int i, int j) const;  // -1 for a node held at P = 0 by the boundary
  double half_value(const std::vector<double>& h_half, int i) const;  // H between node i and node i + 1
  void build_pattern();

  FilmArc arc_;
  FilmGrid grid_;
  double half_length_;
  int nt_ = 0;   // angular nodes: all of them on a sleeve, including both edges on a pad
  int nz_ = 0;   // axial cells over the half length
  double dt_ = 0, dz_ = 0;
  int n_ = 0;    // unknowns
  Eigen::SparseMatrix<double> a_;          // the matrix solved, column-major
  std::vector<int> row_of_, col_of_;       // row and column of every stored entry
  std::vector<double> full_;               // values of A without cavitation
  Eigen::VectorXd b_, p_;
  std::vector<double> last_h_node_, last_h_half_;  // film thickness of the last solution
  std::vector<char> cavitated_;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt_;
  bool analysed_ = false;
  bool factorized_ = false;  // ldlt_ holds the matrix of last_h_* and the cavitated nodes
};

}  // namespace kormal::bearing
