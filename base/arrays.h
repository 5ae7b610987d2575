#pragma once
// Arrays indexed from 1, two-dimensional ones stored column by column, as the
// model tables and band matrices of the program are laid out. Large arrays
// live in huge pages (base/large_buffer.h).

#include <cassert>
#include <complex>
#include <cstddef>
#include <vector>

#include "base/large_buffer.h"

namespace kormal {

using cplx = std::complex<double>;

template <class T>
class Array1 {
 public:
  Array1() = default;
  explicit Array1(int n, T init = T{}) : data_(static_cast<std::size_t>(n), init) {}
  // n entries at `storage`, held by another owner (LargeBuffer::borrowed).
  static Array1 borrowed(T* storage, int n) {
    Array1 a;
    a.data_ = LargeBuffer<T>::borrowed(storage, static_cast<std::size_t>(n));
    return a;
  }

  T& operator()(int i) {
    assert(i >= 1 && static_cast<std::size_t>(i) <= data_.size());
    return data_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && static_cast<std::size_t>(i) <= data_.size());
    return data_[static_cast<std::size_t>(i - 1)];
  }
  int size() const { return static_cast<int>(data_.size()); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  void fill(const T& value) { data_.fill(value); }

 private:
  LargeBuffer<T> data_;
};

template <class T>
class Array2 {
 public:
  Array2() = default;
  Array2(int rows, int cols, T init = T{})
      : rows_(rows), cols_(cols),
        data_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), init) {}
  // rows x cols entries at `storage`, held by another owner.
  static Array2 borrowed(T* storage, int rows, int cols) {
    Array2 a;
    a.rows_ = rows;
    a.cols_ = cols;
    a.data_ = LargeBuffer<T>::borrowed(storage, static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    return a;
  }

  T& operator()(int i, int j) {
    assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
    return data_[offset(i, j)];
  }
  const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
    return data_[offset(i, j)];
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  void fill(const T& value) { data_.fill(value); }

 private:
  std::size_t offset(int i, int j) const {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rows_);
  }
  int rows_ = 0;
  int cols_ = 0;
  LargeBuffer<T> data_;
};

}  // namespace kormal
