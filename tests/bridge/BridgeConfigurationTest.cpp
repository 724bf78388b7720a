#include "bridge/BridgeConfiguration.h"
#include "platform/Json.h"
#include "contract/MCPServerError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindlevane {
namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

bool isAccepted(const std::string& text) {
  try {
    (void)readConfiguration(text);
    return true;
  } catch (const MCPServerError& error) {
    EXPECT_EQ(error.kind, MCPServerError::Case::configurationInvalid);
    return false;
  }
}

TEST(BridgeConfiguration, OnlyPlainLoopbackAddressesAreAccepted) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://127.0.0.1:8765", true},
      {"http://[::1]:8765/some/path", true},
      {"http://127.0.0.1:08765//a%2Fb;c=~!$&'()*+,:@", true},
      {"http://127.0.0.1:8765/%2", false},
      {"http://127.0.0.1:8765/%zz", false},
      {"http://127.0.0.1:8765/a b", false},
      {"http://127.0.0.1:8765/\u00e9", false},
      {"http://127.0.0.1:8765x", false},
      {"http://127.0.0.1:+8765", false},
      {"http://127.0.0.1", false},
      {"http:/127.0.0.1:8765", false},
      {"http://127.0.0.1:1024/", true},
      {"http://127.0.0.1:65535/", true},
      {"http://127.0.0.1:1023/", false},
      {"http://127.0.0.1:65536/", false},
      {"http://127.0.0.1:99999999999999999999/", false},
      {"http://127.0.0.1/", false},
      {"http://127.0.0.1:/", false},
      {"http://:8765/", false},
      {"http:8765", false},
      {"//127.0.0.1:8765", false},
      {"https://127.0.0.1:8765", false},
      {"HTTP://127.0.0.1:8765", false},
      {"http://localhost:8765", false},
      {"http://127.0.0.1.:8765", false},
      {"http://127.1:8765", false},
      {"http://2130706433:8765", false},
      {"http://0x7f.0.0.1:8765", false},
      {"http://127.0.0.1%00:8765", false},
      {"http://127.0.0.%31:8765", false},
      {"http://[0:0:0:0:0:0:0:1]:8765", false},
      {"http://[::ffff:127.0.0.1]:8765", false},
      {"http://::1:8765", false},
      {"http://user@127.0.0.1:8765", false},
      {"http://user:secret@127.0.0.1:8765", false},
      {"http://@127.0.0.1:8765", false},
      {"http://127.0.0.1:8765@evil.example:80", false},
      {"http://127.0.0.1:8765?", false},
      {"http://127.0.0.1:8765/?q=1", false},
      {"http://127.0.0.1:8765/#", false},
      {" http://127.0.0.1:8765", false},
      {"http://127.0.0.1:8765/\r\nX: y", false},
      {"", false}};
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(isAccepted(compactJson({{"bridgeUrl", url}, {"authToken", kToken}})), expected)
        << url;
  }
}

TEST(BridgeConfiguration, TheTokenIsLongEnoughAndFitsInAHeader) {
  std::string accents;
  for (int i = 0; i < 31; ++i) {
    accents += "e\u0301";
  }
  const std::vector<std::pair<Json, bool>> cases = {{kToken, true},
                                                    {kToken.substr(1), false},
                                                    {kToken.substr(1) + "\u00e9", true},
                                                    {accents, false},
                                                    {accents + "!", true},
                                                    {std::string(60000, 't'), true},
                                                    {std::string(60001, 't'), false},
                                                    {kToken + "\r\nX: y", false},
                                                    {kToken + std::string(1, '\0'), false},
                                                    {kToken + "\x1f", false},
                                                    {kToken + "\x7f", false},
                                                    {kToken + "\t", false},
                                                    {" " + kToken, false},
                                                    {kToken + " ", false},
                                                    {kToken + " ~", true},
                                                    {12345, false},
                                                    {nullptr, false}};
  for (const auto& [token, expected] : cases) {
    EXPECT_EQ(
        isAccepted(compactJson({{"bridgeUrl", "http://127.0.0.1:8765"}, {"authToken", token}})),
        expected)
        << token.dump().substr(0, 80);
  }
}

TEST(BridgeConfiguration, OtherTextsAreInvalid) {
  for (const std::string text :
       {"", "{}", "[]", "null", "{", R"({"bridgeUrl":"http://127.0.0.1:8765"})",
        R"({"bridgeUrl":8765,"authToken":"0123456789abcdef0123456789abcdef"})"}) {
    EXPECT_FALSE(isAccepted(text)) << text;
  }
}

}  // namespace
}  // namespace brindlevane
