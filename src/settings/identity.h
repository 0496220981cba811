// The program's identity, read from its own version block at start-up and fixed afterwards.
#pragma once

#include <string>

namespace dw {

struct Identity {
    std::string company;   // AppCompany: CompanyName of the version block
    std::string product;   // AppProduct: ProductName
    std::string fullName;  // AppFullName: company + " - " + product
    std::string version;   // AppVersion: "major.minor" of the fixed file version
};

// Process-wide; set once by the main window's creation handler, read-only afterwards.
extern Identity AppIdentity;

inline const std::string& AppCompany() { return AppIdentity.company; }
inline const std::string& AppProduct() { return AppIdentity.product; }
inline const std::string& AppFullName() { return AppIdentity.fullName; }
inline const std::string& AppVersion() { return AppIdentity.version; }

}  // namespace dw
