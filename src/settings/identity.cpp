#include "settings/identity.h"

namespace dw {

Identity AppIdentity;

}  // namespace dw
