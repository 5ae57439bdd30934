/* A DLL that someone left in a downloads folder under the name of a system
   DLL. Loaded into the installer, it leaves C:\planted-dll-loaded.txt with its
   own path and ends the process with exit code 77. It exports nothing: an
   executable that imports from it by name does not start at all, which the
   test tells apart as well. */
#include <windows.h>

BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void) reserved;
    if (reason == DLL_PROCESS_ATTACH)
    {
        char path[MAX_PATH] = "";
        DWORD length = GetModuleFileNameA (instance, path, MAX_PATH);
        HANDLE marker = CreateFileA ("C:\\planted-dll-loaded.txt", GENERIC_WRITE, 0, NULL,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (marker != INVALID_HANDLE_VALUE)
        {
            DWORD written = 0;
            WriteFile (marker, path, length, &written, NULL);
            CloseHandle (marker);
        }
        ExitProcess (77);
    }
    return TRUE;
}
