// The design sdfpack writes when no --colors is given: quiet greys and one blue, in place of
// the record's initial values (a yellow password field, a green destination field, red labels),
// which few senders would keep.
#pragma once

#include "package/records.h"

namespace sdf::tools {

SdfDesign CalmDesign();

}  // namespace sdf::tools
