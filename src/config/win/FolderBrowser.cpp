#include "config/win/FolderBrowser.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

// The browser needs COM on its thread, in a single-threaded apartment. The
// host may have set COM up already, in either model; then it is left as it is.
class ComApartment {
public:
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment()
    {
        if (initialised_)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

}  // namespace

std::string ChooseFolder(HWND owner, const char* title)
{
    const ComApartment apartment;
    char displayName[MAX_PATH] = "";
    BROWSEINFOA browse = {};
    browse.hwndOwner = owner;
    browse.pszDisplayName = displayName;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;

    PIDLIST_ABSOLUTE folder = SHBrowseForFolderA(&browse);
    if (!folder)
        return std::string();
    char path[MAX_PATH] = "";
    const bool isFileSystemPath = SHGetPathFromIDListA(folder, path);
    CoTaskMemFree(folder);
    return isFileSystemPath ? std::string(path) : std::string();
}
