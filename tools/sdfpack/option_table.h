// sdfpack's options: the one table its parser accepts, its --help prints and the build turns
// into its man page and shell completion.
#pragma once

#include <vector>

#include "common/option_row.h"

namespace sdf::tools {

const std::vector<TOptionRow>& SdfpackOptions();

}  // namespace sdf::tools
