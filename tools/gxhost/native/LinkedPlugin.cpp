// The native host is linked with the plugin's core and calls its exports
// directly. The core draws on a recording device, which keeps no pixels.
#include "HostOptions.h"
#include "PluginExports.h"

const HostCapabilities kHostCapabilities = {
    /*loadsPluginFile=*/false,
    /*dumpsFrames=*/false,
};

bool BindPlugin(const std::string&, PluginExports& exports, std::string&)
{
    exports.registerPlugin = &RegisterPlugin;
    exports.open = &GXOpen;
    exports.close = &GXClose;
    exports.writeFifo = &GXWriteFifo;
    exports.setTokens = &GXSetTokens;
    return true;
}
