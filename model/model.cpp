#include "model/model.h"

namespace kormal {

void RotorModel::allocate() {
  mdisk = ndisk > 0 ? ndisk : 1;
  mseal = nseal > 0 ? nseal : 1;
  nnode = nelem + 1 + 2 * nbear + nseal;
  ndof = 4 * nnode;

  nw = Array2<int>(nelem, 2);
  l = Array1<double>(nelem);
  dzm = Array1<double>(nelem);
  dwm = Array1<double>(nelem);
  dzb = Array1<double>(nelem);
  dwb = Array1<double>(nelem);

  nwd = Array1<int>(mdisk);
  sdz = Array1<double>(mdisk);
  sdw = Array1<double>(mdisk);
  gd = Array1<double>(mdisk);

  mp = Array1<double>(nbear);
  nl = Array2<int>(nbear, 2);
  nf = Array2<int>(nbear, 2);
  for (Array1<double>* a : {&kxx, &kxy, &kyx, &kyy, &cxx, &cxy, &cyx, &cyy, &fkxx, &fkxy, &fkyx,
                            &fkyy, &fcxx, &fcxy, &fcyx, &fcyy}) {
    *a = Array1<double>(nbear);
  }

  nu = Array2<int>(mseal, 2);
  for (Array1<double>* a : {&ukxx, &ukxy, &ukyx, &ukyy, &ucxx, &ucxy, &ucyx, &ucyy}) {
    *a = Array1<double>(mseal);
  }

  now = Array1<int>(nunb);
  mnw = Array1<double>(nunb);
  rnw = Array1<double>(nunb);
  fi = Array1<double>(nunb);

  nwtra = Array1<int>(ntra);
}

}  // namespace kormal
