#include "Support/BundleInfo.h"
#include "Support/Testing.h"
#include "Updates/UpdateConfiguration.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace fernhollow::tests {
namespace {

class Configuration : public testing::Test {
protected:
    std::optional<UpdateConfiguration> read(const nlohmann::json& changes) {
        nlohmann::json json{{"UpdateFeedURL", "https://example.org/appcast.xml"},
                            {"UpdatePublicKey", key_},
                            {"UpdateCheckInterval", "86400"}};
        json.merge_patch(changes);
        const auto file = home_.path() / "fernhollow.json";
        std::ofstream(file) << json;
        return readUpdateConfiguration(BundleInfo::read(file));
    }

    const TemporaryHome home_;
    const std::string key_ = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="; // RFC 8032, 7.1, first test
};

TEST_F(Configuration, IsWhatTheBuildSays) {
    const auto found = read({{"UpdateCheckInterval", "7200"}});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->feedUrl, "https://example.org/appcast.xml");
    EXPECT_EQ(found->publicKey, key_);
    EXPECT_EQ(found->checkInterval, 2h);
    EXPECT_EQ(read({{"UpdateCheckInterval", nullptr}})->checkInterval, 24h);
    EXPECT_EQ(read({{"UpdateCheckInterval", "9223372036854775807"}})->checkInterval, std::chrono::days{365});
}

TEST_F(Configuration, TakesPlainHttpFromThisMachineAlone) {
    for (const char* feed : {"http://localhost:8000/a.xml", "http://127.0.0.1/a.xml", "http://[::1]:80/a.xml",
                             "https://example.org:8443/a.xml?x=1"}) {
        EXPECT_TRUE(read({{"UpdateFeedURL", feed}})) << feed;
    }
    for (const char* feed :
         {"http://example.org/a.xml", "http://localhost.example.org/", "http://127.0.0.1.example.org/",
          "file:///etc/passwd", "https:///a.xml", "https://ada:secret@example.org/"}) {
        EXPECT_FALSE(read({{"UpdateFeedURL", feed}})) << feed;
    }
    EXPECT_THAT(home_.log(), HasSubstr("The feed is not at an HTTPS address: http://example.org/a.xml"));
}

TEST_F(Configuration, IsAbsentWithAReasonInTheLog) {
    struct Case {
        nlohmann::json changes;
        const char* reason;
    };
    for (const auto& [changes, reason] :
         {Case{{{"UpdateFeedURL", nullptr}}, "This build has no feed"},
          Case{{{"UpdatePublicKey", "AAAA"}}, "The public key is not 32 bytes"},
          Case{{{"UpdateCheckInterval", "daily"}}, "The interval is not a number of seconds: daily"}}) {
        EXPECT_FALSE(read(changes)) << changes;
        EXPECT_THAT(home_.log(), HasSubstr(reason)) << changes;
    }
}

} // namespace
} // namespace fernhollow::tests
