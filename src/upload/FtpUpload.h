// The interface of the upload library "libFtpUpload.so", shared by the program that loads
// it and the library itself.
//
// The program builds the site into a working folder and calls UploadWebSite once, with the
// library loaded just for that call. The call runs to its end: the library asks for the
// server and login, transfers the folder and reports its own errors.
//
//     owner           the program's main window (may be null); the library's dialogs belong to it
//     siteFolderUtf8  the built site's folder, full path, UTF-8
//     homePage        the home page's file name without folder, for example "index.html"
//     placement       0: into the server folder's sub-folder named after the site folder;
//                     1: into the server folder itself, as its root site
//
// Result: 0 when the site was uploaded, 1 otherwise (the program does not act on it).
//
// While the library is loaded the program holds an exclusive flock on the lock file
// "<FTPUPLOAD_LOCK_GUID>.lock" in the user's runtime folder (XDG_RUNTIME_DIR, else the
// temporary folder). The library may test it to see that a program is waiting on it.
#pragma once

#define FTPUPLOAD_LOCK_GUID "5B1F7C62-3D0A-4E9B-8C41-A27E6D93F0B4"
#define FTPUPLOAD_ENTRY_NAME "UploadWebSite"

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*UploadWebSiteFn)(void* owner, const char* siteFolderUtf8, const char* homePage, int placement);

int UploadWebSite(void* owner, const char* siteFolderUtf8, const char* homePage, int placement);

#ifdef __cplusplus
}
#endif
