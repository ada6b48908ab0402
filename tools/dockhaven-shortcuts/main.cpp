#include "tools/dockhaven-shortcuts/ShortcutName.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// dockhaven-shortcuts run NAME --input-path PATH
//
// Runs the executable NAME in the user's shortcuts folder with PATH as its one argument, no
// shell in between, and ends with its status (the program replaces this one).

namespace {

constexpr int usageStatus = 64;     // EX_USAGE
constexpr int notFoundStatus = 127; // as a shell reports a missing command
constexpr int notRunnableStatus = 126;

int refuse(int status, const std::string& message) {
    std::fprintf(stderr, "dockhaven-shortcuts: %s\n", message.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::strcmp(argv[1], "run") != 0 || std::strcmp(argv[3], "--input-path") != 0) {
        return refuse(usageStatus, "usage: dockhaven-shortcuts run NAME --input-path PATH");
    }
    const std::string name = argv[2];
    const char* inputPath = argv[4];

    const std::string why = ShortcutName::refusal(name);
    if (!why.empty()) {
        return refuse(usageStatus, "refused shortcut name \"" + name + "\": " + why);
    }
    const std::string folder = ShortcutName::folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        return refuse(notFoundStatus, "no configuration folder: neither XDG_CONFIG_HOME nor HOME is an absolute path");
    }
    const std::string program = folder + "/" + name;

    struct stat info {};
    if (::stat(program.c_str(), &info) != 0) {
        return refuse(notFoundStatus, "no shortcut \"" + name + "\" in " + folder + ": " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(notRunnableStatus, "shortcut \"" + name + "\" is not a regular file: " + program);
    }
    if (::access(program.c_str(), X_OK) != 0) {
        return refuse(notRunnableStatus, "shortcut \"" + name + "\" is not executable: " + program);
    }

    char* const childArgv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(inputPath), nullptr};
    ::execv(program.c_str(), childArgv);
    return refuse(errno == ENOENT ? notFoundStatus : notRunnableStatus,
                  "cannot run shortcut \"" + name + "\": " + std::strerror(errno));
}
