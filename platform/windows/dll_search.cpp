// Keeps DLLs planted beside the executable out of the process.
//
// An installer is usually started from a downloads folder, which any web page
// or user of the machine may have left a "version.dll" in, and it runs with
// administrator rights. Windows looks for a DLL in the executable's own folder
// before System32, except for the few it knows ("KnownDLLs"). So:
//  - the system DLLs outside that list are delay-loaded (cmake/delay_load.cmake),
//    and the hook below loads each of them from the system folder by full path;
//  - before any other code runs, the search path of every later LoadLibrary
//    (the framework loads several DLLs by name) is narrowed to System32.
//
// This file is linked into each executable itself: nothing refers to it, so in
// a static library the linker would leave it out.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <delayimp.h>

#include <cstring>

namespace
{
// A DLL named by the import table, loaded from the system folder only.
HMODULE loadSystemLibrary (const char* name)
{
    if (name == nullptr || std::strpbrk (name, "\\/:") != nullptr)
        return nullptr;

    wchar_t path[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryW (path, MAX_PATH);
    const size_t nameLength = std::strlen (name);
    if (folderLength == 0 || folderLength + 1 + nameLength + 1 > MAX_PATH)
        return nullptr;

    wchar_t* end = path + folderLength;
    *end++ = L'\\';
    for (size_t i = 0; i < nameLength; ++i)
        *end++ = static_cast<wchar_t> (static_cast<unsigned char> (name[i]));
    *end = L'\0';
    return LoadLibraryW (path);
}

FARPROC WINAPI delayLoadNotify (unsigned notification, PDelayLoadInfo info)
{
    if (notification == dliNotePreLoadLibrary && info != nullptr)
        return reinterpret_cast<FARPROC> (reinterpret_cast<void*> (loadSystemLibrary (info->szDll)));
    return nullptr;
}

// Runs before the framework's and the program's own static objects.
__attribute__ ((constructor (101))) void restrictDllSearch()
{
    __pfnDliNotifyHook2 = delayLoadNotify;

    // Looked up by name: Windows before 8 has it only with an update.
    using SetDefaultDllDirectoriesFunction = BOOL (WINAPI*) (DWORD);
    auto* kernel = GetModuleHandleW (L"kernel32.dll");
    auto setDefaultDllDirectories = kernel == nullptr ? nullptr
        : reinterpret_cast<SetDefaultDllDirectoriesFunction> (
              reinterpret_cast<void*> (GetProcAddress (kernel, "SetDefaultDllDirectories")));

    if (setDefaultDllDirectories == nullptr || ! setDefaultDllDirectories (LOAD_LIBRARY_SEARCH_SYSTEM32))
        SetDllDirectoryW (L""); // at least takes the current folder out of the search
}
} // namespace
