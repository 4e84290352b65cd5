/*
 * Checks on Windows that the proxy password is stored protected and comes back unchanged, first
 * through a whole settings file and then through the protecting functions alone. Stored text is a
 * marker followed by Base64. Text without the marker is returned as it is, while marked text that
 * cannot be opened gives an empty password.
 */
#include <windows.h>
#include <dpapi.h>
#include <string>

#include <gtest/gtest.h>

#include "settings/secret.h"
#include "settings/settings.h"
#include "temp_home.h"
#include "text/base64.h"
#include "unprotect_secret.h"

namespace velmaro {
namespace {

class ProtectedPasswordTest : public TempHomeTest {};

TEST_F(ProtectedPasswordTest, RoundTripsAndNeverReachesTheFileInClear) {
    Settings settings;
    settings.ProxyPassword = u"пароль s3cret";
    WriteSettings(Root() / "VIdorod.ini", settings);
    const std::string file = ReadFile(Root() / "VIdorod.ini");
    // Only the ASCII part of the password is searched for, since its bytes are the same in UTF-8
    // and Windows-1251.
    EXPECT_EQ(file.find("s3cret"), std::string::npos);
    EXPECT_NE(file.find("ppass=velmaro-protected:"), std::string::npos);
    EXPECT_EQ(ReadSettings(Root() / "VIdorod.ini").ProxyPassword, u"пароль s3cret");
    EXPECT_EQ(UnprotectSecret(u"plain"), u"plain");
    EXPECT_EQ(ProtectSecret(u""), u"");
}

TEST_F(ProtectedPasswordTest, AValueForAnotherPurposeOrDamagedReadsAsEmpty) {
    // Protected by the same user but without this program's purpose.
    const std::u16string plain = u"secret";
    // The size is in bytes, two for each UTF-16 unit, so "secret" gives 12. The cast is needed
    // because the structure has no const pointer, though the call only reads the input.
    DATA_BLOB input{static_cast<DWORD>(plain.size() * 2),
                    reinterpret_cast<BYTE*>(const_cast<char16_t*>(plain.data()))};
    DATA_BLOB output{};
    ASSERT_TRUE(CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, 0, &output));
    const std::string text =
        EncodeBase64(std::string(reinterpret_cast<char*>(output.pbData), output.cbData));
    // The system allocated this buffer and the caller must free it, which can be done now that the
    // text holds a copy.
    LocalFree(output.pbData);
    EXPECT_EQ(UnprotectSecret(std::u16string(kProtectedMarker) +
                              std::u16string(text.begin(), text.end())),
              u"");

    const std::u16string stored = ProtectSecret(u"secret");
    ASSERT_EQ(UnprotectSecret(stored), u"secret");
    // Damage in the cipher text and the signature at the end of the blob. (Wine
    // overlooks a changed byte in the blob's header, which Windows signs too.)
    for (const std::size_t at : {stored.size() * 3 / 4, stored.size() - 30, stored.size() - 8}) {
        // Swapping one Base64 letter for another keeps the text decodable, so the damage has to be
        // noticed when the blob is opened.
        std::u16string damaged = stored;
        damaged[at] = damaged[at] == u'A' ? u'B' : u'A';
        EXPECT_EQ(UnprotectSecret(damaged), u"") << "damage at " << at << " of " << stored.size();
    }
    EXPECT_EQ(UnprotectSecret(kProtectedMarker), u"");
}

}  // namespace
}  // namespace velmaro
