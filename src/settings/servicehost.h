// The host name of the maker's web site and web service: a fixed setting of the build.
#pragma once

#include <string>

namespace dw {

// Every web address of the program is "http://" or "https://" + ServiceHost() + a path.
// Defined in servicehost.cpp, which each executable compiles with its own DW_SERVICE_HOST.
const std::string& ServiceHost();

}  // namespace dw
