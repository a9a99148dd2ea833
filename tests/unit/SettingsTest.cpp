/*
 * Checks how the settings travel between the text store and the settings structure in memory. A
 * typical test puts texts into the store, loads, and then compares both the fields and the texts,
 * because a value corrected in memory must not always change in the store. Saving is checked the
 * other way round, from the fields to the lines of the file. The structure is a global shared by
 * all tests, so it is reset before each one.
 */
#include "PluginFixture.h"

#include "platform/SettingsStore.h"

#include <cstring>
#include <optional>

using namespace gxtest;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { settings = Settings{}; }

    static void Store(const char* name, const char* text) { platform::WriteSettingValue(name, text); }

    // A missing value gives nullopt and an empty one gives an empty string. The tests need the
    // difference, since loading treats the two alike for some names and not for others.
    static std::optional<std::string> Stored(const char* name)
    {
        char text[platform::kSettingTextSize];
        if (!platform::ReadSettingValue(name, text))
            return std::nullopt;
        return std::string(text);
    }

    // As a member it exists before SetUp() runs and goes away with the test. Tests here count on a
    // store that holds only what they put in.
    ScopedSettingsFile settingsFile;
};

// Loading also writes: each of the fifteen names not found is created with its default, in this
// order, numbers as 0x and eight digits. DumpFrames has a default in memory but gets no line.
TEST_F(SettingsTest, EmptyStoreReceivesEveryValueWithItsDefault)
{
    LoadSettings();
    const std::vector<std::string> expected = {
        "Adapter=0x00000000",        "DevType=0x00000001",     "WindowedRes=0x00000004",
        "FullscreenRes=0x00000004",  "PShaderVersion=0x00000003", "OverlayStats=0x00000000",
        "Postprocess=0x00000000",    "DLOptimize=0x00000000",  "DumpTextures=0x00000000",
        "ShowShaderErrors=0x00000000", "Multisample=0x00000000", "TexDumpPath=C:\\",
        "ForceFiltering=0x00000000", "UseMMX=0x00000000",      "Fog=0x00000000",
    };
    EXPECT_EQ(settingsFile.Lines(), expected);

    EXPECT_EQ(settings.Adapter, 0);
    EXPECT_EQ(settings.DevType, 1);
    EXPECT_EQ(settings.WindowedRes, 4);
    EXPECT_EQ(settings.FullscreenRes, 4);
    EXPECT_EQ(settings.PShaderVersion, 3);
    EXPECT_STREQ(settings.TexDumpPath, "C:\\");
    EXPECT_FALSE(settings.OverlayStats);
    EXPECT_FALSE(settings.UseMMX);
    EXPECT_FALSE(settings.DumpFrames);
}

TEST_F(SettingsTest, SecondLoadKeepsTheStoredValues)
{
    LoadSettings();
    const auto first = settingsFile.Lines();
    Store("FullscreenRes", "0x00000007");
    LoadSettings();
    EXPECT_EQ(settings.FullscreenRes, 7);
    // An equal number of lines shows that the changed value was replaced in place and that the
    // second load added nothing.
    EXPECT_EQ(settingsFile.Lines().size(), first.size());
}

// One row: the text to store, the field it belongs to and the number expected there. The pointer
// to member lets a single test body check any of the numeric settings.
struct StoredNumber {
    const char* name;
    const char* text;
    int32_t Settings::*field;
    int32_t loaded;
};

class StoredNumberTest : public SettingsTest, public ::testing::WithParamInterface<StoredNumber> {};

// The text is read as hexadecimal up to its first other character, and stays
// in the store as it was.
TEST_P(StoredNumberTest, LoadsAsHexadecimal)
{
    Store(GetParam().name, GetParam().text);
    LoadSettings();
    EXPECT_EQ(settings.*GetParam().field, GetParam().loaded);
    // The text must be unchanged even where the field was corrected: DevType loads 5 as 1, but the
    // store still says 0x00000005.
    EXPECT_EQ(Stored(GetParam().name), std::string(GetParam().text));
}

// The 0x in front is optional and reading stops at the first character that is no hexadecimal
// digit, so "0x1g2" gives 1 and "zz" gives 0. All 32 bits are kept, which makes FFFFFFFF into -1.
// A PShaderVersion of 9 passes through, as loading does not limit it.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredNumberTest,
    ::testing::Values(StoredNumber{"Multisample", "1f", &Settings::Multisample, 31},
                      StoredNumber{"Multisample", "0x10zz", &Settings::Multisample, 16},
                      StoredNumber{"Multisample", "0x1g2", &Settings::Multisample, 1},
                      StoredNumber{"Multisample", "0x0000000A", &Settings::Multisample, 10},
                      StoredNumber{"Multisample", "abc", &Settings::Multisample, 0xABC},
                      StoredNumber{"Multisample", "zz", &Settings::Multisample, 0},
                      StoredNumber{"WindowedRes", "FFFFFFFF", &Settings::WindowedRes, -1},
                      // Only DevType outside 1 and 2 and Adapter -1 are corrected,
                      // in memory only.
                      StoredNumber{"DevType", "0x00000005", &Settings::DevType, 1},
                      StoredNumber{"DevType", "0x00000000", &Settings::DevType, 1},
                      StoredNumber{"DevType", "0x00000002", &Settings::DevType, 2},
                      StoredNumber{"Adapter", "0xFFFFFFFF", &Settings::Adapter, 0},
                      StoredNumber{"Adapter", "0xFFFFFFFE", &Settings::Adapter, -2},
                      StoredNumber{"Adapter", "0x00000001", &Settings::Adapter, 1},
                      StoredNumber{"PShaderVersion", "0x00000009", &Settings::PShaderVersion, 9}));

