#pragma once
// What a transfer reads of an address and of a server's reply headers,
// without any network: the parts of a URL, and the status, Content-Length
// and Content-Disposition file name of the last response of a transfer
// (each redirect hop starts a new one).

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TSplitURL {
    bool Known = false;    // "http://" or "https://" (any case)
    bool Secure = false;   // "https://"
    std::string Host;
    int Port = 0;          // 0: the scheme's default
    std::string Object;    // from the first "/" after the host, query included
};

// "http://" gives port 80, "https://" port 443 and the secure flag; a ":"
// in the host part gives the leading digits after it as the port (none: 0)
// and the host before it; a bracketed IPv6 host keeps its colons.
TSplitURL SplitURL(std::string_view url);
// The split address written back, the default port left out; empty when the
// scheme is not known.
std::string JoinURL(const TSplitURL& url);

// The file name a Content-Disposition value names: the text after the first
// "filename=", one opening quote and a closing quote and/or semicolon
// dropped, \ / : * ? " < > | replaced by "_". Empty when there is none, and
// for "." and "..", which name no file.
QString ContentDispositionFileName(std::string_view value);

// The reply headers as the header callback hands them, line by line.
class THttpReplyHeaders {
public:
    // A status line ("HTTP/...") starts a new response: what came before
    // belonged to an interim reply or a redirect.
    void AddLine(std::string_view line);

    int Status() const { return FStatus; }
    bool HasContentLength() const { return FHasLength; }
    // None when the header is absent or not a whole number >= 0.
    std::optional<int64_t> ContentLength() const { return FLength; }
    const std::string& ContentDisposition() const { return FDisposition; }

private:
    int FStatus = 0;
    bool FHasLength = false;
    std::optional<int64_t> FLength;
    std::string FDisposition;
};

inline bool IsSuccessStatus(int status) { return status >= 200 && status < 300; }
