#pragma once
// The machine data of a lateral review, read from dan/NAME.api: plain text,
// one `key value...` a line, `#` starting a comment, SI units (speeds in rpm,
// lengths in metres, powers in kW, loads in newtons).
//
//   mcs RPM                  maximum continuous speed Nmc (required)
//   min_speed RPM            minimum operating speed Nma (required)
//   trip RPM                 trip speed (default: mcs)
//   range_factor F           the range analysed is 0 .. F mcs (default 1.25)
//   probe NODE               a vibration probe (default: the bearings' journals)
//   clearance NODE D_M       a close clearance, diametral [m]
//   stage NODE KIND P_KW DC_M HC_M [DENSITY_RATIO]
//                            KIND centrifugal or axial
//   bearings_min FILES...    oil films of the minimum clearance (.gab, .gabv)
//   bearings_max FILES...    oil films of the maximum clearance
//   journal_load NODE N      the static load of a journal [N]

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kormal::api {

enum class StageKind { kCentrifugal, kAxial };

struct Stage {
  int node = 0;
  int line = 0;  // where it was given, for messages
  StageKind kind = StageKind::kCentrifugal;
  double power_kw = 0;
  double dc_m = 0;  // impeller or blade diameter
  double hc_m = 0;  // the narrower of the diffuser and impeller tip widths, or the blade height
  double density_ratio = 1;  // discharge over suction; ignored for an axial stage
};

struct Probe {
  int node = 0;
  int line = 0;
};

struct Clearance {
  int node = 0;
  int line = 0;
  double diametral_m = 0;
};

struct JournalLoad {
  int node = 0;
  double newtons = 0;
  int line = 0;
};

struct BearingSet {
  std::string name;                // "min", "max"
  std::vector<std::string> files;  // as written, relative to dan/
};

struct MachineData {
  std::string path;  // the file read, for messages
  double mcs = 0;
  double min_speed = 0;
  double trip = 0;
  double range_factor = 1.25;
  std::vector<Probe> probes;
  std::vector<Clearance> clearances;
  std::vector<Stage> stages;
  std::vector<BearingSet> bearing_sets;  // in the order given
  std::vector<JournalLoad> journal_loads;

  double top_rpm() const { return range_factor * mcs; }
};

// Reads the text of a machine data file; `path` names it in messages. A line
// with an unknown key, a value that is not a finite number of the right kind,
// too few or too many values, or limits out of order throws InputError
// "PATH:LINE: KEY: what was expected".
MachineData read_machine_data(std::string_view text, const std::string& path);

// Reads the file itself (a missing one is an InputError naming it).
MachineData read_machine_data_file(const std::string& path);

// The nodes of the data checked against the model's `nnode` nodes; throws
// InputError naming the line of the first node outside 1..nnode.
void check_nodes(const MachineData& data, int nnode);

}  // namespace kormal::api
