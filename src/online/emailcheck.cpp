#include "online/emailcheck.h"

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace dw {

namespace {

constexpr char kEmailPattern[] = "^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$";

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Compiled once; a compiled pattern may be shared by threads that match with their own match data.
const pcre2_code& EmailPattern() {
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kEmailPattern), PCRE2_ZERO_TERMINATED, 0,
                                             &error, &offset, nullptr);
        if (!compiled) throw std::logic_error("the e-mail pattern does not compile");
        return std::unique_ptr<pcre2_code, CodeDeleter>(compiled);
    }();
    return *code;
}

}  // namespace

bool IsValidEmail(std::string_view address) {
    const pcre2_code& pattern = EmailPattern();
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(pcre2_match_data_create_from_pattern(&pattern, nullptr));
    if (!match) throw std::bad_alloc();
    const char* subject = address.empty() ? "" : address.data();  // never a null subject
    const int rc =
        pcre2_match(&pattern, reinterpret_cast<PCRE2_SPTR>(subject), address.size(), 0, 0, match.get(), nullptr);
    // Above 0: a match. PCRE2_ERROR_NOMATCH and every error (the match limit among them): none.
    return rc > 0;
}

}  // namespace dw
