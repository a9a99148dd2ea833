// The settings round trip through the real registry of the Wine prefix:
// HKEY_CURRENT_USER\Software\VostrelVideo, every value REG_SZ text.
#include "config/Settings.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char kSettingsKey[] = "Software\\VostrelVideo";

struct StoredValue {
    DWORD type;
    std::string text;
};

// A key that is already gone counts as success, so the first run in a fresh prefix passes.
// RegDeleteKeyA refuses a key that has subkeys, which would fail the assertion. A failed ASSERT
// leaves only this function, so the line after the call still runs.
void DeleteSettingsKey()
{
    const LONG result = RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
    ASSERT_TRUE(result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) << "RegDeleteKeyA: " << result;
}

void StoreText(const char* name, const std::string& text)
{
    HKEY key;
    // Opens the key if it exists and creates it otherwise, so repeated calls add values to the
    // same key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size()));
    RegCloseKey(key);
}

// Every value under the key, read back with RegQueryValueExA.
std::map<std::string, StoredValue> StoredValues()
{
    std::map<std::string, StoredValue> values;
    HKEY key;
    // No key gives an empty map, the same as a key without values.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // RegEnumValueA overwrites nameLength with the length of the name it found, so it is set
        // back to the full buffer size on every pass.
        DWORD nameLength = sizeof name;
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        StoredValue value = {};
        // Registry text may be stored without a terminating zero, and RegQueryValueExA adds none.
        // The buffer starts zeroed and the call is offered one byte less than its size, so a text
        // of up to 1023 bytes always ends in a zero.
        std::vector<char> data(1024, '\0');
        DWORD size = DWORD(data.size() - 1);
        RegQueryValueExA(key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(data.data()), &size);
        value.text = data.data();
        values[name] = value;
    }
    RegCloseKey(key);
    return values;
}

// An absent value reads as "(missing)", so it cannot pass for an empty text.
std::string StoredText(const char* name)
{
    const auto values = StoredValues();
    const auto value = values.find(name);
    return value == values.end() ? "(missing)" : value->second.text;
}

// The values of a fresh store, as the plugin must create them.
const std::map<std::string, std::string> kDefaultTexts = {
    {"Adapter", "0x00000000"},        {"DevType", "0x00000001"},      {"WindowedRes", "0x00000004"},
    {"FullscreenRes", "0x00000004"},  {"PShaderVersion", "0x00000003"}, {"OverlayStats", "0x00000000"},
    {"Postprocess", "0x00000000"},    {"DLOptimize", "0x00000000"},   {"DumpTextures", "0x00000000"},
    {"ShowShaderErrors", "0x00000000"}, {"Multisample", "0x00000000"}, {"TexDumpPath", "C:\\"},
    {"ForceFiltering", "0x00000000"}, {"UseMMX", "0x00000000"},       {"Fog", "0x00000000"},
};

// Exactly these values, each of them REG_SZ.
void ExpectStoredTexts(const std::map<std::string, std::string>& expected)
{
    // Whole maps are compared, so an extra value fails just as a missing or different one does.
    // The type is checked separately because the expected map holds only texts.
    std::map<std::string, std::string> texts;
    for (const auto& [name, value] : StoredValues()) {
        texts[name] = value.text;
        EXPECT_EQ(value.type, DWORD(REG_SZ)) << name;
    }
    EXPECT_EQ(texts, expected);
}

// Fields that differ from every default.
Settings NonDefaultSettings()
{
    Settings changed;
    changed.Adapter = 2;
    changed.FullscreenRes = 7;
    // 12 needs a hexadecimal letter: the save test expects 0x0000000C, so decimal or lower-case
    // output would fail.
    changed.Multisample = 0xC;
    changed.DevType = 2;
    changed.Postprocess = 1;
    changed.DLOptimize = 2;
    changed.PShaderVersion = 1;
    changed.OverlayStats = true;
    changed.DumpTextures = true;
    changed.ShowShaderErrors = true;
    changed.ForceFiltering = true;
    changed.UseMMX = true;
    changed.Fog = true;
    changed.WindowedRes = 9;
    std::strcpy(changed.TexDumpPath, "E:\\textures\\out");
    // These two fields are set so that the save test can show they stay out of the registry, and
    // the defaults test that loading clears them.
    changed.DumpFrames = true;
    std::strcpy(changed.FrameDumpPath, "E:\\frames");
    return changed;
}

