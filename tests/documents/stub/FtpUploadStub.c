/* A stand-in for the upload library: appends each call's arguments, and whether the upload
 * lock was held by someone else during the call, to the file FTPUPLOAD_STUB_LOG names; and
 * "unloaded" when it is unloaded. Built without the entry point (FTPUPLOAD_STUB_NO_ENTRY)
 * it stands for a library that lacks it. */
#include "upload/FtpUpload.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

static void Append(const char* line)
{
    const char* log = getenv("FTPUPLOAD_STUB_LOG");
    if (!log)
        return;
    FILE* f = fopen(log, "a");
    if (!f)
        return;
    fputs(line, f);
    fclose(f);
}

/* 1 when another open file holds the lock file named by FTPUPLOAD_STUB_LOCK. */
static int LockHeldElsewhere(void)
{
    const char* path = getenv("FTPUPLOAD_STUB_LOCK");
    if (!path)
        return -1;
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held)
        flock(fd, LOCK_UN);
    close(fd);
    return held;
}

#ifndef FTPUPLOAD_STUB_NO_ENTRY
int UploadWebSite(void* owner, const char* siteFolderUtf8, const char* homePage, int placement)
{
    char line[4096];
    snprintf(line, sizeof line, "call|%s|%s|%s|%d|%d\n", owner ? "owner" : "none", siteFolderUtf8, homePage,
             placement, LockHeldElsewhere());
    Append(line);
    return 0;
}
#endif

__attribute__((destructor)) static void Unloaded(void)
{
    Append("unloaded\n");
}
