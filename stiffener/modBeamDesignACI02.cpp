#include "stiffener/modBeamDesignACI02.h"

#include "run/RunServices.h"

namespace varnel {

void StiffenerDesign(DesignRun& /*run*/) {}

}  // namespace varnel