// Compares the fifteen fields that have a stored value. DumpFrames and FrameDumpPath are left out
// because saving skips them; tests that care check them directly.
void ExpectStoredFieldsEqual(const Settings& actual, const Settings& expected)
{
    EXPECT_EQ(actual.Adapter, expected.Adapter);
    EXPECT_EQ(actual.FullscreenRes, expected.FullscreenRes);
    EXPECT_EQ(actual.Multisample, expected.Multisample);
    EXPECT_EQ(actual.DevType, expected.DevType);
    EXPECT_EQ(actual.Postprocess, expected.Postprocess);
    EXPECT_EQ(actual.DLOptimize, expected.DLOptimize);
    EXPECT_EQ(actual.PShaderVersion, expected.PShaderVersion);
    EXPECT_EQ(actual.OverlayStats, expected.OverlayStats);
    EXPECT_EQ(actual.DumpTextures, expected.DumpTextures);
    EXPECT_EQ(actual.ShowShaderErrors, expected.ShowShaderErrors);
    EXPECT_EQ(actual.ForceFiltering, expected.ForceFiltering);
    // Loading turns the option on only where the CPU has MMX, so on other machines a stored
    // 0x00000001 must load as false.
    EXPECT_EQ(actual.UseMMX, expected.UseMMX && __builtin_cpu_supports("mmx"));
    EXPECT_EQ(actual.Fog, expected.Fog);
    EXPECT_EQ(actual.WindowedRes, expected.WindowedRes);
    EXPECT_STREQ(actual.TexDumpPath, expected.TexDumpPath);
}

class RegistrySettingsTest : public ::testing::Test {
protected:
    // Runs before each test, because the registry key and the global settings object outlive a
    // single test. Deleting the key also discards whatever settings the prefix held before the
    // run.
    void SetUp() override
    {
        DeleteSettingsKey();
        settings = Settings();
    }
};

TEST_F(RegistrySettingsTest, LoadingAnEmptyKeyCreatesTheFifteenDefaults)
{
    // Starting from non-default fields exposes any field that LoadSettings leaves untouched.
    settings = NonDefaultSettings();
    LoadSettings();

    ExpectStoredTexts(kDefaultTexts);
    ExpectStoredFieldsEqual(settings, Settings());
    EXPECT_FALSE(settings.DumpFrames);
    EXPECT_STREQ(settings.FrameDumpPath, "");
}

TEST_F(RegistrySettingsTest, StoredDevTypeFiveLoadsAsHardwareAndStaysStored)
{
    StoreText("DevType", "0x00000005");
    LoadSettings();

    // 5 is not accepted, so the field takes the default 1. Only the field is corrected; the stored
    // text must survive the load.
    EXPECT_EQ(settings.DevType, 1);
    EXPECT_EQ(StoredText("DevType"), "0x00000005");
}

// A stored text, what the field holds after loading it, and what the
// registry holds afterwards.
struct StoredTextCase {
    const char* name;
    const char* stored;
    int32_t loaded;
    const char* storedAfterwards;
};

// Finds the field by its registry name. A new name in the case table needs a branch here,
// otherwise the lookup reports a failure and returns -1, which no case expects.
int32_t LoadedField(const std::string& name)
{
    if (name == "Adapter")
        return settings.Adapter;
    if (name == "FullscreenRes")
        return settings.FullscreenRes;
    if (name == "Multisample")
        return settings.Multisample;
    if (name == "WindowedRes")
        return settings.WindowedRes;
    if (name == "PShaderVersion")
        return settings.PShaderVersion;
    if (name == "DevType")
        return settings.DevType;
    if (name == "OverlayStats")
        return settings.OverlayStats;
    ADD_FAILURE() << "no field for " << name;
    return -1;
}

