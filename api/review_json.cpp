#include "api/review_json.h"

#include <cmath>

#include "textio/csv.h"

namespace kormal::api {
namespace {

std::string num(double v) { return std::isfinite(v) ? kormal::number_shortest(v) : "null"; }
std::string opt(const std::optional<double>& v) { return v ? num(*v) : "null"; }

class Json {
 public:
  explicit Json(std::string& out) : out_(out) {}
  void key(const char* k) {
    comma();
    out_ += json_string(k);
    out_ += ": ";
    fresh_ = true;
  }
  void raw(const std::string& v) {
    comma();
    out_ += v;
  }
  void open(char c) {
    comma();
    out_ += c;
    fresh_ = true;
  }
  void close(char c) {
    out_ += c;
    fresh_ = false;
  }
  template <class F>
  void object(const char* k, F body) {
    key(k);
    open('{');
    body();
    close('}');
  }
  template <class F>
  void array(const char* k, F body) {
    key(k);
    open('[');
    body();
    close(']');
  }
  void field(const char* k, const std::string& v) {
    key(k);
    raw(v);
  }

 private:
  void comma() {
    if (!fresh_) out_ += ", ";
    fresh_ = false;
  }
  std::string& out_;
  bool fresh_ = true;
};

void write_check(Json& j, const Check& c) {
  j.open('{');
  j.field("name", json_string(c.name));
  j.field("value", num(c.value));
  j.field("limit", num(c.limit));
  j.field("unit", json_string(c.unit));
  j.field("verdict", json_string(c.verdict));
  j.field("reason", json_string(c.reason));
  j.close('}');
}

void write_mode(Json& j, const ModeRow& m) {
  j.open('{');
  j.field("frequency_hz", num(m.frequency_hz));
  j.field("log_dec", num(m.log_dec));
  j.field("kind", json_string(m.kind));
  j.close('}');
}

}  // namespace

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string review_json(const LateralReview& review, const MachineData& data, const ReviewInputs& inputs) {
  std::string out;
  Json j(out);
  j.open('{');
  j.field("verdict", json_string(review.verdict));
  j.field("model", json_string(review.model));
  j.field("case", json_string(inputs.case_name));
  j.field("inputs", json_string(inputs.fingerprint));
  j.object("machine_data", [&] {
    j.field("mcs_rpm", num(data.mcs));
    j.field("min_speed_rpm", num(data.min_speed));
    j.field("trip_rpm", num(data.trip));
    j.field("range_factor", num(data.range_factor));
  });
  j.array("bearing_sets", [&] {
    for (const BearingSetReview& s : review.sets) {
      j.open('{');
      j.field("name", json_string(s.name));
      j.field("verdict", json_string(s.verdict));
      j.array("journal_loads", [&] {
        for (const JournalStation& js : s.journals) {
          j.open('{');
          j.field("node", std::to_string(js.node));
          j.field("load_n", num(js.load_n));
          j.close('}');
        }
      });
      j.array("modes_at_mcs", [&] {
        for (const ModeRow& m : s.modes_at_mcs) write_mode(j, m);
      });
      j.array("unbalance_cases", [&] {
        for (const UnbalanceCase& c : s.cases) {
          j.open('{');
          j.field("mode", std::to_string(c.mode));
          j.field("critical_rpm", num(c.critical_rpm));
          j.field("rule", json_string(rule_text(c.placement.rule)));
          j.array("placements", [&] {
            for (const UnbalancePlacement& u : c.placement.unbalances) {
              j.open('{');
              j.field("node", std::to_string(u.node));
              j.field("amount_g_mm", num(u.amount_g_mm));
              j.field("phase_deg", num(u.phase_deg));
              j.field("w_kg", num(u.w_kg));
              j.close('}');
            }
          });
          j.field("avl_um", num(c.avl * 1e6));
          j.field("a1_um", num(c.a1 * 1e6));
          j.field("scc", num(c.scc));
          j.array("peaks", [&] {
            for (const PeakRow& p : c.peaks) {
              j.open('{');
              j.field("place", json_string(p.place));
              j.field("nc_rpm", num(p.nc));
              j.field("n1_rpm", opt(p.n1));
              j.field("n2_rpm", opt(p.n2));
              j.field("af", opt(p.af));
              j.field("margin_pct", opt(p.margin));
              j.field("required_pct", opt(p.required));
              j.field("verdict", json_string(p.verdict));
              j.close('}');
            }
          });
          j.array("checks", [&] {
            for (const Check& k : c.checks) write_check(j, k);
          });
          j.close('}');
        }
      });
      j.object("stability", [&] {
        j.field("node", std::to_string(s.stability.node));
        j.field("qa_n_per_m", num(s.stability.qa));
        j.field("q0_n_per_m", opt(s.stability.q0));
        j.field("q_scanned_n_per_m", num(s.stability.q_scanned));
        j.field("log_dec_at_qa", num(s.stability.log_dec_at_qa));
        j.array("unstable_modes", [&] {
          for (const ModeRow& m : s.stability.unstable_modes) write_mode(j, m);
        });
        j.field("verdict", json_string(s.stability.verdict));
      });
      j.array("checks", [&] {
        for (const Check& k : s.checks) write_check(j, k);
      });
      j.close('}');
    }
  });
  j.close('}');
  out += "\n";
  return out;
}

}  // namespace kormal::api
