// Registration of libKetmail.so in Components.ini and creation by ProgID.

#include "common/ComponentFactory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "IMail.h"
#include "TempFolder.h"
#include "common/Settings.h"

namespace ketmail {
namespace {

namespace fs = std::filesystem;

// XDG_CONFIG_HOME is redirected to a private folder, so the Components registry the tests write
// stays there. library_ is the library built into the binary folder.
class ComponentFactoryTest : public ::testing::Test {
  protected:
    orvane::test::TempFolder config_;
    orvane::test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path().string()};
    const fs::path library_ = ORVANE_BIN_DIR "/libKetmail.so";
};

TEST_F(ComponentFactoryTest, RegisteredLibraryIsCreatedByEitherProgId) {
    // registerComponentLibrary returns an empty string on success and an error text otherwise.
    ASSERT_EQ(orvane::registerComponentLibrary(library_), "");
    orvane::Settings registry("Components");
    EXPECT_EQ(registry.getString("Ketmail.Mail", "CurVer"), "Ketmail.Mail.1");
    EXPECT_EQ(registry.getString("Ketmail.Mail.1", "CLSID"), kClassId);
    const std::string classKey = std::string("CLSID\\") + kClassId;
    // The registered path is canonical, so it is compared with the canonical library path.
    EXPECT_EQ(fs::path(registry.getString(classKey, "InprocServer32")), fs::canonical(library_));
    EXPECT_EQ(registry.getString(classKey, "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry.getString(std::string("TypeLib\\") + kTypeLibraryId, "Default"),
              kTypeLibraryName);

    // Both the versioned ProgID and the version-independent one, resolved through CurVer, create
    // the same working class.
    for (const char* progId : {kProgId, kVersionIndependentProgId}) {
        orvane::Component mail = orvane::createComponent(progId, kInterfaceId);
        ASSERT_TRUE(mail) << mail.error();
        EXPECT_EQ(mail.as<IMail>()->Subject("x"), S_OK);
    }
    // An interface id the component does not offer makes creation fail.
    EXPECT_FALSE(orvane::createComponent(kProgId, "{00000000-0000-0000-0000-000000000000}"));

    // A true second argument unregisters the library, after which creation fails with "not
    // registered".
    ASSERT_EQ(orvane::registerComponentLibrary(library_, true), "");
    orvane::Component gone = orvane::createComponent(kVersionIndependentProgId, kInterfaceId);
    EXPECT_FALSE(gone);
    EXPECT_NE(gone.error().find("not registered"), std::string::npos) << gone.error();
}

// Registration records the path. Removing the file afterwards makes creation fail with "not
// found", while registering a path that does not exist fails at once.
TEST_F(ComponentFactoryTest, LibraryThatIsNotWhereRegisteredFailsCleanly) {
    orvane::test::TempFolder elsewhere;
    fs::path copy = elsewhere.path() / "libKetmail.so";
    fs::copy_file(library_, copy);
    ASSERT_EQ(orvane::registerComponentLibrary(copy), "");
    fs::remove(copy);
    orvane::Component mail = orvane::createComponent(kVersionIndependentProgId, kInterfaceId);
    EXPECT_FALSE(mail);
    EXPECT_NE(mail.error().find("not found"), std::string::npos) << mail.error();

    fs::path missing = elsewhere.path() / "nowhere" / "libKetmail.so";
    EXPECT_NE(orvane::registerComponentLibrary(missing), "");
}

}  // namespace
}  // namespace ketmail
