/*
 * Turns raw address and header text into the values a transfer works with, touching no network and
 * keeping no state outside the objects involved. SplitURL cuts an address into parts and JoinURL
 * builds one from such parts, filling in what a bare address leaves out. Header lines must reach
 * AddLine in the order received, since a status line wipes whatever earlier lines stored. The
 * stored disposition text stays raw until ContentDispositionFileName turns it into a file name.
 */
#include "platform/http/HttpReply.h"

#include "foundation/text/MarkupEscapes.h"

#include <cctype>
#include <charconv>

namespace {

// Only the text is folded to lower case, so the prefix must be given in lower case or it never
// matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

TSplitURL SplitURL(std::string_view url) {
    TSplitURL result;
    if (StartsWithNoCase(url, "http://")) {
        result.Known = true;
        result.Port = 80;
        url.remove_prefix(7);
    } else if (StartsWithNoCase(url, "https://")) {
        result.Known = true;
        result.Secure = true;
        result.Port = 443;
        url.remove_prefix(8);
    }
    const size_t slash = url.find('/');
    std::string_view host = url.substr(0, slash);
    result.Object = slash == std::string_view::npos ? std::string() : std::string(url.substr(slash));
    // The port's colon follows a bracketed IPv6 address.
    const size_t from = !host.empty() && host.front() == '[' ? host.find(']') : 0;
    // In "[::1]:8080" the search starts at the "]" (index 4) and finds the colon at 5, giving host
    // "[::1]" and port 8080. A bracket that never closes means no port is looked for.
    const size_t colon = from == std::string_view::npos ? std::string_view::npos : host.find(':', from);
    if (colon != std::string_view::npos) {
        int port = 0;
        size_t i = colon + 1;
        // Stopping once the port passes 65535 keeps the int from overflowing however many digits
        // follow; such a port becomes 0, which JoinURL leaves out.
        for (; i < host.size() && std::isdigit(static_cast<unsigned char>(host[i])) && port <= 65535; ++i)
            port = port * 10 + (host[i] - '0');
        result.Port = port > 65535 ? 0 : port;
        host = host.substr(0, colon);
    }
    if (!host.empty() && host.back() == '/')
        host.remove_suffix(1);
    result.Host = std::string(host);
    return result;
}

std::string JoinURL(const TSplitURL& url) {
    if (!url.Known)
        return {};
    std::string text = url.Secure ? "https://" : "http://";
    text += url.Host;
    if (url.Port != 0 && url.Port != (url.Secure ? 443 : 80))
        text += ":" + std::to_string(url.Port);
    text += url.Object.empty() ? std::string("/") : url.Object;
    return text;
}

QString ContentDispositionFileName(std::string_view value) {
    const size_t at = value.find("filename=");
    if (at == std::string_view::npos)
        return {};
    std::string_view name = value.substr(at + 9);
    // Like ^\s*"?(.*?)"?;?$ over one line.
    name = name.substr(0, name.find_first_of("\r\n"));
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
        name.remove_prefix(1);
    if (!name.empty() && name.front() == '"')
        name.remove_prefix(1);
    // The semicolon has to go before the quote: in "a.txt"; the closing quote is last only once
    // the semicolon is gone.
    if (!name.empty() && name.back() == ';')
        name.remove_suffix(1);
    if (!name.empty() && name.back() == '"')
        name.remove_suffix(1);
    QString result = GlobalUtils::SanitizeFileName(QString::fromUtf8(name.data(), qsizetype(name.size())), u'_');
    // A NUL would cut the name where the system reads it.
    result.replace(QChar(0), u'_');
    // Tested last, because a quoted ".." shows as such only after its quotes are dropped.
    if (result == u"." || result == u"..")
        return {};
    return result;
}

void THttpReplyHeaders::AddLine(std::string_view line) {
    line = Trimmed(line);
    if (StartsWithNoCase(line, "http/")) {
        *this = THttpReplyHeaders();
        const size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            // "HTTP/1.1 404 Not Found" yields "404". A code that does not parse leaves the status
            // 0, which IsSuccessStatus rejects.
            std::string_view code = line.substr(space + 1, 3);
            int status = 0;
            if (std::from_chars(code.data(), code.data() + code.size(), status).ec == std::errc())
                FStatus = status;
        }
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    // Equal length plus a matching prefix makes this a whole-name comparison, ignoring case.
    auto is = [&](std::string_view wanted) { return name.size() == wanted.size() && StartsWithNoCase(name, wanted); };
    if (is("content-length")) {
        FHasLength = true;
        // A repeated header replaces the earlier one, so an unusable second value leaves no length
        // although HasContentLength stays true.
        FLength.reset();
        int64_t length = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
        // Parsing stops at the first non-digit, so "12x" reads as 12 but is refused because the
        // end was not reached; a number too big for 64 bits reports an error.
        if (error == std::errc() && end == value.data() + value.size() && length >= 0 && !value.empty())
            FLength = length;
    } else if (is("content-disposition")) {
        FDisposition = std::string(value);
    }
}
