#pragma once
// Band storage of a square matrix of `rows` equations and full band width
// mband = 2 m + 1: entry A(r, c), |c - r| <= m, is held at B(r, c - r + m + 1),
// so band column m + 1 is the diagonal. Column-major: all rows of band column 1
// first. Positions that would refer to a column outside the matrix stay zero.

#include <cassert>
#include <cstddef>
#include <vector>

#include "base/arrays.h"

namespace kormal {

template <class T>
class BandMatrix {
 public:
  BandMatrix() = default;
  BandMatrix(int rows, int mband)
      : rows_(rows), mband_(mband), m_((mband - 1) / 2),
        data_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(mband), T{}) {}

  int rows() const { return rows_; }
  int mband() const { return mband_; }
  int half_width() const { return m_; }

  // Band position (r, j): row r, band column j, both from 1.
  T& operator()(int r, int j) {
    assert(r >= 1 && r <= rows_ && j >= 1 && j <= mband_);
    return data_[offset(r, j)];
  }
  const T& operator()(int r, int j) const {
    assert(r >= 1 && r <= rows_ && j >= 1 && j <= mband_);
    return data_[offset(r, j)];
  }
  // Entry of the full matrix at row r, column c (|c - r| <= m).
  T& at(int r, int c) { return (*this)(r, c - r + m_ + 1); }

  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  void release() { std::vector<T>().swap(data_); rows_ = 0; }

 private:
  std::size_t offset(int r, int j) const {
    return static_cast<std::size_t>(r - 1) +
           static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rows_);
  }
  int rows_ = 0;
  int mband_ = 0;
  int m_ = 0;
  std::vector<T> data_;
};

}  // namespace kormal
