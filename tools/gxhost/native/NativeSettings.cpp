// The native host writes settings through the core's own file store, so the
// plugin reads them from the same file ($VOSTREL_SETTINGS_FILE or the
// default path).
#include "HostSettings.h"

#include "platform/SettingsStore.h"

void StoreSetting(const std::string& name, const std::string& value)
{
    platform::WriteSettingValue(name.c_str(), value.c_str());
}
