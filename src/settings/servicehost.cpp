/*
 * Keeps the build's DW_SERVICE_HOST text in one string, constructed on the first call.
 */
#include "settings/servicehost.h"

#ifndef DW_SERVICE_HOST
#error "DW_SERVICE_HOST names the web service host of this executable"
#endif

namespace dw {

const std::string& ServiceHost() {
    static const std::string host = DW_SERVICE_HOST;
    return host;
}

}  // namespace dw
