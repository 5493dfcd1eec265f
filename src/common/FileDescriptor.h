// Closes a POSIX file descriptor when its scope ends (-1: none).
#pragma once

#include <unistd.h>

class CFileDescriptor {
  public:
    explicit CFileDescriptor(int fd = -1) : fd_(fd) {}
    ~CFileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};
