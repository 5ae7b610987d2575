#pragma once
// A rational function of one real variable fitted to several complex-valued
// components at once, all with the same denominator: the responses of every
// place of a rotor near a resonance share its poles.
//
// Barycentric form on support points t_1..t_n of the samples:
//   r_c(t) = N_c(t) / D(t),  N_c(t) = sum_k w_k f_c(t_k) / (t - t_k),
//                            D(t)   = sum_k w_k / (t - t_k),
// so that r_c(t_k) = f_c(t_k) wherever w_k != 0, whatever the weights. The
// weights minimise the linearised residual over the other samples t_i,
//   sum_c sum_i |f_c(t_i) D(t_i) - N_c(t_i)|^2 = |L w|^2,  |w| = 1,
//   L[(c, i), k] = (f_c(t_i) - f_c(t_k)) / (t_i - t_k)   (the Loewner matrix
// of every component stacked, each in units of its largest sample), so w is
// the right singular vector of L of its smallest singular value. The support
// points are chosen greedily: starting from the mean of each component, the
// next one is the sample where the largest residual of any component is
// largest, each component measured against its largest sample, until every
// residual is within the tolerance (the set-valued form of the AAA algorithm
// of Nakatsukasa, Sete and Trefethen). The variable is the speed centred and
// scaled onto -1..1.
//
// Many components share few poles, so the scaled components S (samples x
// components) are first reduced to the columns of U Sigma of their singular
// value decomposition S = U Sigma V^H whose singular values are not
// negligible: sum_c |L_c w|^2 is the same for the components S V, and the
// directions dropped are those of the solver's rounding. The weights fitted
// to the reduced columns serve every component, each interpolated at the
// support points by its own samples. The greedy steps take the smallest
// eigenvector of the Gram matrix L^H L, updated column by column; near the
// tolerance, and for the final weights, the singular vector of L itself.

#include <complex>
#include <cstddef>
#include <vector>

namespace kormal::assessment {

using Complex = std::complex<double>;

class RationalFit {
 public:
  RationalFit() = default;

  // Fits the components values[c][i] sampled at the distinct speeds x[i].
  // Stops when every residual is within `tolerance` of its component's
  // largest sample, at `max_support` support points, or when fewer than two
  // samples would be left to the least-squares problem.
  static RationalFit fit(const std::vector<double>& x, const std::vector<std::vector<Complex>>& values,
                         double tolerance, std::size_t max_support);

  std::size_t components() const { return means_.size(); }
  std::size_t support_points() const { return support_.size(); }
  // The largest residual at a sample, relative to its component's largest sample.
  double residual() const { return residual_; }

  // Component c at speed x.
  Complex at(std::size_t c, double x) const;

 private:
  // The barycentric terms at x for every component: the index of the support
  // point x falls on, or support_points() with q[k] = w_k / (t - t_k) and
  // their sum, the denominator.
  std::size_t terms(double x, std::vector<Complex>& q, Complex& denominator) const;
  // Every component at every sample x[i] into out[c][i].
  void evaluate(const std::vector<double>& x, std::vector<std::vector<Complex>>& out) const;

  static RationalFit greedy_fit(const std::vector<double>& x, const std::vector<std::vector<Complex>>& values,
                                double tolerance, std::size_t max_support, bool scale,
                                const std::vector<std::vector<Complex>>* judged_by = nullptr);

  double center_ = 0.0, half_width_ = 1.0;
  std::vector<double> support_;               // centred and scaled
  std::vector<Complex> weights_;
  std::vector<std::vector<Complex>> values_;  // [component][support point]
  std::vector<Complex> means_;                // the model before any support point
  double residual_ = 0.0;
};

}  // namespace kormal::assessment
