/*
 * Secrets encrypted with a key made for the test go through DecryptLaunchSecret, which reads the
 * private key from a file and answers failure with an empty string and a log line. The tests cover
 * the text format, bad input, bad key files and the fuzz seeds, then a whole launch line whose
 * decrypted password ends up in the cameras. An environment variable names the key file, so a test
 * can swap keys between two calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LaunchTestSupport.h"
#include "TestLaunchKey.h"
#include "core/CmdLineParseMgr.h"
#include "core/LaunchSecret.h"

namespace {

// A key pair made for this test: the private half goes into a key file the
// client reads, the public half encrypts as the web page does.
class LaunchSecretTest : public ::testing::Test {
 protected:
  std::string Encrypt(const std::string& plain) const { return key_.Encrypt(plain); }

  // The order of these members matters: key_ is built from the folder's path and keyFile_ refers
  // into key_, so the folder must be made first and removed last.
  launchtest::TempFolder folder_;
  launchtest::TestLaunchKey key_{folder_.Path()};
  const std::filesystem::path& keyFile_ = key_.KeyFile();
};

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

TEST(LaunchSecretDigits, HexDigitValue) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('A'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  // A character that is no digit also gives 0, so callers cannot tell it from '0' and have to
  // check the text separately.
  EXPECT_EQ(HexDigitValue('g'), 0);
  EXPECT_EQ(HexDigitValue('\0'), 0);
}

TEST_F(LaunchSecretTest, LowerAndUpperCaseBlocksDecrypt) {
  // The colon and semicolon would split a launch line, and the last four bytes are not ASCII; as
  // hexadecimal text they all pass through unharmed.
  const std::string secret = "p@ss:w0rd;\xc3\xdc\xc2\xeb";
  const std::string hex = Encrypt(secret);
  // Two digits per byte: 512 characters are 256 bytes, one block of a 2048-bit RSA key.
  ASSERT_EQ(hex.size(), 512u);
  EXPECT_EQ(DecryptLaunchSecret(hex), secret);
  EXPECT_EQ(DecryptLaunchSecret(Upper(hex)), secret);
  // Characters behind the block are ignored.
  EXPECT_EQ(DecryptLaunchSecret(hex + "trailing"), secret);
}

// Each row gets one step further than the check before it: 511 characters fail on length, 511 plus
// "g" has the length but not the digits, and the last two rows have both and fail in the
// decryption itself.
TEST_F(LaunchSecretTest, ShortOrGarbageInputGivesEmptyWithAReason) {
  const std::string hex = Encrypt("secret-value");
  struct Case {
    std::string input;
    const char* reason;
  } cases[] = {
      {"", "secret too short[0]"},
      {hex.substr(0, 511), "secret too short[511]"},
      {std::string(511, 'a') + "g", "secret is not hexadecimal text"},
      {std::string(512, '0'), "secret does not decrypt"},
      {std::string(256, 'f') + hex.substr(256), "secret does not decrypt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecryptLaunchSecret(c.input), "") << c.reason;
    EXPECT_NE(launchtest::LogText().find(c.reason), std::string::npos) << c.reason;
  }
  // The reasons may be logged, the plain text never.
  EXPECT_EQ(launchtest::LogText().find("secret-value"), std::string::npos);
}

TEST_F(LaunchSecretTest, MissingOrBrokenKeyGivesEmpty) {
  const std::string hex = Encrypt("x");
  setenv("KAVREL_LAUNCH_KEY_FILE", (folder_.Path() / "none.xml").c_str(), 1);
  EXPECT_EQ(LoadLaunchKey(), nullptr);
  EXPECT_EQ(DecryptLaunchSecret(hex), "");
  const auto broken = folder_.Path() / "broken.xml";
  // Both elements are present, so it is their contents that make the key invalid.
  launchtest::WriteFile(broken, "<LaunchKey><Modulus>zz</Modulus><PrivateExponent>11</PrivateExponent></LaunchKey>");
  setenv("KAVREL_LAUNCH_KEY_FILE", broken.c_str(), 1);
  EXPECT_EQ(DecryptLaunchSecret(hex), "");
  EXPECT_NE(launchtest::LogText().find("launch key file holds no valid key"), std::string::npos);
}

// The fuzz target's seeds carry secrets its own key decrypts, so the
// fuzzer starts from lines that reach the steps behind the decryption.
TEST_F(LaunchSecretTest, TheFuzzSeedsSecretsDecryptWithTheFuzzKey) {
  setenv("KAVREL_LAUNCH_KEY_FILE", FUZZ_FOLDER "/LaunchKey.xml", 1);
  struct Case {
    const char* seed;
    const char* key;
    const char* plain;
  } cases[] = {{"dolvex10_secret", "loginpwd:", "fuzz-pw"}, {"pelmora_secret", "appsecret:", "fuzz-app-secret"}};
  for (const Case& c : cases) {
    std::ifstream in(std::string(FUZZ_SEEDS "/fuzz_launch_line/") + c.seed);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = line.find(c.key);
    ASSERT_NE(at, std::string::npos) << c.seed;
    const size_t begin = at + std::strlen(c.key);
    // The secret runs up to the next semicolon. Without one, find returns npos and the huge count
    // is cut by substr to the end of the line.
    EXPECT_EQ(DecryptLaunchSecret(line.substr(begin, line.find(';', begin) - begin)), c.plain) << c.seed;
  }
  unsetenv("KAVREL_LAUNCH_KEY_FILE");
}

// Mode 0644 lets group and others read the file. That is only logged; the key still loads, and the
// caller has to free it.
TEST_F(LaunchSecretTest, KeyFileOpenToOthersIsLogged) {
  chmod(keyFile_.c_str(), 0644);
  EVP_PKEY* key = LoadLaunchKey();
  ASSERT_NE(key, nullptr);
  FreeLaunchKey(key);
  EXPECT_NE(launchtest::LogText().find("launch key file is open to other users"), std::string::npos);
}

TEST_F(LaunchSecretTest, DolvexLoginPasswordIsDecrypted) {
  // Launch values are process-wide, so those of earlier tests are emptied first.
  launchtest::ResetLaunchPlatformData();
  LAUNCH_REQUEST_INFO request;
  int changed = 0;
  CCmdLineParseMgr::GetInstance()->ParseCmdLine(
      "QorKavrel://VersionTag:DOLVEX1.0;loginpwd:" + Encrypt("pw-1") + ";camlist:c1,c2", &request, &changed);
  ASSERT_EQ(request.cameras.size(), 2u);
  EXPECT_STREQ(request.cameras[0].camera.loginPassword, "pw-1");
  EXPECT_STREQ(request.cameras[1].camera.loginPassword, "pw-1");

  request.cameras.clear();
  CCmdLineParseMgr::GetInstance()->ParseCmdLine("QorKavrel://VersionTag:DOLVEX1.0;loginpwd:nothex;camlist:c1",
                                                &request, &changed);
  ASSERT_EQ(request.cameras.size(), 1u);
  // "nothex" is too short to decrypt. The camera is still added, but with an empty password
  // instead of the "pw-1" of the line before.
  EXPECT_STREQ(request.cameras[0].camera.loginPassword, "");
}
