/*
 * Encodes form lines, takes apart tagged lines and Content-Type values, and runs the two-step
 * posting. PostToService hands its fields on unencoded, so the body encoding is left to the
 * PostFunction it is given. The two charset functions fit together: ContentTypeCharset gives the
 * lower-case name that CodePageOfCharset compares exactly. No state is kept between calls.
 */
#include "online/webform.h"

#include <exception>

#include "base/text.h"

namespace dw {

namespace {

// The characters that browsers leave as they are in a form body; everything else but the space
// is written as %XX.
bool IsFormSafe(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

void AppendFormEncoded(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : text) {
        // Made unsigned before the shift, so the high digit is an index from 0 to 15 even for
        // bytes from 0x80 up; a negative char would index before the table. Byte 0xE9 comes out as
        // "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsFormSafe(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

bool IsHttpSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimHttpSpace(std::string_view text) {
    while (!text.empty() && IsHttpSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsHttpSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string EncodeFormBody(const FormFields& fields) {
    std::string body;
    for (const std::string& line : fields) {
        const std::size_t eq = line.find('=');
        // "a=" passes and is sent with an empty value. Only the first "=" splits the line, so "a
        // b=1=2" becomes "a+b=1%3D2".
        if (eq == std::string::npos || eq == 0) continue;
        if (!body.empty()) body += '&';
        AppendFormEncoded(body, std::string_view(line).substr(0, eq));
        body += '=';
        AppendFormEncoded(body, std::string_view(line).substr(eq + 1));
    }
    return body;
}

std::string GetTagValue(std::string_view line, std::string_view tag) {
    if (line.empty() || tag.empty()) return {};
    const std::string name = AsciiLower(tag);
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    // Keeps the subtraction in the last line from wrapping below zero. "<a></a>" is just long
    // enough and gives empty text, which a caller cannot tell from a line that does not match.
    if (line.size() < open.size() + close.size()) return {};
    if (!line.starts_with(open) || !line.ends_with(close)) return {};
    return std::string(line.substr(open.size(), line.size() - open.size() - close.size()));
}

std::string ContentTypeCharset(std::string_view contentType) {
    // Parameters follow the media type, each after a ";": name=value or name="value".
    std::size_t semi = contentType.find(';');
    while (semi != std::string_view::npos) {
        std::string_view rest = contentType.substr(semi + 1);
        const std::size_t next = rest.find(';');
        // For the last parameter next is npos, and substr then takes everything that is left.
        std::string_view param = TrimHttpSpace(rest.substr(0, next));
        const std::size_t eq = param.find('=');
        // The first charset parameter decides and later ones are not looked at. From "text/html;
        // Charset="UTF-8"" the result is "utf-8".
        if (eq != std::string_view::npos && EqualsAsciiNoCase(TrimHttpSpace(param.substr(0, eq)), "charset")) {
            std::string_view value = TrimHttpSpace(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return AsciiLower(value);
        }
        // next counts from the start of rest, one past semi, hence the added 1: in "a;b;c" semi
        // goes from 1 to 1 + 1 + 1 = 3. npos is passed on unchanged to end the loop, as adding to
        // it would wrap round.
        semi = next == std::string_view::npos ? next : semi + 1 + next;
    }
    return {};
}

std::optional<unsigned> CodePageOfCharset(std::string_view charset) {
    struct Entry {
        const char* name;
        unsigned codePage;
    };
    static const Entry kTable[] = {
        {"utf-8", 65001},        {"utf8", 65001},          {"us-ascii", 20127},     {"ascii", 20127},
        {"iso-8859-1", 28591},   {"latin1", 28591},        {"iso-8859-2", 28592},   {"iso-8859-3", 28593},
        {"iso-8859-4", 28594},   {"iso-8859-5", 28595},    {"iso-8859-6", 28596},   {"iso-8859-7", 28597},
        {"iso-8859-8", 28598},   {"iso-8859-9", 28599},    {"iso-8859-13", 28603},  {"iso-8859-15", 28605},
        {"windows-1250", 1250},  {"windows-1251", 1251},   {"windows-1252", 1252},  {"windows-1253", 1253},
        {"windows-1254", 1254},  {"windows-1255", 1255},   {"windows-1256", 1256},  {"windows-1257", 1257},
        {"windows-1258", 1258},  {"utf-16", 1200},         {"utf-16le", 1200},      {"utf-16be", 1201},
        {"koi8-r", 20866},       {"koi8-u", 21866},        {"ibm866", 866},         {"shift_jis", 932},
        {"euc-jp", 20932},       {"iso-2022-jp", 50220},   {"gb2312", 936},         {"gbk", 936},
        {"gb18030", 54936},      {"big5", 950},            {"euc-kr", 949},         {"ks_c_5601-1987", 949},
    };
    for (const Entry& e : kTable)
        if (charset == e.name) return e.codePage;
    return std::nullopt;
}

ServiceReply PostToService(const PostFunction& post, const std::string& host, const std::string& path,
                           const FormFields& fields, int timeoutMs) {
    ServiceReply reply;
    try {
        reply.body = post("https://" + host + path, fields, timeoutMs);
        return reply;
    } catch (const std::exception& e) {
        // Kept even when the second attempt succeeds, because CameOverPlainHttp recognises a plain
        // answer by a body together with this message. When both attempts fail, body stays empty
        // and both messages are set.
        reply.httpsFailure = e.what();
    }
    try {
        reply.body = post("http://" + host + path, fields, timeoutMs);
    } catch (const std::exception& e) {
        reply.httpFailure = e.what();
    }
    return reply;
}

}  // namespace dw
