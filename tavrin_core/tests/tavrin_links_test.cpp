/*
 * Checks the functions that build outgoing addresses, all of them from text to text without
 * opening anything. The feedback address is made first, from the site and the language, and the
 * tracking parameters are then appended to it with their values encoded.
 */
#include "tavrin_links.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(TavrinLinksTest, TrackedUrlAppendsTheCampaign) {
    // The parameters start with ? unless the address already contains one, as the second case
    // does; then they continue with &. The version gets a v in front: 0.1.0 becomes v0.1.0.
    const struct {
        const char* url;
        const char* medium;
        const char* expected;
    } cases[] = {
        {"https://tavrin.example/", "about",
         "https://tavrin.example/?utm_source=pelmora&utm_medium=about&utm_campaign=v0.1.0"},
        {"https://tavrin.example/p?lang=de", "footer",
         "https://tavrin.example/p?lang=de&utm_source=pelmora&utm_medium=footer"
         "&utm_campaign=v0.1.0"},
        // A fragment is not treated specially: the parameters follow it.
        {"https://tavrin.example/faq#top", "footer",
         "https://tavrin.example/faq#top?utm_source=pelmora&utm_medium=footer"
         "&utm_campaign=v0.1.0"},
        {"https://tavrin.example", "side bar",
         "https://tavrin.example?utm_source=pelmora&utm_medium=side+bar&utm_campaign=v0.1.0"},
        {"https://tavrin.example", "menü & more/ok?",
         "https://tavrin.example?utm_source=pelmora&utm_medium=men%C3%BC+%26+more%2Fok%3F"
         "&utm_campaign=v0.1.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinTrackedUrl(c.url, c.medium, "pelmora", "0.1.0"), c.expected);
    }
}

TEST(TavrinLinksTest, QueryEncodingKeepsOnlyTheUnreservedCharacters) {
    EXPECT_EQ(encodeQueryComponent("AZaz09-._~"), "AZaz09-._~");
    // A space becomes +, so a real plus sign has to be written as %2B or the two could not be told
    // apart when decoding.
    EXPECT_EQ(encodeQueryComponent("a b+c=d&e%"), "a+b%2Bc%3Dd%26e%25");
    // Encoding works on the UTF-8 bytes: each of these two characters has three, which gives six
    // escapes.
    EXPECT_EQ(encodeQueryComponent("中文"), "%E4%B8%AD%E6%96%87");
    // The tool's name and the version go through the same encoding as the medium.
    EXPECT_EQ(tavrinTrackedUrl("https://x.example", "a", "my tool", "1.0 beta"),
              "https://x.example?utm_source=my+tool&utm_medium=a&utm_campaign=v1.0+beta");
}

TEST(TavrinLinksTest, FeedbackUrlPerLanguage) {
    const std::string site(kTavrinSiteUrl);
    // English is the site's default and has no language part in the path; the other languages
    // tested put their code before feedback.
    EXPECT_EQ(tavrinFeedbackUrl(TavrinLocale::en), site + "/feedback/");
    EXPECT_EQ(tavrinFeedbackUrl(TavrinLocale::de), site + "/de/feedback/");
    EXPECT_EQ(tavrinFeedbackUrl(TavrinLocale::ko), site + "/ko/feedback/");
    // Trailing slashes of the site address do not double.
    EXPECT_EQ(tavrinFeedbackUrl(TavrinLocale::fr, "https://a.example/"),
              "https://a.example/fr/feedback/");
    // All slashes at the end are removed, not just one.
    EXPECT_EQ(tavrinFeedbackUrl(TavrinLocale::en, "https://a.example//"),
              "https://a.example/feedback/");
    // The footer's address for Russian.
    EXPECT_EQ(tavrinTrackedUrl(tavrinFeedbackUrl(TavrinLocale::ru), "footer", "pelmora", "0.1.0"),
              site + "/ru/feedback/?utm_source=pelmora&utm_medium=footer&utm_campaign=v0.1.0");
}

TEST(TavrinLinksTest, SiteHostIsTheAddressWithoutScheme) {
    EXPECT_EQ(tavrinSiteHost(), "tavrin.example");
    // Ties the host to the site constant: it fails if the constant gains a path or a slash at the
    // end, or if the host loses more than the scheme.
    EXPECT_EQ("https://" + tavrinSiteHost(), kTavrinSiteUrl);
}

}  // namespace
}  // namespace tavrin
