#pragma once
// The fixed texts of the web request classes and the download wrapper, kept in one table.
#include <cstdint>

namespace WebRequestTexts
{
// URL handling.
constexpr const char* kLocalBaseUrl = "http://localhost/";
// A bare host name with an optional path ("www.example.com/page") gets the base's scheme.
constexpr const char* kDomainPattern = "^([a-zA-Z0-9-]+\\.)+[a-zA-Z]{2,}(:[0-9]+)?(/.*)?$";
constexpr const char* kSchemeSeparator = "://";
constexpr const char* kEscapeText = "%";
constexpr const char* kFileSchemePrefix = "file://";
// The one scheme whose opaque form is rebuilt from its local path.
constexpr const char* kLocalPathScheme = "jar";

// Response text decoding.
constexpr const char* kCharsetParameter = "charset";
constexpr const char* kUnknownCharsetWarning = "Unsupported charset \"{0}\" in the response's content type, decoding it as UTF-8: {1}";

// Escape decoding byte tables, each encoded as ASCII.
constexpr const char* kUrlUnsafeBytes = "\"'<>%\\^[]`+$,;:/?#=&@|";
constexpr const char* kUrlForbiddenBytes = "\r\n\t ";
constexpr const char* kUrlEscapeByte = "%";
constexpr const char* kUrlSpaceBytes = "+";
constexpr const char* kHeaderUnsafeBytes = "\"'<>%\\^[]`+$,;:/?#=&@|_";
constexpr const char* kHeaderForbiddenBytes = "\r\n\t ?";
constexpr const char* kQuotedPrintableEscapeByte = "=";
constexpr const char* kQuotedPrintableSpaceBytes = "_";
constexpr const char* kQuotedPrintableUnsafeBytes = "=_?\"'<>%\\^[]`+$,;:/#&@|";

// Request setters refused once the request has been sent.
constexpr const char* kMethodLocked = "The method cannot be changed after the request has been sent";
constexpr const char* kUrlLocked = "The URL cannot be changed after the request has been sent";
constexpr const char* kChunkedLocked = "Chunked transfer cannot be changed after the request has been sent";
constexpr const char* kHeaderLocked = "Request headers cannot be set after the request has been sent";
constexpr const char* kUploadHandlerLocked = "The upload handler cannot be changed after the request has been sent";
constexpr const char* kDownloadHandlerLocked = "The download handler cannot be changed after the request has been sent";

// Argument checks.
constexpr const char* kEmptyMethod = "The method must be a non-empty text";
constexpr const char* kEmptyHeaderName = "The header name must be a non-empty text";
constexpr const char* kNullHeaderValue = "The header value must not be null";
constexpr const char* kEmptyUploadData = "An upload handler needs data: pass null for none, not an empty array";

// The download wrapper.
constexpr const char* kUploadContentType = "application/x-www-form-urlencoded";
constexpr const char* kHttpErrorFormat = "{0} {1}";
constexpr const char* kNotDoneError = "The response of a remote URL cannot be read before the request is done";

struct StatusText
{
    int32_t code;
    const char* text;
};
// Codes without an entry have the empty status text.
constexpr StatusText kStatusTexts[] = {
    { 41, "Redirect Loop" },
    { 200, "OK" },
    { 201, "Created" },
    { 202, "Accepted" },
    { 203, "Non-Authoritative Information" },
    { 204, "No Content" },
    { 205, "Reset Content" },
    { 206, "Partial Content" },
    { 300, "Multiple Choices" },
    { 301, "Moved Permanently" },
    { 302, "Found" },
    { 303, "See Other" },
    { 304, "Not Modified" },
    { 305, "Use Proxy" },
    { 307, "Temporary Redirect" },
    { 400, "Bad Request" },
    { 401, "Unauthorized" },
    { 402, "Payment Required" },
    { 403, "Forbidden" },
    { 404, "Not Found" },
    { 405, "Method Not Allowed" },
    { 406, "Not Acceptable" },
    { 407, "Proxy Authentication Required" },
    { 408, "Request Timeout" },
    { 409, "Conflict" },
    { 410, "Gone" },
    { 411, "Length Required" },
    { 412, "Precondition Failed" },
    { 413, "Request Entity Too Large" },
    { 414, "Request-URI Too Long" },
    { 415, "Unsupported Media Type" },
    { 416, "Requested Range Not Satisfiable" },
    { 500, "Internal Server Error" },
    { 501, "Not Implemented" },
    { 502, "Bad Gateway" },
    { 503, "Service Unavailable" },
    { 504, "Gateway Timeout" },
    { 505, "HTTP Version Not Supported" },
};
}
