#pragma once
// The textbook rigid disk: mass, diametral and polar moments of inertia from
// its own geometry and density, and the gyroscopic coupling of a disk turning
// from +x towards +y.
//
// With the slopes a = dx/dz and b = dy/dz of the disk's node the moment
// equations read  Id a'' + Ip omega b' = Ma,  Id b'' - Ip omega a' = Mb:
// forward whirl (in the sense of rotation) is stiffened, backward whirl softened.

#include "elements/element_matrix.h"
#include "elements/element_views.h"

namespace kormal {

struct DiskInertia {
  double mass = 0.0;       // m [kg]
  double diametral = 0.0;  // Id [kg m^2], about a diameter through the centre
  double polar = 0.0;      // Ip [kg m^2], about the axis of rotation
};

// The disk of density `rod` [kg/m^3] with outer radius R, bore radius r and
// thickness h: m = pi rho (D^2 - d^2) h / 4, Id = m (3 (R^2 + r^2) + h^2) / 12,
// Ip = m (R^2 + r^2) / 2.
DiskInertia textbook_disk_inertia(const DiskElement& disk, double rod);

// diag(m, Id, m, Id) on the four degrees of freedom of the disk's node.
void textbook_disk_mass(const DiskElement& disk, double rod, ElementMatrix4& out);

// omega times the gyroscopic matrix (omega = 1 gives G itself): +Ip omega in
// the row of the x slope and the column of the y slope, -Ip omega mirrored.
void textbook_disk_gyroscopic(const DiskElement& disk, double omega, double rod, ElementMatrix4& out);

}  // namespace kormal
