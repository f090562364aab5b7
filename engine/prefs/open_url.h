#pragma once
// Opening a web address in the player's browser ("rate us", privacy policy).
// Only plain http(s) addresses are handed on, and never through a shell: the
// launcher gets the address as its single argument.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// http:// or https:// (any case) with a non-empty host, printable ASCII only, no
// spaces and none of " < > \ `.
bool IsOpenableUrl(std::string_view url);
// Why IsOpenableUrl refuses `url`; empty when it accepts it.
std::string_view UrlRefusalReason(std::string_view url);

// Starts `launcher url` without waiting for it; the child is reaped in the
// background so no zombie is left. An empty launcher only records the address
// (headless runs and tests). Refused addresses log "OpenUrl refused: <reason>" and
// return false; so does a launcher that cannot be started.
bool OpenUrl(std::string_view url, const std::string& launcher = "xdg-open");

// The most recent addresses OpenUrl accepted and started (or recorded), oldest
// first; at most kOpenedUrlsKept.
inline constexpr std::size_t kOpenedUrlsKept = 64;
const std::vector<std::string>& OpenedUrls();
void ClearOpenedUrls();

}  // namespace eng
