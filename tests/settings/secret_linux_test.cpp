#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "settings/secret.h"
#include "temp_home.h"
#include "unprotect_secret.h"

namespace velmaro {
namespace {

class SecretTest : public TempHomeTest {
protected:
    std::filesystem::path KeyFile() const { return ConfigHome() / "velmaro" / "password.key"; }
};

TEST_F(SecretTest, RoundTripsAndHidesThePlainText) {
    const std::u16string stored = ProtectSecret(u"пароль-123");
    EXPECT_TRUE(stored.starts_with(kProtectedMarker));
    EXPECT_EQ(stored.find(u"пароль"), std::u16string::npos);
    EXPECT_EQ(UnprotectSecret(stored), u"пароль-123");
    // A fresh nonce each time: equal passwords do not give equal stored values.
    EXPECT_NE(ProtectSecret(u"пароль-123"), stored);
}

TEST_F(SecretTest, EmptyAndUnmarkedValuesPassThrough) {
    EXPECT_EQ(ProtectSecret(u""), u"");
    EXPECT_EQ(UnprotectSecret(u""), u"");
    EXPECT_EQ(UnprotectSecret(u"legacy plain"), u"legacy plain");
}

TEST_F(SecretTest, KeyFileIsPrivateToTheUser) {
    ProtectSecret(u"x");
    struct stat info {};
    ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(KeyFile().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A value that cannot be unprotected reads as an empty password: showing garbage or
// failing the whole settings read would be worse for the user, who just retypes it.
TEST_F(SecretTest, UnreadableProtectedValuesGiveAnEmptyPassword) {
    const std::u16string stored = ProtectSecret(u"secret");

    std::u16string damaged = stored;
    char16_t& inCipherText = damaged[kProtectedMarker.size() + 40];
    inCipherText = inCipherText == u'A' ? u'B' : u'A';
    EXPECT_EQ(UnprotectSecret(damaged), u"");
    EXPECT_EQ(UnprotectSecret(std::u16string(kProtectedMarker) + u"AAAA"), u"");
    EXPECT_EQ(UnprotectSecret(kProtectedMarker), u"");

    // Another user's key: the value was protected with a key this user does not have.
    std::filesystem::remove(KeyFile());
    ProtectSecret(u"new key");
    EXPECT_EQ(UnprotectSecret(stored), u"");

    std::filesystem::remove(KeyFile());
    EXPECT_EQ(UnprotectSecret(stored), u"");
}

}  // namespace
}  // namespace velmaro
