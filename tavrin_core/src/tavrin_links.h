#pragma once

#include <string>
#include <string_view>

#include "app/tavrin_locale.h"
#include "platform/open_url.h"

namespace tavrin {

// The maker's web site: scheme and host, no query. Tools pass it as their homepage.
inline constexpr std::string_view kTavrinSiteUrl = "https://tavrin.example";

// The site's host name, as the footer's feedback phrase shows it.
std::string tavrinSiteHost();

// Query-component encoding of form data: letters, digits and - . _ ~ stay, a space becomes "+",
// every other byte of the UTF-8 text becomes "%XX".
std::string encodeQueryComponent(std::string_view text);

// url with the campaign parameters of the tool (utm_source = id, utm_medium = medium,
// utm_campaign = "v" + version) appended; joined with "&" when url already has a "?".
std::string tavrinTrackedUrl(std::string_view url, std::string_view medium, std::string_view id,
                             std::string_view version);

// The feedback page of the maker's site in a language: <site>/feedback/ for English, else
// <site>/<code>/feedback/; trailing slashes of the site address are dropped first.
std::string tavrinFeedbackUrl(TavrinLocale locale, std::string_view site = kTavrinSiteUrl);

}  // namespace tavrin