TEST_F(RegistrySettingsTest, StoredTextsLoadAsHexadecimalNumbers)
{
    // "1f" gives 1 * 16 + 15 = 31, and "0x10zz" keeps the digits 10, which is 16. Only the empty
    // WindowedRes is replaced by its default text; loading leaves the other texts as they were.
    const StoredTextCase cases[] = {
        {"Adapter", "0xFFFFFFFF", 0, "0xFFFFFFFF"},  // -1 means the default adapter
        {"FullscreenRes", "1f", 31, "1f"},           // the prefix is optional
        {"Multisample", "0x10zz", 16, "0x10zz"},     // parsing stops at the first non-digit
        {"PShaderVersion", "0X2", 2, "0X2"},
        {"DevType", "0x00000002", 2, "0x00000002"},
        {"OverlayStats", "0x00000002", 1, "0x00000002"},  // any non-zero number is true
        {"WindowedRes", "", 4, "0x00000004"},             // empty counts as missing
    };
    for (const StoredTextCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.name) + " = \"" + testCase.stored + "\"");
        // SetUp runs once for the whole test, not for each case, so the values left by the
        // previous case are removed here.
        DeleteSettingsKey();
        StoreText(testCase.name, testCase.stored);
        LoadSettings();
        EXPECT_EQ(LoadedField(testCase.name), testCase.loaded);
        EXPECT_EQ(StoredText(testCase.name), testCase.storedAfterwards);
    }
}

TEST_F(RegistrySettingsTest, SavedSettingsLoadBackAndFrameDumpsAreNotSaved)
{
    // A separate copy is kept because LoadSettings overwrites the global object.
    const Settings saved = NonDefaultSettings();
    settings = saved;
    SaveSettings();

    ExpectStoredTexts({
        {"Adapter", "0x00000002"},        {"DevType", "0x00000002"},      {"WindowedRes", "0x00000009"},
        {"FullscreenRes", "0x00000007"},  {"PShaderVersion", "0x00000001"}, {"OverlayStats", "0x00000001"},
        {"Postprocess", "0x00000001"},    {"DLOptimize", "0x00000002"},   {"DumpTextures", "0x00000001"},
        {"ShowShaderErrors", "0x00000001"}, {"Multisample", "0x0000000C"}, {"TexDumpPath", "E:\\textures\\out"},
        {"ForceFiltering", "0x00000001"}, {"UseMMX", "0x00000001"},       {"Fog", "0x00000001"},
    });

    // Back to the defaults first, so that the saved values can only come from the registry.
    settings = Settings();
    LoadSettings();
    ExpectStoredFieldsEqual(settings, saved);
    // Loading must not add values of its own to a complete store.
    EXPECT_EQ(StoredValues().size(), 15u);
}

TEST_F(RegistrySettingsTest, FrameDumpValuesAreReadOnlyWhenPresent)
{
    StoreText("DumpFrames", "0x00000001");
    StoreText("FrameDumpPath", "C:\\frames");
    LoadSettings();
    EXPECT_TRUE(settings.DumpFrames);
    EXPECT_STREQ(settings.FrameDumpPath, "C:\\frames");

    // With the key gone, the second load has to reset both fields instead of keeping what the
    // first load put there.
    DeleteSettingsKey();
    LoadSettings();
    EXPECT_FALSE(settings.DumpFrames);
    EXPECT_STREQ(settings.FrameDumpPath, "");
    const auto values = StoredValues();
    // The load has just recreated the key with its defaults, and neither frame dump value may be
    // among them.
    EXPECT_EQ(values.count("DumpFrames"), 0u);
    EXPECT_EQ(values.count("FrameDumpPath"), 0u);
}

}  // namespace
