/*
 * Builds the maker's web addresses: the bare host name, links with campaign parameters and the
 * feedback page for a language. Parameter values are encoded on the way in, while the base address
 * is copied as given.
 */
#include "tavrin_links.h"

namespace tavrin {

std::string tavrinSiteHost() {
    std::string_view site = kTavrinSiteUrl;
    if (const size_t scheme = site.find("://"); scheme != std::string_view::npos) {
        site.remove_prefix(scheme + 3);
    }
    while (site.ends_with('/')) site.remove_suffix(1);
    return std::string(site);
}

std::string encodeQueryComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // A plain char may be negative for bytes from 128 up, and the shift below would then index
        // before the start of kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            // High half first: the byte 0xC3 gives 12 and 3, so "%C3". A character of two UTF-8
            // bytes becomes two such groups.
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

std::string tavrinTrackedUrl(std::string_view url, std::string_view medium, std::string_view id,
                             std::string_view version) {
    std::string result(url);
    result += url.find('?') != std::string_view::npos ? '&' : '?';
    result += "utm_source=" + encodeQueryComponent(id);
    result += "&utm_medium=" + encodeQueryComponent(medium);
    // Appended: "v" + a temporary gets a false restrict warning from gcc 12 at -O3.
    result += "&utm_campaign=" + encodeQueryComponent(std::string("v").append(version));
    return result;
}

std::string tavrinFeedbackUrl(TavrinLocale locale, std::string_view site) {
    while (site.ends_with('/')) site.remove_suffix(1);
    std::string result(site);
    if (locale != TavrinLocale::en) {
        result += '/';
        result += localeCode(locale);
    }
    return result + "/feedback/";
}

}  // namespace tavrin
