#pragma once
// Editing of single values into fixed-width fields: Iw, Fw.d, Ew.d and Aw.
// A value that does not fit is shown as w asterisks. Decimal rounding is the
// correct rounding of the binary value (std::to_chars), never a locale stream.

#include <string>
#include <string_view>

namespace kormal {

// Iw: the integer right-aligned in w columns, '-' before a negative one.
std::string edit_i(long long value, int w);

// Fw.d: fixed point with d decimals, right-aligned; the 0 before the point only
// when the field has a column to spare; no '-' on a value that rounds to zero.
std::string edit_f(double value, int w, int d);

// Ew.d: 0.d1d2..dd times ten to e, then E+ee (|e| <= 99) or +eee (|e| <= 999);
// the 0 before the point only when the field has a column to spare.
std::string edit_e(double value, int w, int d);

// Aw: text right-aligned in w columns, or its first w characters.
std::string edit_a(std::string_view text, int w);

// The same editing written in place: exactly w columns at `field` (nothing
// when w <= 0), so that a line of fixed-width fields can be filled field by
// field in a buffer of its final length.
void put_i(char* field, long long value, int w);
void put_f(char* field, double value, int w, int d);
void put_e(char* field, double value, int w, int d);
void put_a(char* field, std::string_view text, int w);

// The same editing appended to an existing buffer (no allocation per value).
void append_i(std::string& out, long long value, int w);
void append_f(std::string& out, double value, int w, int d);
void append_e(std::string& out, double value, int w, int d);

}  // namespace kormal
