// The lateral review for Python: the review of kormalw-api on a case held in
// memory, with the machine data given as the text of a .api file, returned as
// the JSON the program writes.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "api/bearing_variants.h"
#include "api/lateral_review.h"
#include "api/machine_data.h"
#include "api/review_json.h"
#include "bindings.h"
#include "programs/element_model_note.h"
#include "solve.h"
#include "sweep/input_fingerprint.h"

namespace kormal::python {
namespace {

namespace py = pybind11;

// Sixteen hexadecimal digits of FNV-1a over the texts, in their order.
std::string fingerprint_of_texts(const std::vector<std::string>& texts) {
  // The chain starts from the hash of an empty input, and each text is hashed with the previous
  // result as its basis, so the same texts in another order give another fingerprint; an empty
  // list yields the empty-input hash.
  std::uint64_t hash = kormal::sweep::fnv1a({});
  for (const std::string& t : texts) hash = kormal::sweep::fnv1a(t, hash);
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the last digit back, four bits at a time, so the string reads as the 64-bit value
  // in hexadecimal with the most significant digit first: a hash ending in 0x2a ends the string in
  // "2a".
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = digits[hash & 15u];
  return out;
}

}  // namespace

void bind_api(py::module_& m) {
  m.def(
      "api_review",
      [](const std::shared_ptr<CaseModel>& c, const std::string& data_text, const std::string& data_path,
         const std::string& directory, const std::string& model_name, bool scale_cap, int jobs,
         const std::vector<std::string>& texts) {
        api::ReviewSettings settings;
        settings.element_model = element_model_option(model_name);
        settings.scale_cap = scale_cap;
        settings.jobs = thread_count(jobs);
        const api::MachineData data = api::read_machine_data(data_text, data_path);
        // The node numbers of the machine data are checked against the model before any bearing
        // variant is built from them.
        api::check_nodes(data, c->model.nnode);
        std::vector<api::BearingVariant> variants = api::bearing_variants(c->model, c->tables, data, directory);
        const bool textbook = settings.element_model == ElementModel::kTextbook;
        // Under the legacy element model the review's inputs carry a note on the case; under the
        // textbook model that note is empty.
        const api::ReviewInputs inputs{c->job_name, fingerprint_of_texts(texts),
                                       textbook ? std::string() : kormal::programs::legacy_model_note(c->model)};
        std::string json;
        {
          // The GIL is released only for the solving: the static loads and the review work on C++
          // objects alone, while reading the data and building the variants above run with it
          // held.
          py::gil_scoped_release unlocked;
          for (api::BearingVariant& v : variants) api::set_static_loads(v, data, settings.element_model);
          json = api::review_json(api::review_lateral(variants, data, settings), data, inputs);
        }
        return json;
      },
      py::arg("model"), py::arg("machine_data"), py::arg("path"), py::arg("directory"),
      py::arg("element_model") = "legacy", py::arg("scale_cap") = true, py::arg("jobs") = 0,
      py::arg("texts") = std::vector<std::string>{},
      "The lateral review of kormalw-api as its JSON text: MACHINE_DATA is the text of a\n"
      ".api file (PATH names it in messages), the oil films of its bearing sets read from\n"
      "DIRECTORY/dan/; TEXTS (the case's input texts) give the inputs' fingerprint.");
}

}  // namespace kormal::python