// Unlike a number that is out of range, an empty text is replaced in the store as well, so the
// default ends up in both places.
TEST_F(SettingsTest, EmptyTextIsTreatedAsMissing)
{
    Store("PShaderVersion", "");
    Store("TexDumpPath", "");
    LoadSettings();
    EXPECT_EQ(settings.PShaderVersion, 3);
    EXPECT_STREQ(settings.TexDumpPath, "C:\\");
    EXPECT_EQ(Stored("PShaderVersion"), std::string("0x00000003"));
    EXPECT_EQ(Stored("TexDumpPath"), std::string("C:\\"));
}

TEST_F(SettingsTest, AnyNonZeroNumberIsTrue)
{
    Store("OverlayStats", "0x00000002");
    Store("DumpTextures", "0x00000000");
    Store("Fog", "1");
    // Set before the load, so that it would be noticed if loading reset the whole structure
    // instead of only the stored fields.
    settings.wireframe = true;
    LoadSettings();
    EXPECT_TRUE(settings.OverlayStats);
    EXPECT_FALSE(settings.DumpTextures);
    EXPECT_TRUE(settings.Fog);
    EXPECT_TRUE(settings.wireframe) << "loading leaves the wireframe choice alone";
}

TEST_F(SettingsTest, TexturePathIsReadAsStoredAndCutTo255Characters)
{
    Store("TexDumpPath", "D:\\dumps with spaces\\");
    LoadSettings();
    EXPECT_STREQ(settings.TexDumpPath, "D:\\dumps with spaces\\");

    // The field holds 255 characters and a terminator, so the last 45 of these 300 are dropped.
    const std::string longPath(300, 'p');
    Store("TexDumpPath", longPath.c_str());
    LoadSettings();
    EXPECT_EQ(std::string(settings.TexDumpPath), longPath.substr(0, 255));
}

// Both values start out filled in, so the load has to clear them actively when the store lacks
// them. Neither name may appear in the store afterwards.
TEST_F(SettingsTest, FrameDumpValuesAreReadOnlyWhenPresentAndNeverCreated)
{
    settings.DumpFrames = true;
    std::strcpy(settings.FrameDumpPath, "left over");
    LoadSettings();
    EXPECT_FALSE(settings.DumpFrames);
    EXPECT_STREQ(settings.FrameDumpPath, "");
    EXPECT_EQ(Stored("DumpFrames"), std::nullopt);
    EXPECT_EQ(Stored("FrameDumpPath"), std::nullopt);

    Store("DumpFrames", "0x00000001");
    Store("FrameDumpPath", "/tmp/frames");
    LoadSettings();
    EXPECT_TRUE(settings.DumpFrames);
    EXPECT_STREQ(settings.FrameDumpPath, "/tmp/frames");

    Store("DumpFrames", "0x00000000");
    LoadSettings();
    EXPECT_FALSE(settings.DumpFrames);
    // An empty text counts as false here, but the store keeps it, in contrast to the fifteen
    // regular values.
    Store("DumpFrames", "");
    LoadSettings();
    EXPECT_FALSE(settings.DumpFrames);
    EXPECT_EQ(Stored("DumpFrames"), std::string("")) << "an empty value is not replaced";
}

// Numbers are written as 32-bit hexadecimal, so -1 becomes 0xFFFFFFFF, and true becomes 1. The
// wireframe choice and the two frame dump values are set too, only to show that saving leaves them
// out.
TEST_F(SettingsTest, SaveWritesTheFifteenValuesInOrder)
{
    settings.Adapter = -1;
    settings.DevType = 2;
    settings.WindowedRes = 3;
    settings.FullscreenRes = 9;
    settings.PShaderVersion = 2;
    settings.OverlayStats = true;
    settings.Postprocess = 2;
    settings.DLOptimize = 1;
    settings.DumpTextures = true;
    std::strcpy(settings.TexDumpPath, "E:\\tex");
    settings.ShowShaderErrors = true;
    settings.Multisample = 3;
    settings.ForceFiltering = false;
    settings.UseMMX = true;
    settings.Fog = true;
    settings.wireframe = true;
    settings.DumpFrames = true;
    std::strcpy(settings.FrameDumpPath, "/tmp/frames");
    SaveSettings();
    const std::vector<std::string> expected = {
        "Adapter=0xFFFFFFFF",       "DevType=0x00000002",      "WindowedRes=0x00000003",
        "FullscreenRes=0x00000009", "PShaderVersion=0x00000002", "OverlayStats=0x00000001",
        "Postprocess=0x00000002",   "DLOptimize=0x00000001",   "DumpTextures=0x00000001",
        "TexDumpPath=E:\\tex",      "ShowShaderErrors=0x00000001", "Multisample=0x00000003",
        "ForceFiltering=0x00000000", "UseMMX=0x00000001",      "Fog=0x00000001",
    };
    EXPECT_EQ(settingsFile.Lines(), expected);
}

TEST_F(SettingsTest, SaveReplacesStoredValuesAndKeepsOthers)
{
    Store("FrameDumpPath", "/tmp/frames");
    LoadSettings();
    settings.Multisample = 2;
    SaveSettings();
    EXPECT_EQ(Stored("Multisample"), std::string("0x00000002"));
    EXPECT_EQ(Stored("FrameDumpPath"), std::string("/tmp/frames"));
    // The fifteen regular values and the frame dump path, which saving neither writes nor removes.
    EXPECT_EQ(settingsFile.Lines().size(), 16u);
}

}  // namespace
