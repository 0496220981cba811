#include "settings/identity.h"

namespace dw {

Identity gIdentity;

}  // namespace dw
