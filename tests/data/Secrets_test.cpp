// Sealed secrets in settings: the administrator mail account and the protected values.

#include "common/Secrets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempFolder.h"
#include "common/Settings.h"
#include "common/AdminMailAccount.h"

namespace {

using orvane::AdminMailAccount;
using orvane::AdminMailValues;

// XDG_CONFIG_HOME points at a temporary folder, so the key file and the settings land under it for
// the test's lifetime.
class SecretsTest : public ::testing::Test {
  protected:
    orvane::test::TempFolder dir_;
    orvane::test::ScopedEnv config_{"XDG_CONFIG_HOME", dir_.path().string()};
};

TEST_F(SecretsTest, SealedValuesOpenAndTheKeyFileIsPrivate) {
    auto sealed = orvane::Secrets::seal("pass word 비밀");
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(orvane::Secrets::isSealed(*sealed));
    // The sealed text must not show the plaintext. Sealing twice gives different texts that both
    // open to the same value.
    EXPECT_EQ(sealed->find("pass"), std::string::npos);
    EXPECT_NE(*orvane::Secrets::seal("pass word 비밀"), *sealed);  // a fresh nonce every time
    EXPECT_EQ(orvane::Secrets::open(*sealed), "pass word 비밀");
    // A value without the sealed form is returned as it stands.
    EXPECT_EQ(orvane::Secrets::open("legacy plain"), "legacy plain");

    struct stat st {};
    // The key file is created under VeltraSoft in the config folder and must be readable and
    // writable by its owner only.
    ASSERT_EQ(::stat((dir_.path() / "VeltraSoft" / "secret.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string damaged = *sealed;
    // Changes a character near the end to A, or to B when it already is A, so the text always
    // differs. Opening then fails.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(orvane::Secrets::open(damaged));
}

TEST_F(SecretsTest, ProtectedSettingIsStoredSealedAndLegacyPlainValueIsRead) {
    orvane::Settings s("OrvaneServer");
    s.setString("DeskTop", "MailPasswd", "old plain");
    EXPECT_EQ(s.getProtected("DeskTop", "MailPasswd"), "old plain");
    ASSERT_TRUE(s.setProtected("DeskTop", "MailPasswd", "new one"));
    EXPECT_TRUE(orvane::Secrets::isSealed(s.getString("DeskTop", "MailPasswd")));
    EXPECT_EQ(s.getProtected("DeskTop", "MailPasswd"), "new one");
    // A value that carries the sealed prefix but does not open gives the fallback, not the raw
    // text.
    s.setString("DeskTop", "MailPasswd", std::string(orvane::Secrets::kPrefix) + "garbage");
    EXPECT_EQ(s.getProtected("DeskTop", "MailPasswd", "fallback"), "fallback");
}

TEST_F(SecretsTest, AdminMailAddressValidation) {
    std::string korean;  // 99 Korean characters
    for (int i = 0; i < 99; ++i) {
        korean += "가";
    }
    // An address needs an @ and at most 100 characters, counted as characters, not bytes. 99 a's
    // plus @ make 100 and pass, while 100 a's plus @ make 101 and fail. 99 Korean characters plus
    // @ pass even though they take far more than 100 bytes.
    const std::pair<std::string, bool> cases[] = {
        {"admin@example.com", true},
        {"@", true},
        {"", false},
        {"no-at-sign", false},
        {std::string(99, 'a') + "@", true},
        {std::string(100, 'a') + "@", false},  // 101 characters
        {korean + "@", true},                  // counted in characters
        {korean + "가@", false},
    };
    for (const auto& [address, valid] : cases) {
        EXPECT_EQ(AdminMailAccount::IsValidEmailAddress(address), valid) << address;
    }
}

TEST_F(SecretsTest, AdminMailAccountSaveSealsThePasswordAndSetsTheFirstRunFlagOnce) {
    AdminMailAccount account;
    bool firstRun = true;
    // A refused save still sets firstRun to false and leaves the first-run flag unset.
    EXPECT_EQ(account.save({"bad address", "smtp", "acc", "pw"}, &firstRun),
              AdminMailAccount::SaveResult::InvalidAddress);
    EXPECT_FALSE(firstRun);
    EXPECT_FALSE(account.firstRunDone());

    AdminMailValues v{"admin@example.com", "smtp.example.com", "admin", "mail pw"};
    ASSERT_EQ(account.save(v, &firstRun), AdminMailAccount::SaveResult::Saved);
    // Only the first successful save reports firstRun true. The second save with the same values
    // reports false.
    EXPECT_TRUE(firstRun);
    EXPECT_TRUE(account.firstRunDone());
    ASSERT_EQ(account.save(v, &firstRun), AdminMailAccount::SaveResult::Saved);
    EXPECT_FALSE(firstRun);

    // Read back through raw settings, the server name is stored as is, bFirst is 1, and the
    // password is sealed.
    orvane::Settings raw("OrvaneServer");
    EXPECT_EQ(raw.getString("DeskTop", "MailServer"), "smtp.example.com");
    EXPECT_EQ(raw.getInt("DeskTop", "bFirst"), 1);
    EXPECT_TRUE(orvane::Secrets::isSealed(raw.getString("DeskTop", "MailPasswd")));

    // load opens the sealed password, so a reader gets back the plaintext that was saved.
    AdminMailAccount reader;  // as the manager reads it
    reader.load();
    EXPECT_EQ(reader.values().MailPasswd, "mail pw");
    EXPECT_EQ(reader.values().EmailAddress, "admin@example.com");
}

}  // namespace
