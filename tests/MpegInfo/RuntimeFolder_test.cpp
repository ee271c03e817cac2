// The runtime folder given to Qt when XDG_RUNTIME_DIR is unset: the one Qt would fall back
// to, made private when missing, and never one that fails Qt's checks.
#include "MpegInfo/RuntimeFolder.h"

#include "Mp3Fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An environment variable, put back as it was at the end.
class TSavedVariable {
public:
    explicit TSavedVariable(const char* name)
        : FName(name)
    {
        if (const char* value = std::getenv(name))
            FValue = value;
    }
    ~TSavedVariable()
    {
        if (FValue)
            ::setenv(FName, FValue->c_str(), 1);
        else
            ::unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FValue;
};

// XDG_RUNTIME_DIR unset and TMPDIR a scratch folder, so the runtime folder is made there.
class RuntimeFolder : public testing::Test {
protected:
    RuntimeFolder()
    {
        ::setenv("TMPDIR", Temp.Path.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::string Expected() const
    {
        return (fs::canonical(Temp.Path) / ("runtime-" + std::string(::getpwuid(::geteuid())->pw_name))).string();
    }
    static std::string Variable()
    {
        const char* value = std::getenv("XDG_RUNTIME_DIR");
        return value ? value : "(unset)";
    }
    static mode_t Mode(const std::string& path)
    {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }

    TSavedVariable SavedTemp{"TMPDIR"}, SavedRuntime{"XDG_RUNTIME_DIR"};
    TTempFolder Temp;
};

TEST_F(RuntimeFolder, QtsFallbackIsMadePrivateAndSetWhenTheVariableIsUnset)
{
    EXPECT_EQ(ProvideRuntimeFolder(), Expected());
    EXPECT_EQ(Variable(), Expected());
    EXPECT_EQ(Mode(Expected()), S_IFDIR | 0700);

    // Set now: left as it is.
    EXPECT_EQ(ProvideRuntimeFolder(), "");
    EXPECT_EQ(Variable(), Expected());

    // Empty or relative, as Qt ignores them: the folder, which exists now, is taken again.
    for (const char* ignored : {"", "run/user"}) {
        ::setenv("XDG_RUNTIME_DIR", ignored, 1);
        EXPECT_EQ(ProvideRuntimeFolder(), Expected()) << ignored;
        EXPECT_EQ(Variable(), Expected()) << ignored;
    }
}

TEST_F(RuntimeFolder, AVariableThatNamesAFolderIsLeftAsItIs)
{
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4711", 1);
    EXPECT_EQ(ProvideRuntimeFolder(), "");
    EXPECT_EQ(Variable(), "/run/user/4711");
    EXPECT_FALSE(fs::exists(Expected()));
}

// A folder that fails one of Qt's checks is neither taken nor mended: Qt then says what is
// wrong with it.
TEST_F(RuntimeFolder, AFolderThatFailsQtsChecksIsNotTaken)
{
    const std::string folder = Expected();
    const auto expectNotTaken = [&](const char* what, mode_t mode) {
        EXPECT_EQ(ProvideRuntimeFolder(), "") << what;
        EXPECT_EQ(Variable(), "(unset)") << what;
        EXPECT_EQ(Mode(folder), mode) << what; // as it was
        fs::remove(folder);
    };
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    expectNotTaken("open to others", S_IFDIR | 0755);

    const std::string elsewhere = Temp.File("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), folder.c_str()), 0);
    expectNotTaken("a link to a private folder", S_IFLNK | 0777);

    WriteBytes(folder, "x");
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    expectNotTaken("a file", S_IFREG | 0700);
}

TEST_F(RuntimeFolder, AFolderOwnedBySomeoneElseIsNotTaken)
{
    ASSERT_EQ(::mkdir(Expected().c_str(), 0700), 0);
    if (::chown(Expected().c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    EXPECT_EQ(ProvideRuntimeFolder(), "");
    EXPECT_EQ(Variable(), "(unset)");
}

} // namespace
