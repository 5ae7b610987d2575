// The program's errors as Python exceptions: InputError (a case that cannot be
// read, the message naming file and line) is a ValueError, FileError an
// OSError, SolverError (a system the band solver cannot solve) a RuntimeError.

#include <pybind11/pybind11.h>

#include "base/errors.h"
#include "bindings.h"

namespace kormal::python {

void bind_errors(pybind11::module_& m) {
  pybind11::register_exception<InputError>(m, "InputError", PyExc_ValueError);
  pybind11::register_exception<FileError>(m, "FileError", PyExc_OSError);
  pybind11::register_exception<SolverFailure>(m, "SolverError", PyExc_RuntimeError);
}

}  // namespace kormal::python
