// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// While alive, every write that would make a file of this process larger than `bytes` fails
// with EFBIG, as a write to a full disk fails: a real failing write, without a small file
// system or root. SIGXFSZ is ignored meanwhile so that the write reports the error.
#include <sys/resource.h>

#include <csignal>

namespace zelk::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace zelk::test
