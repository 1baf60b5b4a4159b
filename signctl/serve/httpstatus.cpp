/*
 * Maps an HTTP status code to the reason phrase used in a response status line. A code with no
 * case gets the generic word "Status", so the status line is still well formed.
 */
#include "signctl/serve/httpstatus.h"

QByteArray HttpStatus::Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 422: return "Unprocessable Content";
    case 500: return "Internal Server Error";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}
