#include "plate/modPlateDesignACI02.h"

#include "run/RunServices.h"

namespace varnel {

void PlateDesign(DesignRun& /*run*/) {}

}  // namespace varnel
