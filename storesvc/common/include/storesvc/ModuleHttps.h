// The library-wide https switch: read once by every creating export, so
// handles that already exist keep their own setting.
#pragma once

namespace storesvc {

bool moduleHttpsSwitch();
void setModuleHttpsSwitch(bool on);

}  // namespace storesvc
