#pragma once
// The data of one model item as its element routine needs it: nodes and
// geometry or coefficients, taken from the model tables by the assembly.

namespace kormal {

// A shaft beam element between two nodes: length, mass diameters (dzm outer,
// dwm inner) and stiffness diameters (dzb, dwb) [m].
struct BeamElement {
  int node_a = 0, node_b = 0;
  double length = 0;
  double dzm = 0, dwm = 0;
  double dzb = 0, dwb = 0;
};

// A rigid disk on one node: outer and inner diameter, thickness [m].
struct DiskElement {
  int node = 0;
  double sdz = 0, sdw = 0, gd = 0;
};

// An oil film, a foundation or a seal between two nodes, with its four
// stiffness or damping coefficients (xy: force in x from motion in y).
struct SupportElement {
  int node_a = 0, node_b = 0;
  double xx = 0, xy = 0, yx = 0, yy = 0;
};

// The support mass of a bearing on its housing node, placed like a two-node
// item between housing and ground.
struct SupportMass {
  int housing = 0, ground = 0;
  double mass = 0;  // [kg]
};

}  // namespace kormal
