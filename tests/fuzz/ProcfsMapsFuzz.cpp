// /proc/PID/maps, read from a descriptor the way the scan reads it.
#include "Platform/Processes/Procfs.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("maps", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) || ::lseek(fd, 0, SEEK_SET) != 0) {
        std::perror("memfd");
        std::abort();
    }
    const auto files = Platform::Procfs::readMaps(fd, 1000);
    ::close(fd);
    if (!files) {
        std::abort(); // a memory file always reads
    }
    for (const auto& file : *files) {
        if (file.path.isEmpty()) {
            std::abort();
        }
    }
    return 0;
}
